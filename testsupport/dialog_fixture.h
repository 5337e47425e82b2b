#pragma once
// What the dialog tests share: a 16-bit 5-6-5 set-up with the blitters, the
// resource manager and the font state, and one library written with the
// project's writers holding
//   FONT kFont    solid 3 × 6 glyphs for 33-126, advance 4; space empty
//   TILE 1-4      solid sprites of colour Tile(id), 12 × 7, 5 × 5, ...
//   IMAG kImage   set 10: 3 sub-sets, sub-set 0 animates sprites 1-3
//                 ("TO_END", 20 ms); set 11: 2 sub-sets; set 12: 1 sub-set;
//                 set 13: one sub-set without frames
//   STRT kKeys    key names by identifier: "MSEP" " + ", "CTRL" "Ctrl",
//                 "SHFT" "Shift", 0xE010 "F1", 'K' "K"
// and a sound manager stand-in that records the buffers it hands out.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "font_writer.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvfontstate.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpixformat.h"
#include "zvsndbuffer.h"
#include "zvsndmanager.h"
#include "zvstrtbl.h"

namespace dlgtest {

constexpr uint32_t kFont = ZVMakeID("tfnt");
constexpr uint32_t kImage = 100;
constexpr uint32_t kKeys = 50;
constexpr int32_t kGlyphAdvance = 4;

inline uint16_t TileColour(uint32_t id) { return static_cast<uint16_t>(0x1000 + 0x111 * id); }

inline std::string Tile(uint32_t id, int16_t w, int16_t h) { return ZVTestTileBytes(ZVTestSolid565(w, h, TileColour(id))); }

inline std::string Image() {
  using B = ZVImageBuilder;
  B b;
  b.Set(10).Subset();
  for (uint32_t id = 1; id <= 3; ++id) b.Frame({B::Sprite(id)});
  b.CurrentSubset()->SetAnimation(2, 0, 20, 0, 0);
  b.Subset().Frame({B::Sprite(2)});
  b.Subset().Frame({B::Sprite(3)});
  b.Set(11).Subset().Frame({B::Sprite(1)});
  b.Subset().Frame({B::Sprite(2)});
  b.Set(12).Subset().Frame({B::Sprite(4)});
  b.Set(13).Subset();
  return b.ToBytes();
}

inline std::string FontBytes() {
  ZVTestFontLayout layout;
  layout.ascent = 5, layout.descent = 1;
  for (uint16_t c = 32; c <= 126; ++c) {
    ZVTestGlyph g;
    g.code = c;
    g.advance = kGlyphAdvance;
    if (c != 32) g.rows.assign(6, "###");
    layout.glyphs.push_back(g);
  }
  return ZVTestFontBytes(layout);
}

inline std::string KeyNames() {
  ZVStringStrTbl table;
  table.HasIDs(true);
  const std::pair<uint32_t, const char*> names[] = {{ZVMakeID("MSEP"), " + "}, {ZVMakeID("CTRL"), "Ctrl"},
                                                     {ZVMakeID("SHFT"), "Shift"}, {0xE010, "F1"}, {'K', "K"}};
  for (const auto& n : names) {
    ZVString s(n.second);
    table.Append(&s, n.first);
  }
  std::ostringstream bytes;
  obstream out(bytes);
  table.Serialize(out);
  return bytes.str();
}

// A buffer that plays nothing and remembers what was asked of it.
class RecordingBuffer : public ZVSndBuffer {
 public:
  explicit RecordingBuffer(uint32_t id) : ZVSndBuffer(0, 0, nullptr, nullptr), id(id) { mMaster = this; }
  uint32_t id;
  int plays = 0, stops = 0;
  uint32_t Category() const { return mCategory; }

  bool Play(bool) override { return ++plays, true; }
  bool Stop() override { return ++stops, true; }
  bool IsPlaying() override { return plays > stops; }
  bool IsValid() override { return false; }
  int32_t WaitForSndLock(uint32_t) override { return 0; }
  int32_t ReleaseSndLock() override { return 0; }
  bool GetVolume(int32_t*) override { return false; }
  bool SetVolume(int32_t) override { return true; }
  bool GetPan(int32_t*) override { return false; }
  bool SetPan(int32_t) override { return true; }
  int32_t FillBuffer(int32_t, int32_t, ZVSndStreamInfo*, const tWAVEFORMATEX*) override { return 0; }
  int32_t FillBuffer(int32_t, int32_t, const uint8_t*) override { return 0; }
  void DeallocBufferLow() override {}
  bool Pause(bool) override { return true; }
  bool SetFrequency(int32_t) override { return true; }
  bool GetFrequency(int32_t*) override { return false; }
  int32_t GetPosition(uint32_t*) override { return 0; }
  int32_t SetPosition(uint32_t) override { return 0; }
  bool IsFading() override { return false; }
  int32_t Fade(uint32_t, uint32_t, int32_t) override { return 0; }
};

// Hands out a recording buffer for every WAVE identifier; owns them.
class RecordingSndManager : public ZVSndManager {
 public:
  std::vector<std::unique_ptr<RecordingBuffer>> buffers;

