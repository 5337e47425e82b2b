// Offports over SDL surfaces under the dummy video driver: the screen
// offport the application object makes without any set-up, surfaces by
// format, and which copies go through SDL, which through the software
// blitters, and what each updates on the screen.

#include "zvlinuxoffport.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform_folders.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvoffportmanager.h"

namespace {

struct Area {
  int32_t x, y, w, h;
  bool operator==(const Area&) const = default;
};

std::vector<Area>& Updates() {
  static std::vector<Area> updates;
  return updates;
}

void Record(SDL_Surface*, int32_t x, int32_t y, int32_t w, int32_t h) { Updates().push_back({x, y, w, h}); }

class LinuxOffportTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ZVLinuxApp_SetHomeOverride(mRoot.c_str());
    gbLinuxFullscreen = 0;
    app = ZVLinuxApp::Instance();
    Updates().clear();
  }
  void TearDown() override {
    ZVLinuxOffport_SetUpdateProc(nullptr);
    delete gpPrimaryOffport;
    gpPrimaryOffport = nullptr;
    ZVApp::DeleteInstance();
    ZVLinuxApp_SetHomeOverride(nullptr);
    PlatformFolders::TearDown();
  }
  static uint16_t At(const ZVOffport& o, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
    return v;
  }
  static void Put(ZVOffport& o, int32_t x, int32_t y, uint16_t v) { std::memcpy(o.GetSurfacePtr(x, y), &v, 2); }
  ZVApp* app = nullptr;
};

}  // namespace

TEST_F(LinuxOffportTest, TheWindowHasAScreenOffportWithoutSetUp) {
  ZVOffport* window = nullptr;
  ASSERT_EQ(app->CreateOSWindow(&window, 64, 48, 16, 0, 0, "Screen"), 1);
  ASSERT_NE(gpPrimaryOffport, nullptr);
  EXPECT_EQ(window, gpPrimaryOffport);
  auto* screen = dynamic_cast<ZVLinuxOffport*>(gpPrimaryOffport);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetSurface(), game_surface);
  EXPECT_EQ(screen->GetBasePtr(), static_cast<uint8_t*>(game_surface->pixels));
  EXPECT_EQ(screen->GetPixFormat(), 3);
  EXPECT_EQ(screen->GetType(), kZVOffportPlatform);
  EXPECT_EQ(screen->GetWidth(), 64);
  EXPECT_EQ(screen->GetRowbytes(), game_surface->pitch);
  EXPECT_TRUE(screen->IsInVidMem());
  EXPECT_NE(video_mutex, nullptr);

  ASSERT_EQ(app->SetDisplayMode(32, 24, 16), 1);
  EXPECT_EQ(screen->GetSurface(), game_surface);
  EXPECT_EQ(screen->GetBasePtr(), static_cast<uint8_t*>(game_surface->pixels));
  EXPECT_EQ(screen->GetWidth(), 32);
  EXPECT_EQ(screen->GetClipRect().right, 32);

  // Drawing into it through the portable code reaches SDL's pixels.
  screen->ZVOffport::FillRect(0, 0, 1, 1, 0x80FFFFFF);
  EXPECT_EQ(static_cast<uint16_t*>(game_surface->pixels)[0], 0xFFFF);
}

