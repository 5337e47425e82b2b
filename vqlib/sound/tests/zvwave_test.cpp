// The WAVE header readers over generated files: both readers read one
// table of well-formed, odd and broken images alike.

#include "zvwave.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "breadstream.h"
#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zvmempool.h"

namespace {

const uint32_t kLIST = ZVMakeID("LIST");
// Sixteen bytes with distinct leading characters: the length checks the reported data size, and
// "0123" shows that a stream stands exactly at the first sample.
const std::string kSamples = "0123456789abcdef";

struct Expect {
  uint16_t tag, channels;
  uint32_t rate;
  uint16_t align, bits, extra;
  int32_t offset;  // of the first sample byte
};

// For images that must be refused, expect stays empty and is not looked at, since the tests move
// on before calling Check.
struct Case {
  const char* name;
  std::string image;
  bool ok;
  Expect expect;
};

// Takes the string by value, so the caller's image is left unpatched.
std::string WithByte(std::string s, size_t at, char value) {
  s[at] = value;
  return s;
}

// Expected offsets add up the headers: 12 bytes of RIFF header, 8 per chunk header, then the chunk
// bodies. A 16-byte fmt gives 12 + 8 + 16 + 8 = 44. The 7-byte LIST body is padded to 8, which
// adds 16 and gives 60. With data first the samples start at 20, so a reader must return there
// after finding fmt.
std::vector<Case> Cases() {
  using B = ZVWaveBuilder;
  // The file's block alignment (offset 32) is not kept for PCM.
  const std::string wrongAlign = WithByte(B().Format(kWAVEFormatPCM, 2, 22050, 16).Data(kSamples).Bytes(), 32, 99);
  // In the wrapping case the LIST chunk starts at 36 and its size field at 40. The size 0xFFFFFFF8
  // plus the 8-byte header is 0 in 32 bits, so an unchecked walk would stay on the same chunk.
  return {
      {"pcm fmt of 16", wrongAlign, true, {1, 2, 22050, 4, 16, 0, 44}},
      {"pcm fmt of 18",
       B().Format(kWAVEFormatPCM, 1, 11025, 16, 18).Data(kSamples).Bytes(),
       true,
       {1, 1, 11025, 2, 16, 0, 46}},
      {"odd LIST padded",
       B().Format(kWAVEFormatPCM, 1, 11025, 8).Chunk(kLIST, "INFOabc").Data(kSamples).Bytes(),
       true,
       {1, 1, 11025, 1, 8, 0, 60}},
      {"data before fmt",
       B().Data(kSamples).Format(kWAVEFormatPCM, 2, 44100, 16).Bytes(),
       true,
       {1, 2, 44100, 4, 16, 0, 20}},
      {"adpcm with extra bytes",
       B().Format(2, 1, 22050, 4, 22).Data(kSamples).Bytes(),
       true,
       {2, 1, 22050, 0, 4, 4, 50}},
      {"not RIFF", B().Tag(ZVMakeID("RIFX")).Format(kWAVEFormatPCM, 1, 11025, 16).Data(kSamples).Bytes(), false, {}},
      {"fmt of 14", B().Format(kWAVEFormatPCM, 1, 11025, 16, 14).Data(kSamples).Bytes(), false, {}},
      {"data past the end", B().Format(kWAVEFormatPCM, 1, 11025, 16).Data(kSamples, 17).Bytes(), false, {}},
      {"no data", B().Format(kWAVEFormatPCM, 1, 11025, 16).Chunk(kLIST, "x").Bytes(), false, {}},
      {"chunk size wraps",
       B().Format(kWAVEFormatPCM, 1, 11025, 16)
           .Chunk(kLIST, "")
           .Data(kSamples)
           .Bytes()
           .replace(40, 4, "\xF8\xFF\xFF\xFF"),
       false,
       {}},
      {"extra bytes past fmt",
       B().Format(2, 1, 22050, 4, 18).Data(kSamples).Bytes().replace(36, 2, "\x09\x00"),
       false,
       {}},
  };
}

// A failed ASSERT_NE leaves just this helper, not the calling test. The format block is not freed
// here; the caller does that.
void Check(const Case& c, tWAVEFORMATEX* f, int32_t offset, int32_t size) {
  ASSERT_NE(f, nullptr) << c.name;
  EXPECT_EQ(f->wFormatTag, c.expect.tag) << c.name;
  EXPECT_EQ(f->nChannels, c.expect.channels) << c.name;
  EXPECT_EQ(f->nSamplesPerSec, c.expect.rate) << c.name;
  EXPECT_EQ(f->nBlockAlign, c.expect.align) << c.name;
  EXPECT_EQ(f->wBitsPerSample, c.expect.bits) << c.name;
  EXPECT_EQ(f->cbSize, c.expect.extra) << c.name;
  EXPECT_EQ(offset, c.expect.offset) << c.name;
  EXPECT_EQ(size, static_cast<int32_t>(kSamples.size())) << c.name;
}

// The count includes the directory entries "." and ".." and the descriptor opendir itself uses.
// These are the same on each call, so compare two results and do not read one as an absolute
// number.
int OpenFileCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

}  // namespace

