// RIFF WAVE headers: one reader over two kinds of stream, and the writer.
#include "zvwave.h"

#include <cstring>
#include <limits>

#include "breadstream.h"
#include "bstream.h"
#include "zvendian.h"
#include "zvmempool.h"

namespace {

const uint32_t kRIFF = ZVMakeID("RIFF");
const uint32_t kWAVE = ZVMakeID("WAVE");
const uint32_t kFmt = ZVMakeID("fmt ");
const uint32_t kData = ZVMakeID("data");
constexpr uint32_t kFormatRecordSize = 16;  // tag .. bits per sample

// The two streams the reader runs over, seen the same way: reads that
// deliver all or fail, positions, and moves within the data.
class BReadSource {
 public:
  explicit BReadSource(BReadStream& s) : mStream(s) {}
  bool Read(uint8_t* bytes, int32_t count) { return mStream.Read(bytes, count) == count; }
  int64_t Tell() { return mStream.GetPos(); }
  bool SeekTo(int64_t position) {
    const int64_t move = position - Tell();
    return mStream.SetPos(static_cast<int32_t>(move), 1) == position;
  }

 private:
  BReadStream& mStream;
};

class IBSource {
 public:
  explicit IBSource(ibstream& s) : mStream(s) {}
  bool Read(uint8_t* bytes, int32_t count) { return mStream.Read(bytes, count) == 0; }
  int64_t Tell() { return mStream.tellg(); }
  bool SeekTo(int64_t position) {
    mStream.seekg(static_cast<int32_t>(position - Tell()), std::ios_base::cur);
    return mStream.GetError() == 0 && Tell() == position;
  }