  bool InitDriver(int32_t, const tWAVEFORMATEX*) override { return true; }
  void ReleaseDriver() override {}
  ZVSndBuffer* AllocBuffer(int32_t, uint32_t, const tWAVEFORMATEX*, void*) override { return nullptr; }
  ZVSndBuffer* DuplicateBuffer(ZVSndBuffer*) override { return nullptr; }
  ZVSndBuffer* GetZvLibWAVE(ZVLibHeader*, uint32_t id) override {
    buffers.push_back(std::make_unique<RecordingBuffer>(id));
    return buffers.back().get();
  }
};

// The toolkit's process-wide state for one test: the 16-bit blitters, the
// resource manager with the fixture's library (written into the current
// temporary home), the font manager, a frozen clock and language 0. Stop
// puts every global back; a fixture owning the home folder calls both.
class DialogToolkit {
 public:
  void Start() {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("FONT"), kFont, "font", FontBytes());
    b.AddEntry(ZVMakeID("TILE"), 1, "a", Tile(1, 12, 7));
    b.AddEntry(ZVMakeID("TILE"), 2, "b", Tile(2, 5, 5));
    b.AddEntry(ZVMakeID("TILE"), 3, "c", Tile(3, 6, 4));
    b.AddEntry(ZVMakeID("TILE"), 4, "d", Tile(4, 4, 4));
    b.AddEntry(ZVMakeID("IMAG"), kImage, "image", Image());
    b.AddEntry(ZVMakeID("STRT"), kKeys, "keys", KeyNames());
    ASSERT_EQ(b.WriteFile("dialog.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("dialog.vrk"), nullptr);
    ZVMilliTick_SetTestTime(1000);
    ZVDialogManager::SetDefaultLanguage(0);
  }
  void Stop() {
    ZVDialogManager::SetInstance(nullptr);
    gpZVSndManager = nullptr;
    sounds.reset();
    ZVMilliTick_UseRealTime();
    GLErrLogLevel = 0;
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  void InstallSounds() {
    sounds = std::make_unique<RecordingSndManager>();
    gpZVSndManager = sounds.get();
  }

  std::unique_ptr<RecordingSndManager> sounds;

 private:
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

class DialogTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    toolkit.Start();
  }
  void TearDown() override {
    dialog.reset();
    toolkit.Stop();
    TempHomeTest::TearDown();
  }

  // A dialog at (x, y) of that size, kept by the fixture.
  ZVDialog* MakeDialog(int32_t x, int32_t y, int32_t w, int32_t h) {
    dialog = std::make_unique<ZVDialog>(x, y, h, w, 0, FRAME_PLAIN, 0, nullptr);
    return dialog.get();
  }
  // An item added to the fixture's dialog (made at the origin when none).
  ZVDialogItem* AddItem(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!dialog) MakeDialog(0, 0, 200, 100);
    auto* item = new ZVDialogItem;
    ZVLRect r{x, y, x + w, y + h};
    item->_SetRect(&r);
    dialog->AddItem(item, nullptr);
    return item;
  }
  void InstallSounds() { toolkit.InstallSounds(); }
  std::string Log() {
    const std::vector<uint8_t> log = ReadBytes("err.log");
    return std::string(log.begin(), log.end());
  }

  DialogToolkit toolkit;
  std::unique_ptr<RecordingSndManager>& sounds = toolkit.sounds;
  std::unique_ptr<ZVDialog> dialog;
};

// Records the messages an item is sent, then handles them as usual.
struct MessageLog {
  std::vector<int32_t> messages;
  int32_t Count(int32_t m) const {
    int32_t n = 0;
    for (int32_t x : messages) n += x == m;
    return n;
  }
};
inline MessageLog* gLog = nullptr;
inline int32_t LogMessages(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (gLog) gLog->messages.push_back(message);
  return item->ProcessMessage(message, p1, p2);
}

}  // namespace dlgtest
