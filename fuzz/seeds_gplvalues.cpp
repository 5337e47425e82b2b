// Writes seeds for fuzz_gplvalues: values of every kind stored by their own
// writers, lists nested and mixed, and initial data texts.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gplai_imp.h"
#include "gplcoord.h"
#include "gplfloat.h"
#include "gplfunction_type.h"
#include "gplinteger.h"
#include "gpllist.h"
#include "gplparameters.h"
#include "gplstring.h"
#include "gpltypecache.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

GplTypeCache& Cache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

// The first byte of each file is the mode. The calls below pass a type's number for a single
// value, 9 for lists, 10 for initial data texts and 11 for call parameters.
void Save(const std::string& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(mode));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// SerUnserialize serves both directions; a block opened as SERIALIZER makes it write. The value
// must be stored between Open_header and Close_header, and the block is complete only after
// CommitToMemoryBlock.
std::vector<uint8_t> Stored(GplType& value) {
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(0);
  value.SerUnserialize(writer);
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  const auto* bytes = static_cast<const uint8_t*>(block);
  std::vector<uint8_t> out(bytes, bytes + writer.GetMemoryBlockSize());
  // The vector holds its own copy by now, so the pool block can be given back.
  DeallocMPPtr(block);
  return out;
}

GplType* Element(GplTypeID type) { return Cache().NewGplType(type); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];

  // One value of each kind.
  for (int t = NULLTYPE; t <= FUNCTION; ++t) {
    // Kinds without a line below are stored just as the cache hands them out.
    GplType* value = Cache().NewGplType(static_cast<GplTypeID>(t));
    if (t == INTEGER) value->asINT() = -42;
    if (t == FLOAT) value->asFLOAT() = zvFixedLP::FromRaw(341);
    // A single byte above 0x7F, unlike the two-byte UTF-8 form of the same letter in the texts
    // further down.
    if (t == STRING) value->asSTRING() = "caf\xE9";
    if (t == BOOLEAN) value->asBOOL() = true;
    if (t == COORD) value->asCOORD() = GplCoordPair{12, -34};
    const std::string name = "kind" + std::to_string(t) + ".bin";
    Save(folder, name.c_str(), static_cast<uint8_t>(t), Stored(*value));
  }

  // A list of every kind, with a nested list.
  GplType* list = Cache().NewGplType(LIST);
  // The range includes LIST itself, so one element is already a list before the filled one is
  // appended.
  for (int t = NULLTYPE; t <= FUNCTION; ++t) list->asLIST().append(Element(static_cast<GplTypeID>(t)));
  GplType* nested = Element(LIST);
  // The words are parted once by a comma and a blank and once by a blank alone.
  nested->InitFromString(ZVString("red, green blue"));
  list->asLIST().append(nested);
  Save(folder, "list.bin", 9, Stored(*list));
  Save(folder, "empty_list.bin", 9, Stored(*Element(LIST)));

  // Call parameters of every queued kind.
  {
    // Stored takes a GplType, so its steps are repeated here for the parameters.
    GplParameters parameters;
    parameters.QueueArgument_i(0);
    parameters.QueueArgument_u(nullptr);
    parameters.QueueArgument_f(zvFixedLP::FromRaw(1536));
    parameters.QueueArgument_b(true);
    parameters.QueueArgument_s(ZVString("caf\xE9"));
    parameters.QueueArgument_c(3, -4);
    // Hides the outer list inside this block; the list saved above is not touched.
    GplType* list = Element(LIST);
    list->asLIST().append(Element(INTEGER));
    parameters.QueueArgument_l(&list->asGplList());
    parameters.QueueArgument_fn(&Element(FUNCTION)->asGplFunction());
    MemSerialBlock writer(MemSerialBlock::SERIALIZER);
    writer.Open_header(0);
    parameters.SerUnserialize(writer);
    writer.Close_header();
    void* block = writer.CommitToMemoryBlock();
    const auto* bytes = static_cast<const uint8_t*>(block);
    // The temporary vector copies the block before DeallocMPPtr releases it.
    Save(folder, "parameters.bin", 11, std::vector<uint8_t>(bytes, bytes + writer.GetMemoryBlockSize()));
    DeallocMPPtr(block);
  }

  // Initial data texts (the byte after the mode: 1 decodes UTF-8).
  const char* texts[] = {"012, 34", "1TRUE", "0attrib_taxrate", "0-5", "099999999999", "11.5",
                         "1caf\xC3\xA9 \xCE\xA9, x"};
  // The first character of each text is that byte, not part of the value: "012, 34" is '0'
  // followed by "12, 34", and "099999999999" is '0' followed by 99999999999, which is beyond 32
  // bits.
  int i = 0;
  for (const char* text : texts) {
    const std::string name = "text" + std::to_string(i++) + ".bin";
    // strlen leaves out the terminator, so no zero byte ends up in the file.
    Save(folder, name.c_str(), 10, std::vector<uint8_t>(text, text + std::strlen(text)));
  }
  return 0;
}
