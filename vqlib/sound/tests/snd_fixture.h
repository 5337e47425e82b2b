#pragma once
// The sound driver over the stand-in mixer, in a temporary home: buffers
// filled from bytes, resource libraries of WAVE images, and stopped
// procedures that count where they ran.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "breadstream.h"
#include "fake_mixer.h"
#include "tempfolder_fixture.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvwave.h"

// Counts stopped procedures and the threads they ran on.
struct StopLog {
  static StopLog& Get() {
    static StopLog log;
    return log;
  }
  static int32_t Proc(ZVSndBuffer*) {
    StopLog& log = Get();
    std::lock_guard<std::mutex> lock(log.mutex);
    ++log.calls;
    if (std::this_thread::get_id() != log.gameThread) ++log.offThread;
    return 0;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    calls = offThread = 0;
    gameThread = std::this_thread::get_id();
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  int OffThread() {
    std::lock_guard<std::mutex> lock(mutex);
    return offThread;
  }

  std::mutex mutex;
  int calls = 0;
  int offThread = 0;
  std::thread::id gameThread;
};

class LinuxSndTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVMixer_Install(&mixer);
    gLinuxNumChannels = 4;
    manager = new ZVLinuxSndManager;
    gpZVSndManager = manager;
    StopLog::Get().Reset();
  }
  void TearDown() override {
    delete manager;
    ZVLibManager::SetInstance(nullptr);
    ZVMixer_Install(nullptr);
    gLinuxNumChannels = 16;
    TempHomeTest::TearDown();
  }

  // Reopens the device as one that takes big-endian samples (as the game
  // asks for, and as SDL's dummy driver answers).
  void ReopenBigEndian() {
    manager->ReleaseDriver();
    mixer.format = AUDIO_S16MSB;
    ASSERT_TRUE(manager->InitDriver(0, nullptr));
  }

  static tWAVEFORMATEX Format(uint32_t rate, uint16_t channels, uint16_t bits) {
    tWAVEFORMATEX f;
    f.wFormatTag = kWAVEFormatPCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
  }

  // A buffer of the manager made for the format and filled with the bytes.
  ZVLinuxSndBuffer* Filled(uint32_t rate, uint16_t channels, uint16_t bits, const std::string& bytes,
                           int32_t* read = nullptr) {
    const tWAVEFORMATEX f = Format(rate, channels, bits);
    const int32_t size = static_cast<int32_t>(bytes.size());
    ZVLinuxSndBuffer* b = static_cast<ZVLinuxSndBuffer*>(manager->AllocBuffer(size, 0, &f, nullptr));
    BReadStreamSource source{kBRSMemory, bytes.data(), size};
    ZVSndBRStreamInfo info(BReadStream::Open(&source, kBRSDescriptor), 0, size);
    const int32_t n = b->FillBuffer(0, size, &info, &f);
    if (read) *read = n;
    return b;
  }

  static std::string ChunkBytes(const ZVLinuxSndBuffer* b) {
    const Mix_Chunk* c = b->GetChunk();
    return c ? std::string(reinterpret_cast<const char*>(c->abuf), c->alen) : std::string("<none>");
  }

  // 22050 Hz 16-bit stereo WAVE image of the samples.
  static std::string Wave(const std::string& samples) {
    return ZVWaveBuilder().Format(kWAVEFormatPCM, 2, 22050, 16).Data(samples).Bytes();
  }

  // A library file in the temporary home holding the WAVE resources.
  ZVLibHeader* Library(const std::vector<std::pair<uint32_t, std::string>>& sounds) {
    ZVLibBuilder b;
    for (const auto& [id, image] : sounds) b.AddEntry(ZVMakeID("WAVE"), id, nullptr, image);
    EXPECT_EQ(b.WriteFile("sounds.vrk"), 0);
    return ZVLibManager::Instance()->AddLibrary("sounds.vrk");
  }

  static ZVLibDataEntry* Entry(ZVLibHeader* library, uint32_t id) {
    return ZVLibManager::Instance()->GetDataEntry(library, ZVMakeID("WAVE"), id, ZVLIB_BY_ID, nullptr);
  }

  FakeMixer mixer;
  ZVLinuxSndManager* manager = nullptr;
};
