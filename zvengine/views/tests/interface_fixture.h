/*
 * Runs the engine interface against memory surfaces whose fill colours show where each pixel came
 * from. Dialogs paint on the play surface within the draw clip, the manager's update copies the
 * listed areas to the primary, and tests read both surfaces back pixel by pixel. SetUp builds the
 * image library and the globals before the cursor, the dialog manager and last the interface,
 * which replaces that manager. TearDown removes the interface first and puts the saved globals
 * back.
 */
#pragma once
// The engine interface's test set-up: 16-bit 5-6-5 play and primary memory
// surfaces (200 × 150) that count the blits made from them, the "CUR1"
// arrow image (set 1000: one 8 × 8 sprite of kCursor) from a library
// written with the project's writers, the mouse at (50, 50) on the test
// clock, a plain dialog manager with option 0x20, the engine cursor on the
// play surface and a GE_Interface over it all.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "blitcount_port.h"
#include "dclip.h"
#include "ge_cursor.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zvdialog.h"
#include "zvevents.h"
#include "zvfontstate.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace getest {

constexpr int32_t kWidth = 200, kHeight = 150;
// All four differ, so one pixel tells whether the play fill, the untouched primary, the cursor or
// a dialog is showing.
constexpr uint16_t kPlay = 0x0841, kPrimary = 0x1111, kCursor = 0x07E0, kPaint = 0xF800;
const uint32_t kArrow = ZVMakeID("CUR1");

// Counts the blits made from it.
class SpyPort : public BlitCountingPort {
 public:
  // The 3 is the same pixel format that SetUp selects in glUsePixFormat.
  SpyPort() : BlitCountingPort(kWidth, kHeight, 3) {}
  // Writes straight into the pixel memory instead of blitting, so filling a surface does not
  // disturb the blit count.
  void Fill(uint16_t c) {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) std::memcpy(GetSurfacePtr(x, y), &c, 2);
  }
  // There is no range check: x must be in 0..199 and y in 0..149.
  uint16_t At(int32_t x, int32_t y) const {
    uint16_t v;
    std::memcpy(&v, GetSurfacePtr(x, y), 2);
    return v;
  }
  // A result of 0 means that the whole surface has colour c.
  int32_t CountOther(uint16_t c) const {
    int32_t n = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) n += At(x, y) != c;
    return n;
  }
};

// A dialog whose draw pass paints its area within the draw clip.
class PaintDialog : public ZVDialog {
 public:
  PaintDialog(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
      : ZVDialog(x, y, h, w, 0, FRAME_NONE, 0, nullptr), mBox{x, y, x + w, y + h}, mColour(colour) {}
  void Draw() override {
    ZVLRect r = mBox;
    // Pixels outside the current draw clip stay as they are, and nothing is drawn if the clip
    // misses the box. Tests depend on this to tell redrawn areas from areas that were merely
    // copied.
    if (!ZVRect_Clip(&r, &GLDClipRect)) return;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) std::memcpy(gpActiveOffport->GetSurfacePtr(x, y), &mColour, 2);
  }

 private:
  ZVLRect mBox;
  uint16_t mColour;
};

inline std::string SolidTile(int16_t w, int16_t h, uint16_t c) { return ZVTestTileBytes(ZVTestSolid565(w, h, c)); }

class InterfaceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    using B = ZVImageBuilder;
    B image;
    // The frame's sprite number 1 refers to the tile stored under id 1 below.
    image.Set(ZVCursor::kDefaultImageSet).Subset().Frame({B::Sprite(1)});
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("TILE"), 1, "arrow", SolidTile(8, 8, kCursor));
    lib.AddEntry(ZVMakeID("IMAG"), kArrow, "arrow", image.ToBytes());
    ASSERT_EQ(lib.WriteFile("cursor.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("cursor.vrk"), nullptr);
    gpMainArrowCursorImg = ZVImage::Load(nullptr, kArrow);
    ASSERT_NE(gpMainArrowCursorImg, nullptr);

    savedWidth = gPlayWidth, savedHeight = gPlayHeight;
    gPlayOffport = &play, gPlayWidth = kWidth, gPlayHeight = kHeight;
    savedPrimary = gpPrimaryOffport;
    gpPrimaryOffport = &primary;
    // Prepares the process-wide update list, which is separate from the dialog manager's own list.
    URSetMax(0, 0, kWidth, kHeight);
    URSetOrigin(0, 0);
    URClear(0);
    ZVMilliTick_SetTestTime(5000);
    MoveMouse(50, 50);

    GE_Cursor::Instance(new GE_Cursor);
    // Has to be in place before the interface is created, because the interface takes over this
    // manager's options.
    ZVDialogManager::SetInstance(new ZVDialogManager(0x20, nullptr));
    iface = std::make_unique<GE_Interface>();
    GE_Cursor::Instance()->SetGameCursor();
    // Both surfaces are filled and the update list cleared last, so nothing the set-up drew or
    // invalidated reaches a test.
    play.Fill(kPlay);
    primary.Fill(kPrimary);
    Updates()->ClearAll();
  }
  void TearDown() override {
    // The interface goes first. The manager it installed stays behind after that and is removed
    // separately.
    iface.reset();
    ZVDialogManager::SetInstance(nullptr);
    GE_Cursor::DeleteInstance();
    gpMainArrowCursorImg->Release(true);
    gpMainArrowCursorImg = nullptr;
    gPlayOffport = nullptr, gPlayWidth = savedWidth, gPlayHeight = savedHeight;
    gpPrimaryOffport = savedPrimary;
    // The input system was given the address of a member, which must be withdrawn before the
    // fixture is destroyed.
    ZVInput_SetTestState(nullptr);
    ZVMilliTick_UseRealTime();
    URClear(0);
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }
  void MoveMouse(int32_t x, int32_t y) {
    input.x = x, input.y = y;
    ZVInput_SetTestState(&input);
  }
  // Fetched anew each time, because creating the interface replaces the instance.
  static ZVDialogManager* Manager() { return ZVDialogManager::Instance(); }
  static URectList* Updates() { return Manager()->GetUpdateRectList(); }

  SpyPort play, primary;
  ZVOffport* savedPrimary = nullptr;
  int32_t savedWidth = 0, savedHeight = 0;
  ZVInputTestState input;
  std::unique_ptr<GE_Interface> iface;
  // Initialised when the fixture is constructed, which is before SetUp changes the two globals, so
  // TearDown can restore the earlier values.
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace getest
