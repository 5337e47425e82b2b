// Writes seeds for fuzz_blockstream with the project's writers: block
// streams through the writing context, and script call entries in their
// stored forms. Each seed starts with the mode byte the target reads first.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "scriptcallentry.h"
#include "zvfourcc.h"

namespace {

// Builds the seed bodies in memory and hands each to Save, which puts the mode byte in front: 0
// for block streams, 1 and 2 for the two stored forms of the script call entries, 3 for the same
// bytes as mode 1. For the block streams, the translator list ties the tags OBJ1 and SKIP to
// WriteObject and WriteParts. The object travels through them as a void pointer to a vector of
// Part, and WritePart recurses into nested parts.
void Save(const std::string& folder, const char* name, uint8_t mode, const std::string& body) {
  std::ofstream f(folder + "/" + name, std::ios::binary);
  f.put(static_cast<char>(mode));
  f << body;
}

struct Part {
  uint32_t tag;
  int32_t version;
  std::string data;
  std::vector<Part> children;  // written as sub-blocks of this part
};

// Counts the part in its parent, then writes header, data and children. The header rewrite must
// come last, once the children have raised h's count and their bytes are in the stream.
void WritePart(BLKHeaderEx* enclosing, const Part& p) {
  enclosing->IncSubBlockCount();
  BLKHeaderEx h(*enclosing->Out(), p.tag, 0, p.version, 0);
  h.Write();
  enclosing->Out()->Write(p.data.data(), static_cast<int32_t>(p.data.size()));
  for (const Part& c : p.children) WritePart(&h, c);
  h.CalcLengthAndReWrite();
}

// The cast is unchecked: object must be the vector of Part that was given to SerializeBlock.
int32_t WriteParts(BLKHeaderEx* enclosing, void* object) {
  for (const Part& p : *static_cast<std::vector<Part>*>(object)) WritePart(enclosing, p);
  return enclosing->Out()->GetError();
}

int32_t WriteObject(GameSerializeInfo* info, void* object) {
  return info->SerializeSubBlocks(info->entry->tag, object);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];

  GEIOTranslatorList list;
  list.AddSerializer(ZVMakeID("OBJ1"), WriteObject, WriteParts, nullptr, -1);
  list.AddSerializer(ZVMakeID("SKIP"), WriteObject, WriteParts, nullptr, -1);
  std::vector<Part> plain = {{ZVMakeID("PRIM"), 1, "8 bytes!", {}}, {ZVMakeID("SECD"), 1, "four", {}}};
  std::vector<Part> mixed = {{ZVMakeID("PRIM"), 2, "twelve bytes", {}}, {ZVMakeID("XTRA"), 1, "unknown", {}}, {ZVMakeID("PRIM"), 7, "refused", {}}};
  std::vector<Part> nested = {
      {ZVMakeID("SECD"), 3, "", {{ZVMakeID("PRIM"), 1, "inner 8b", {}}, {ZVMakeID("SECD"), 3, "", {{ZVMakeID("SECD"), 1, "deep", {}}}}}}};
  std::ostringstream os;
  {
    // The inner scope ends the writer before os.str() is read.
    obstream out(os);
    GameSerializeInfo info(&list, &out);
    info.SerializeBlock(ZVMakeID("OBJ1"), &plain);
    info.SerializeBlock(ZVMakeID("SKIP"), &mixed);
    info.SerializeBlock(ZVMakeID("OBJ1"), &mixed);
    info.SerializeBlock(ZVMakeID("OBJ1"), &nested);
  }
  Save(folder, "stream", 0, os.str());
  // The last data written is the four bytes of "deep", so a cut of five bytes leaves enclosing
  // blocks whose lengths run past the end.
  Save(folder, "stream_cut", 0, os.str().substr(0, os.str().size() - 5));

  ScriptCallEntry walk(0x1001, 7, "Walk");
  walk.flags = 3;
  ScriptCallEntry none(0x1002, 0, nullptr);
  std::ostringstream general;
  std::ostringstream order;
  {
    obstream g(general);
    obstream o(order);
    // Both streams get the named entry first and then the one with a null name.
    for (const ScriptCallEntry* e : {&walk, &none}) {
      e->Serialize(g);
      e->Serialize_Order_Ver1(o);
    }
  }
  Save(folder, "entries", 1, general.str());
  Save(folder, "orders", 2, order.str());
  Save(folder, "memory", 3, general.str());
  return 0;
}