 private:
  ibstream& mStream;
};

// Reads the header from the current position up to end (exclusive). On
// success the source is at the first sample byte and *format is a new
// record; on failure *format is none and nothing is left allocated.
template <class Source>
bool ParseWAVE(Source& src, int64_t end, tWAVEFORMATEX** format, int32_t* dataOffset, int32_t* dataSize) {
  *format = nullptr;
  // Nothing is read past the end of the resource, even where the stream
  // would deliver more (a library file holds the next resource there).
  auto readExact = [&](uint8_t* bytes, int64_t count) {
    const int64_t at = src.Tell();
    return at >= 0 && at + count <= end && src.Read(bytes, static_cast<int32_t>(count));
  };

  uint8_t head[12];
  if (!readExact(head, 8) || ZVGetLE32(head) != kRIFF) return false;
  if (!readExact(head + 8, 4) || ZVGetLE32(head + 8) != kWAVE) return false;

  tWAVEFORMATEX* fmt = nullptr;
  bool haveData = false;
  int64_t dataPos = 0;
  uint32_t dataLen = 0;
  auto fail = [&] {
    if (fmt) DeallocMPPtr(fmt);
    return false;
  };

  while (!fmt || !haveData) {
    uint8_t chunk[8];
    if (!readExact(chunk, 8)) return fail();
    const uint32_t id = ZVGetLE32(chunk);
    const uint32_t size = ZVGetLE32(chunk + 4);
    const int64_t bodyStart = src.Tell();
    const int64_t bodyEnd = bodyStart + size;
    if (bodyEnd > end) return fail();
    // An odd chunk is followed by a pad byte; a file that ends right after
    // its last chunk may leave it out.
    const int64_t next = std::min<int64_t>(bodyEnd + (size & 1), end);

    if (id == kFmt) {
      // The record is read only from inside its chunk: a chunk too short
      // for what it declares is refused.
      if (size < kFormatRecordSize) return fail();
      uint8_t rec[kFormatRecordSize];
      if (!readExact(rec, kFormatRecordSize)) return fail();
      const uint16_t tag = ZVGetLE16(rec);
      uint16_t extra = 0;
      if (tag != kWAVEFormatPCM) {
        uint8_t e[2];
        if (size < kFormatRecordSize + 2 || !readExact(e, 2)) return fail();
        extra = ZVGetLE16(e);
        if (kFormatRecordSize + 2 + static_cast<uint32_t>(extra) > size) return fail();
      }
      tWAVEFORMATEX* f = static_cast<tWAVEFORMATEX*>(AllocMPPtr(sizeof(tWAVEFORMATEX) + extra));
      if (!f) return fail();
      f->wFormatTag = tag;
      f->nChannels = ZVGetLE16(rec + 2);
      f->nSamplesPerSec = ZVGetLE32(rec + 4);
      f->nAvgBytesPerSec = ZVGetLE32(rec + 8);
      f->nBlockAlign = ZVGetLE16(rec + 12);
      f->wBitsPerSample = ZVGetLE16(rec + 14);
      f->cbSize = extra;
      if (tag == kWAVEFormatPCM) {
        // The file's own alignment is not trusted for PCM.
        f->nBlockAlign = static_cast<uint16_t>(static_cast<uint32_t>(f->nChannels) * f->wBitsPerSample / 8);
      }
      if (extra && !readExact(WAVEFormatExtra(f), extra)) {
        DeallocMPPtr(f);
        return fail();
      }
      if (fmt) DeallocMPPtr(fmt);  // a later "fmt " replaces an earlier one
      fmt = f;
      if (!src.SeekTo(next)) return fail();
    } else if (id == kData) {
      if (size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return fail();
      dataPos = bodyStart;
      dataLen = size;
      haveData = true;
      // Samples before the format: remembered, and the search goes on.
      if (!fmt && !src.SeekTo(next)) return fail();
    } else {
      if (!src.SeekTo(next)) return fail();
    }
  }
  if (src.Tell() != dataPos && !src.SeekTo(dataPos)) return fail();
  if (dataPos > std::numeric_limits<int32_t>::max()) return fail();
  *format = fmt;
  if (dataOffset) *dataOffset = static_cast<int32_t>(dataPos);
  if (dataSize) *dataSize = static_cast<int32_t>(dataLen);
  return true;
}

}  // namespace

BReadStream* OpenWAVEFile(const void* source, int32_t mode, tWAVEFORMATEX** format, int32_t* dataOffset,
                          int32_t* dataSize) {
  if (!format) return nullptr;
  *format = nullptr;
  BReadStream* stream = BReadStream::Open(source, mode);
  if (!stream) return nullptr;
  const int64_t start = stream->GetPos();
  const int64_t end = start + stream->RemainingSize();
  BReadSource src(*stream);
  if (start < 0 || !ParseWAVE(src, end, format, dataOffset, dataSize)) {
    stream->Close(false);
    return nullptr;
  }
  return stream;
}

bool ReadWAVEHeader(ibstream& in, tWAVEFORMATEX** format, int32_t* dataOffset, int32_t* dataSize) {
  if (!format) return false;
  *format = nullptr;
  const int32_t size = in.size();
  if (size < 0) return false;
  IBSource src(in);
  if (!ParseWAVE(src, size, format, dataOffset, dataSize)) return false;
  if (in.GetError() != 0) {
    DeallocMPPtr(*format);
    *format = nullptr;
    return false;
  }
  return true;
}

// ---- Writer ------------------------------------------------------------------------

namespace {
void PutLE16(std::string& out, uint16_t v) {
  uint8_t b[2];
  ZVPutLE16(b, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}
void PutLE32(std::string& out, uint32_t v) {
  uint8_t b[4];
  ZVPutLE32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}
}  // namespace

ZVWaveBuilder& ZVWaveBuilder::Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t fmtSize) {
  const uint16_t align = static_cast<uint16_t>(static_cast<uint32_t>(channels) * bits / 8);
  std::string body;
  PutLE16(body, tag);
  PutLE16(body, channels);
  PutLE32(body, rate);
  PutLE32(body, rate * align);
  PutLE16(body, align);
  PutLE16(body, bits);
  if (fmtSize < body.size()) body.resize(fmtSize);
  if (fmtSize >= kFormatRecordSize + 2) {
    PutLE16(body, static_cast<uint16_t>(fmtSize - kFormatRecordSize - 2));
    body.resize(fmtSize, '\0');
  }
  return Chunk(kFmt, body);
}

ZVWaveBuilder& ZVWaveBuilder::Chunk(uint32_t id, const std::string& bytes, bool pad) {
  PutLE32(mChunks, id);
  PutLE32(mChunks, static_cast<uint32_t>(bytes.size()));
  mChunks += bytes;
  if (pad && (bytes.size() & 1)) mChunks += '\0';
  return *this;
}

ZVWaveBuilder& ZVWaveBuilder::Data(const std::string& samples, int64_t declaredSize) {
  PutLE32(mChunks, kData);
  PutLE32(mChunks, static_cast<uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<int64_t>(samples.size())));
  mChunks += samples;
  if (declaredSize < 0 && (samples.size() & 1)) mChunks += '\0';
  return *this;
}

ZVWaveBuilder& ZVWaveBuilder::Tag(uint32_t riff) {
  mTag = riff;
  return *this;
}

std::string ZVWaveBuilder::Bytes() const {
  std::string out;
  PutLE32(out, mTag);
  PutLE32(out, static_cast<uint32_t>(4 + mChunks.size()));
  PutLE32(out, kWAVE);
  return out + mChunks;
}