TEST_F(LinuxOffportTest, SurfacesByFormat) {
  const struct {
    int32_t format;
    int32_t bits;
    Uint32 red, green, blue;
  } cases[] = {{1, 8, 0, 0, 0},
               {2, 16, 0x7C00, 0x03E0, 0x001F},
               {3, 16, 0xF800, 0x07E0, 0x001F},
               {4, 24, 0xFF0000, 0x00FF00, 0x0000FF},
               {5, 32, 0xFF0000, 0x00FF00, 0x0000FF},
               {7, 16, 0x0F00, 0x00F0, 0x000F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ZVLinuxOffport o(5, 3, c.format);
    ASSERT_NE(o.GetSurface(), nullptr);
    const SDL_PixelFormat* f = o.GetSurface()->format;
    EXPECT_EQ(f->BitsPerPixel, c.bits);
    if (c.bits > 8) {
      EXPECT_EQ(f->Rmask, c.red);
      EXPECT_EQ(f->Gmask, c.green);
      EXPECT_EQ(f->Bmask, c.blue);
    }
    EXPECT_EQ(o.GetBasePtr(), static_cast<uint8_t*>(o.GetSurface()->pixels));
    EXPECT_EQ(o.GetRowbytes(), o.GetSurface()->pitch);
    EXPECT_EQ(o.GetDepth(), c.bits);
    EXPECT_FALSE(o.IsInVidMem());
    EXPECT_EQ(ZVLinuxOffport_FormatOfSurface(o.GetSurface()), c.format);
  }

  testing::internal::CaptureStdout();
  ZVLinuxOffport unknown(5, 3, 6);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("***FAILED*** unrecognized format type 0x00000006"), std::string::npos) << said;
  EXPECT_EQ(unknown.GetBasePtr(), nullptr);
  EXPECT_EQ(unknown.GetSurface(), nullptr);

  // A surface SDL cannot make whole (its 16-bit pitch cannot hold a row of
  // 80000 bytes): Init fails and nothing draws into it.
  testing::internal::CaptureStdout();
  ZVLinuxOffport tooWide(1, 1, 3);
  EXPECT_FALSE(tooWide.Init(40000, 2, 3));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(tooWide.GetBasePtr(), nullptr);
  tooWide.FillRect(0, 0, 40000, 2, 0x1234);
  ZVLinuxOffport small(4, 4, 3);
  const ZVLRect all{0, 0, 4, 4};
  tooWide.Blit(&small, &all, &all, nullptr, nullptr, 0);
}

// A plain copy between surface offports goes through SDL (which converts
// 32-bit pixels for the 5-6-5 screen, a pair the software blitters lack); a
// transparent one through the software blitters (which skip 0x0101, where
// SDL's copy keeps it); each updates the destination rectangle only. A
// copy from a memory offport updates nothing.
TEST_F(LinuxOffportTest, CopiesToTheScreen) {
  ZVOffport* window = nullptr;
  ASSERT_EQ(app->CreateOSWindow(&window, 16, 8, 16, 0, 0, "Screen"), 1);
  ZVLinuxOffport_SetUpdateProc(Record);
  ZVOffport& screen = *gpPrimaryOffport;
  const ZVLRect from{0, 0, 3, 2}, to{5, 3, 8, 5};

  ZVLinuxOffport wide(4, 2, 5);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t opaqueBlue = 0xFF0000FF;
      std::memcpy(wide.GetSurfacePtr(x, y), &opaqueBlue, 4);
    }
  wide.Blit(&screen, &from, &to, nullptr, nullptr, 0);
  EXPECT_EQ(At(screen, 5, 3), 0x001F);
  EXPECT_EQ(At(screen, 7, 4), 0x001F);
  EXPECT_EQ(At(screen, 8, 4), 0);
  EXPECT_EQ(Updates(), (std::vector<Area>{{5, 3, 3, 2}}));

  ZVLinuxOffport source(4, 2, 3);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) Put(source, x, y, 0x1234);
  Put(source, 1, 0, 0x0101);
  source.Blit(&screen, &from, &to, nullptr, nullptr, 0);
  EXPECT_EQ(At(screen, 6, 3), 0x0101);
  screen.FillRect(0, 0, 16, 8, 0);
  Updates().clear();
  source.Blit(&screen, &from, &to, nullptr, nullptr, kZVBlitTransparent);
  EXPECT_EQ(At(screen, 5, 3), 0x1234);
  EXPECT_EQ(At(screen, 6, 3), 0);
  EXPECT_EQ(Updates(), (std::vector<Area>{{5, 3, 3, 2}}));

  Updates().clear();
  ZVOffport memory(4, 2, 3);
  std::memset(memory.GetBasePtr(), 0x11, static_cast<size_t>(memory.GetRowbytes()) * 2);
  memory.Blit(&screen, &from, &to, nullptr, nullptr, 0);
  EXPECT_EQ(At(screen, 5, 3), 0x1111);
  EXPECT_TRUE(Updates().empty());

  // A fill reaching past the surface updates the part on it.
  screen.FillRect(12, 6, 40, 40, 0x80FF0000);
  EXPECT_EQ(At(screen, 15, 7), 0xF800);
  EXPECT_EQ(Updates(), (std::vector<Area>{{12, 6, 4, 2}}));
}
