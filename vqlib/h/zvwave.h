#pragma once
// RIFF WAVE data: the sound format record, the two header readers and the
// writer that tests and data tools make WAVE images with.
//
// File form (little-endian): "RIFF", 32-bit size, "WAVE", then chunks of an
// 8-byte header (tag, 32-bit size) and the data, an odd chunk followed by
// one pad byte. "fmt " holds format tag, channels, sample rate, average
// bytes per second, block alignment and bits per sample (16 bytes), for a
// tag other than 1 (PCM) then a 16-bit extra size and the extra bytes.
// "data" holds the samples; the readers only note where they lie.
//
// The readers never read past the end of their source (for a resource, the
// end of the resource, not of its library file) nor past the end of a chunk:
// an "fmt " chunk too short for what it declares, or a "data" chunk that runs
// past the end, is refused. "data" may come before "fmt ". Game thread only.

#include <cstdint>
#include <string>

#include "zvfourcc.h"

class BReadStream;
class ibstream;

constexpr uint16_t kWAVEFormatPCM = 1;

// The sound format record in host order. Made by the readers in pool memory
// (AllocMPPtr) with the extra bytes right after the record; whoever receives
// it frees it with DeallocMPPtr.
struct tWAVEFORMATEX {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;  // extra bytes that follow the record
};

// The extra bytes of a record made by the readers.
inline uint8_t* WAVEFormatExtra(tWAVEFORMATEX* format) { return reinterpret_cast<uint8_t*>(format + 1); }

// Opens a read stream on the source (BReadStream::Open kinds: 1 a file name,
// 4 a descriptor, e.g. kind 2 an open handle with the resource's length) and
// reads the WAVE header. On success answers the stream positioned at the
// first sample byte, with the new format record, that byte's stream position
// and the sample byte count; the caller owns stream and record. On failure
// answers none with *format none and nothing left open.
BReadStream* OpenWAVEFile(const void* source, int32_t mode, tWAVEFORMATEX** format, int32_t* dataOffset,
                          int32_t* dataSize);

// The same reading over an input stream, bounded by the stream's size.
// True when the stream has no error and a format record was read (then
// owned by the caller); the stream is left at the first sample byte.
bool ReadWAVEHeader(ibstream& in, tWAVEFORMATEX** format, int32_t* dataOffset, int32_t* dataSize);

// ZVWaveBuilder: writes a WAVE image chunk by chunk in the order asked, so
// tests can also make the odd and broken files a reader must cope with.
//
//   std::string wav = ZVWaveBuilder().Format(1, 2, 22050, 16).Data(samples).Bytes();
class ZVWaveBuilder {
 public:
  // An "fmt " chunk of fmtSize bytes: the 16-byte record (cut short when
  // fmtSize is below 16), then for fmtSize 18 or more the extra size
  // fmtSize - 18 and that many zero bytes. Block alignment and average
  // bytes per second follow from the other values.
  ZVWaveBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t fmtSize = 16);
  // Any chunk; an odd one gets its pad byte unless pad is false.
  ZVWaveBuilder& Chunk(uint32_t id, const std::string& bytes, bool pad = true);
  // A "data" chunk (padded when odd); a declared size of 0 or more is
  // written in place of the true byte count, and then nothing is padded.
  ZVWaveBuilder& Data(const std::string& samples, int64_t declaredSize = -1);
  // Replaces the leading "RIFF".
  ZVWaveBuilder& Tag(uint32_t riff);
  // "RIFF", the size of what follows, "WAVE" and the chunks.
  std::string Bytes() const;

 private:
  uint32_t mTag = ZVMakeID("RIFF");
  std::string mChunks;
};
