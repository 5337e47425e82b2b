// Block streams through a translator table, and the stored forms of script
// call entries, over arbitrary data. The first byte picks the reader; the
// rest is the data.
//
// The table: "OBJ1" objects made of parts ("PRIM" of 8 bytes in version 1
// or 12 in version 2, other versions refused; "SECD" of 4 bytes in version
// 1, or in version 3 sub-blocks of its own, nested). Every object read
// whole without nesting is written back through the writers and must read
// back the same.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "scriptcallentry.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kObj = ZVMakeID("OBJ1");
constexpr int kMaxDepth = 6;

struct Part {
  uint32_t tag;
  int32_t version;
  std::string data;
  bool operator==(const Part& o) const { return tag == o.tag && version == o.version && data == o.data; }
};
struct Object {
  std::vector<Part> parts;
  bool nested = false;
  bool operator==(const Object& o) const { return parts == o.parts && nested == o.nested; }
};
using Objects = std::vector<Object>;

GameUnserializeInfo* gInfo = nullptr;
int gDepth = 0;

int32_t ReadFixed(BLKHeaderEx* h, Object* obj, int32_t size) {
  std::string data(static_cast<size_t>(size), '\0');
  if (int32_t e = h->In()->Read(data.data(), size)) return e;
  obj->parts.push_back({h->GetID(), h->GetVersion(), data});
  return 0;
}

int32_t ReadPrim(BLKHeaderEx* h, void* object, void*, uint32_t) {
  auto* obj = static_cast<Object*>(object);
  if (h->GetVersion() == 1) return ReadFixed(h, obj, 8);
  if (h->GetVersion() == 2) return ReadFixed(h, obj, 12);
  return 0;  // a version this reader does not know: left unread
}

int32_t ReadSecd(BLKHeaderEx* h, void* object, void*, uint32_t) {
  auto* obj = static_cast<Object*>(object);
  if (h->GetVersion() == 1) return ReadFixed(h, obj, 4);
  if (h->GetVersion() != 3 || gDepth >= kMaxDepth) return 0;
  obj->nested = true;
  ++gDepth;
  const int32_t result = gInfo->UnserializeSubBlocks(h->GetSubBlockCount(), object);
  --gDepth;
  return result;
}

int32_t ReadObject(GameUnserializeInfo* info) {
  auto* objects = static_cast<Objects*>(info->target);
  objects->emplace_back();
  return info->UnserializeSubBlocks(info->header.GetSubBlockCount(), &objects->back());
}

int32_t WriteParts(BLKHeaderEx* enclosing, void* object) {
  for (const Part& p : static_cast<Object*>(object)->parts) {
    enclosing->IncSubBlockCount();
    BLKHeaderEx h(*enclosing->Out(), p.tag, static_cast<int32_t>(p.data.size()), p.version, 0);
    if (int32_t e = h.Write()) return e;
    if (int32_t e = enclosing->Out()->Write(p.data.data(), static_cast<int32_t>(p.data.size()))) return e;
  }
  return 0;
}

int32_t WriteObject(GameSerializeInfo* info, void* object) { return info->SerializeSubBlocks(kObj, object); }

int32_t ReadAll(GEIOTranslatorList& list, const void* data, size_t size, Objects* objects) {
  ZVMemReadBuf buf(data, size);
  std::istream is(&buf);
  ibstream in(is);
  GameUnserializeInfo info(&list, &in);
  info.target = objects;
  GameUnserializeInfo* saved = gInfo;
  gInfo = &info;
  const int32_t result = info.Unserialize();
  gInfo = saved;
  return result;
}

void BlockStream(const uint8_t* data, size_t size) {
  static GEIOTranslatorList* list = [] {
    auto* l = new GEIOTranslatorList;
    l->AddUnserializer(kObj, ReadObject, ReadPrim, ReadSecd);
    l->AddUnserializer(ZVMakeID("SKIP"), nullptr, ReadPrim, nullptr);
    l->AddSerializer(kObj, WriteObject, WriteParts, nullptr, -1);
    return l;
  }();
  Objects objects;
  if (ReadAll(*list, data, size, &objects) != 0) return;

  Objects whole;
  for (const Object& o : objects)
    if (!o.nested) whole.push_back(o);
  std::ostringstream os;
  {
    obstream out(os);
    GameSerializeInfo info(list, &out);
    for (Object& o : whole)
      if (info.SerializeBlock(kObj, &o) != 0) __builtin_trap();
  }
  const std::string written = os.str();
  Objects back;
  if (ReadAll(*list, written.data(), written.size(), &back) != 0 || !(back == whole)) __builtin_trap();
}

template <class ReadFn>
void ReadEntries(const uint8_t* data, size_t size, ReadFn read) {
  ZVMemReadBuf buf(data, size);
  std::istream is(&buf);
  ibstream in(is);
  ScriptCallEntry entry;
  for (int n = 0; n < 64 && read(entry, in) == 0; ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  switch (mode) {
    case 0:
      BlockStream(data, size);
      break;
    case 1:
      ReadEntries(data, size, [](ScriptCallEntry& e, ibstream& in) { return e.Unserialize(in); });
      break;
    case 2:
      ReadEntries(data, size, [](ScriptCallEntry& e, ibstream& in) { return e.Unserialize_Order_Ver1(in); });
      break;
    case 3: {
      // An exact copy, so reading one byte too far is seen.
      std::vector<char> bytes(data, data + size);
      const char* cursor = bytes.data();
      const char* end = bytes.data() + bytes.size();
      ScriptCallEntry entry;
      while (cursor < end && entry.Memory_Unserialize(&cursor, end) == 0) {
      }
      break;
    }
  }
  return 0;
}