TEST(WaveReaderTest, MemoryStream) {
  for (const Case& c : Cases()) {
    BReadStreamSource source{kBRSMemory, c.image.data(), static_cast<int32_t>(c.image.size())};
    // Starts as a non-null dummy, so a refusing reader must itself store null; the dummy must not
    // be dereferenced.
    tWAVEFORMATEX* f = reinterpret_cast<tWAVEFORMATEX*>(1);
    int32_t offset = -1, size = -1;
    BReadStream* s = OpenWAVEFile(&source, kBRSDescriptor, &f, &offset, &size);
    EXPECT_EQ(s != nullptr, c.ok) << c.name;
    if (!s) {
      EXPECT_EQ(f, nullptr) << c.name;
      continue;
    }
    Check(c, f, offset, size);
    char first[4] = {};
    EXPECT_EQ(s->Read(first, 4), 4);  // positioned at the first sample byte
    EXPECT_EQ(std::string(first, 4), "0123") << c.name;
    // On success the caller owns two things: the format block, returned to the memory pool, and
    // the stream, which is closed separately.
    DeallocMPPtr(f);
    s->Close(false);
  }
}

TEST(WaveReaderTest, InputStream) {
  for (const Case& c : Cases()) {
    std::istringstream text(c.image);
    // The reader works on the caller's stream and hands back none, so the position left in it is
    // what tellg checks below. The wrapped text stream must outlive it.
    ibstream in(text);
    tWAVEFORMATEX* f = nullptr;
    int32_t offset = -1, size = -1;
    const bool ok = ReadWAVEHeader(in, &f, &offset, &size);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (!ok) {
      EXPECT_EQ(f, nullptr) << c.name;
      continue;
    }
    Check(c, f, offset, size);
    EXPECT_EQ(in.tellg(), c.expect.offset) << c.name;
    DeallocMPPtr(f);
  }
}

class WaveFileTest : public TempHomeTest {};

TEST_F(WaveFileTest, AFileIsLeftOpenOnlyOnSuccess) {
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    WriteBytes("sound.wav", std::vector<uint8_t>(c.image.begin(), c.image.end()));
    // Counted after the file is written and before it is opened, so the difference belongs to
    // OpenWAVEFile: one more handle on success until Close, none on refusal.
    const int files = OpenFileCount();
    tWAVEFORMATEX* f = nullptr;
    int32_t offset = 0, size = 0;
    BReadStream* s = OpenWAVEFile("sound.wav", kBRSFileName, &f, &offset, &size);
    EXPECT_EQ(s != nullptr, c.ok) << c.name;
    EXPECT_EQ(OpenFileCount(), files + (c.ok ? 1 : 0)) << c.name;
    if (!s) continue;
    Check(c, f, offset, size);
    DeallocMPPtr(f);
    s->Close(false);
    EXPECT_EQ(OpenFileCount(), files) << c.name;
  }
}
