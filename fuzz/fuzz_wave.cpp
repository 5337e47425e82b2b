// WAVE data comes from resource libraries and files. Any bytes must be
// refused or read without a fault by both header readers, which must agree;
// through the "WAVE" translator they are loaded, converted for the device,
// played, duplicated, streamed and freed over the stand-in mixer.
//
// Input: one selector byte, then the WAVE bytes. Selector bits: 0x1 go
// through the translator, 0x2 a big-endian device, 0x4 play looping,
// 0x8 also load the sound streamed.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

#include "breadstream.h"
#include "bstream.h"
#include "fake_mixer.h"
#include "zvfilesystem.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvwave.h"

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");

// One temporary home, mixer and sound manager for the whole run.
struct Setup {
  Setup() {
    char pattern[] = "/tmp/fuzz_waveXXXXXX";
    if (mkdtemp(pattern)) home = std::string(pattern) + "/";
    pLinuxHomeDirectory = home.c_str();
    pLinuxSavePath = home.c_str();
    pLinuxDataDirectory = nullptr;
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
    ZVMixer_Install(&mixer);
    manager = new ZVLinuxSndManager;
    gpZVSndManager = manager;
    std::atexit(TearDown);
  }
  static void TearDown();

  std::string home;
  FakeMixer mixer;
  ZVLinuxSndManager* manager = nullptr;
};

Setup& TheSetup() {
  static Setup* setup = new Setup;
  return *setup;
}

// Everything goes before the process's own statics do, so nothing is left
// behind for the leak check or on disk.
void Setup::TearDown() {
  Setup& s = TheSetup();
  delete s.manager;
  ZVLibManager::SetInstance(nullptr);
  ZVMixer_Install(nullptr);
  ZVFileSystem::DeleteInstance();
  std::error_code ec;
  if (!s.home.empty()) std::filesystem::remove_all(s.home, ec);
}

void Release(ZVSndBuffer* b) {
  if (!b) return;
  b->Free();
  b->DeallocBuffer();
}

void ThroughTranslator(uint8_t mode, const uint8_t* data, size_t size) {
  Setup& s = TheSetup();
  const Uint16 format = (mode & 2) ? AUDIO_S16MSB : AUDIO_S16LSB;
  if (s.mixer.format != format) {
    s.manager->ReleaseDriver();
    s.mixer.format = format;
    s.manager->InitDriver(0, nullptr);
  }
  // A second resource right behind the first: reading past the first must
  // not find it.
  ZVLibBuilder builder;
  builder.AddEntry(kWAVE, 1, nullptr, data, size);
  builder.AddEntry(kWAVE, 2, nullptr, "RIFF\x04\x00\x00\x00WAVEdata\x04\x00\x00\x00zzzz", 24);
  if (builder.WriteFile("fuzz.vrk") != 0) return;
  ZVLibManager* libs = ZVLibManager::Instance();
  ZVLibHeader* lib = libs->AddLibrary("fuzz.vrk");
  if (!lib) return;

  ZVSndBuffer* a = s.manager->GetZvLibWAVE(lib, 1);
  if (a) {
    a->Play((mode & 4) != 0);
    ZVSndBuffer* d = s.manager->GetZvLibWAVE(lib, 1);
    if (d) d->Play(false);
    s.mixer.FinishChannel(0);
    ZVLinuxSnd_DeliverFinished();
    Release(d);
    Release(a);
  }
  if (mode & 8) Release(s.manager->GetZvLibWAVEStreamed(lib, 1));
  s.manager->DeallocFreeStopped();
  libs->RemoveLibrary(lib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;

  BReadStreamSource source{kBRSMemory, data, static_cast<int32_t>(size)};
  tWAVEFORMATEX* f = nullptr;
  int32_t offset = -1, length = -1;
  BReadStream* stream = OpenWAVEFile(&source, kBRSDescriptor, &f, &offset, &length);
  if (stream) {
    if (!f || offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > size)
      __builtin_trap();
    if (stream->GetPos() != offset) __builtin_trap();
    stream->Close(false);
  } else if (f) {
    __builtin_trap();
  }

  ZVMemReadBuf buf(data, size);
  std::istream is(&buf);
  ibstream in(is);
  tWAVEFORMATEX* g = nullptr;
  int32_t offset2 = -1, length2 = -1;
  const bool read = ReadWAVEHeader(in, &g, &offset2, &length2);
  if (read != (stream != nullptr)) __builtin_trap();
  if (read && (offset2 != offset || length2 != length || g->wFormatTag != f->wFormatTag || g->cbSize != f->cbSize))
    __builtin_trap();
  if (f) DeallocMPPtr(f);
  if (g) DeallocMPPtr(g);

  if (mode & 1) ThroughTranslator(mode, data, size);
  return 0;
}
