// Chunk-header block streams and the string stored form over arbitrary data.
// The first byte picks the mix of readers; the rest is the stream.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "breadstream.h"
#include "bstream.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// A stored string must read back as itself after being written again.
void RoundTrip(const ZVString& s) {
  std::string stored;
  {
    std::ostringstream os;
    obstream out(os);
    s.serialize(out);
    stored = os.str();
  }
  ZVMemReadBuf buf(stored.data(), stored.size());
  std::istream is(&buf);
  ibstream in(is);
  ZVString back;
  if (back.unserialize(in) != 0 || !(back == s)) __builtin_trap();
}

// Header reads allowed per input: 64 blocks a level, four levels deep, could
// otherwise ask for millions of reads from a few kilobytes and run for
// seconds without finding anything new.
constexpr int kBlockBudget = 20000;

void ReadBlocks(ibstream& in, int depth, uint8_t mode, int& budget) {
  for (int n = 0; n < 64 && in.GetError() == 0 && budget > 0; ++n) {
    --budget;
    BLKHeaderEx ex(in, 0, 0, 0, 0);
    BLKHeader plain(in, 0, 0);
    BLKHeader& h = (mode & 1) ? static_cast<BLKHeader&>(ex) : plain;
    if (h.Read() != 0) return;
    int64_t end64 = static_cast<int64_t>(in.tellg()) + h.GetDataSize();
    int32_t end = end64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end64);
    switch ((h.GetID() ^ mode) & 3) {
      case 0:
        if (void* data = h.GetBlock()) DeallocMPPtr(data);
        break;
      case 1:
        h.Skip();
        break;
      case 2: {
        ZVString s;
        if (s.unserialize(in) == 0) {
          RoundTrip(s);
          s.fromUTF8();
          s.toUTF8();
        }
        in.seekg(end);
        break;
      }
      default:
        if (depth == 0) {
          // The nested blocks stay inside this one.
          in.SetSubStream(0, static_cast<uint32_t>(h.GetDataSize()), true);
          ReadBlocks(in, depth + 1, mode >> 1, budget);
          in.StopSubStream();
        } else if (depth < 4) {
          ReadBlocks(in, depth + 1, mode >> 1, budget);
        }
        in.seekg(end);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  ++data;
  --size;
  {
    ZVMemReadBuf buf(data, size);
    std::istream is(&buf);
    ibstream in(is);
    int budget = kBlockBudget;
    ReadBlocks(in, 0, mode, budget);
  }
  {
    ZVMemReadBuf buf(data, size);
    std::istream is(&buf);
    ibstream in(is);
    for (int n = 0; n < 16 && in.GetError() == 0; ++n) {
      ZVString s;
      int32_t e = (mode & 0x80) ? s.unserializeWide(in) : s.unserializeUTF8(in);
      if (e == 0 && !(mode & 0x80)) s.toUTF8();
    }
  }
  {
    BReadStreamSource src{kBRSMemory, data, static_cast<int32_t>(size)};
    BReadStream* s = BReadStream::Open(&src, kBRSDescriptor);
    BLHeader h;
    while (s && BLReadHeader(s, &h) == 8) s->SetPos(h.length, 1);
    if (s) s->Close(false);
  }
  return 0;
}
