// Dialogs on a 16-bit 5-6-5 memory offport, checked pixel by pixel:
// backgrounds in palette colours, dirty-rectangle updates, darkening; and
// the dialog's colour list filled from "PALT" palettes, sound purging and
// the sound switch.

#include <sstream>
#include <tuple>

#include "dclip.h"
#include "dialog_fixture.h"
#include "dialogs/zvdialog_internal.h"
#include "picture_writer.h"
#include "test_screen.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace dlgtest {
namespace {

constexpr uint32_t kPalette67 = 67, kPalette20 = 20, kPicture = 9;

// Entry i of the test palettes, exact in 5-6-5 so pixels compare plainly.
uint8_t Red(int32_t i) { return static_cast<uint8_t>((i * 8) & 0xF8); }
uint8_t Green(int32_t i) { return static_cast<uint8_t>((i * 12) & 0xFC); }
uint8_t Blue(int32_t i) { return static_cast<uint8_t>((255 - i * 8) & 0xF8); }
uint16_t Pixel(int32_t i) { return static_cast<uint16_t>((Red(i) >> 3) << 11 | (Green(i) >> 2) << 5 | Blue(i) >> 3); }
uint32_t Rgb(int32_t i) { return 0x80000000u | uint32_t{Red(i)} << 16 | uint32_t{Green(i)} << 8 | Blue(i); }

// A "PICT" resource: a 2 × 2 pure red 16-bit TGA.
std::string RedPicture() {
  pictw::Tga t;
  t.width = 2, t.height = 2, t.depth = 16;
  for (int i = 0; i < 4; ++i) t.data += std::string("\0\x7C", 2);
  std::string typed;
  pictw::LE32(typed, kZVPictTGA);
  return typed + pictw::TgaBytes(t);
}

std::string PaletteBytes(int32_t count) {
  ZVPalette p(count);
  for (int32_t i = 0; i < count; ++i) p.SetRGB(i, Red(i), Green(i), Blue(i));
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), saved.kSize);
}

class DialogDrawTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("PALT"), kPalette67, "p67", PaletteBytes(67));
    b.AddEntry(ZVMakeID("PALT"), kPalette20, "p20", PaletteBytes(20));
    b.AddEntry(ZVMakeID("PICT"), kPicture, "red", RedPicture());
    ASSERT_EQ(b.WriteFile("palt.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("palt.vrk"), nullptr);
    screen = std::make_unique<TestScreen>(32, 24);
    manager = ZVDialogManager::Instance();
    allocation = ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);  // for pictures
  }
  void TearDown() override {
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::SetAllocationType(allocation);
    screen.reset();
    DialogTest::TearDown();
  }
  // A dialog on the manager's stack, coloured from the 67-colour palette.
  ZVDialog* Dialog(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frame) {
    auto* d = new ZVDialog(x, y, h, w, 0, frame, 0, nullptr);
    manager->Add(d);
    EXPECT_TRUE(d->Palette().Load(kPalette67));
    d->SetColorsFromPalette(d->Palette());
    return d;
  }
  void ClearDirty() { manager->GetUpdateRectList()->SetCount(0, 0); }

  std::unique_ptr<TestScreen> screen;
  ZVDialogManager* manager = nullptr;
  ZVOffportManager::TYPES allocation = ZVOffportManager::TYPE_MEMORY;
};

TEST_F(DialogDrawTest, PlainBackgroundInPaletteColours) {
  ZVDialog* d = Dialog(4, 4, 20, 10, FRAME_PLAIN);
  // Dialog (4, 4)-(24, 14): face inside, light top and left, dark bottom
  // and right; the right edge starts one pixel below the top edge.
  const struct {
    int32_t x, y, entry;
  } pixels[] = {{5, 5, 16}, {22, 12, 16}, {4, 4, 19}, {23, 4, 19}, {4, 12, 19},
                {4, 13, 22}, {23, 13, 22}, {23, 5, 22}};
  for (const bool disabled : {false, true}) {
    screen->Clear();
    if (disabled) d->SetFlags(FLAG_DLG_DISABLED);
    d->Draw();
    const int32_t shift = disabled ? 2 : 0;  // the disabled state's entries
    for (const auto& p : pixels)
      EXPECT_EQ(screen->At(p.x, p.y), Pixel(p.entry + shift)) << p.x << "," << p.y << " disabled " << disabled;
    EXPECT_EQ(screen->CountDrawn(), 20 * 10);
  }
  screen->Clear();
  d->SetFrameStyle(FRAME_NONE);
  d->Draw();
  EXPECT_EQ(screen->CountDrawn(), 0);
}

// A template's rectangle may reach either end of the 32-bit range: its bevel
// draws what falls on the screen and nothing else (the sanitizer build traps
// an edge one pixel in that leaves the range).
TEST_F(DialogDrawTest, BevelAtTheEndsOfTheRangeDrawsOnlyWhatIsOnTheScreen) {
  const struct {
    ZVLRect box;
    int32_t drawn;
  } cases[] = {
      {{INT32_MAX, 2, INT32_MAX, 10}, 0},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 32 * 24},
      {{INT32_MIN, 2, 4, INT32_MAX}, 4 * 22},
      {{30, 20, INT32_MAX, INT32_MAX}, 2 * 4},
  };
  for (const auto& c : cases) {
    screen->Clear();
    ZVDialogDrawBevel(c.box, 0xFFFF, 0x1234, 0x4321);
    EXPECT_EQ(screen->CountDrawn(), c.drawn) << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom;
  }
}

// A template that names no palette nor font: without the manager's
// defaults nothing gives the face, edges or text a colour, nor the text a
// font; with them it draws as one that names them.
TEST_F(DialogDrawTest, TemplateWithoutPaletteOrFontDrawsWithTheManagersDefaults) {
  const std::string text =
      "DIALOG\n\tRECT 2, 2, 28, 20\n\tSTYLE FRAME_PLAIN\nEND\n\n"
      "TEXTBOX\n\tRECT 2, 2, 24, 16\n\tTEXT \"AB\"\nEND\n";
  const auto draw = [&](bool defaults) {
    if (defaults) {
      EXPECT_TRUE(manager->SetDefaultPalette(kPalette67));
      EXPECT_TRUE(manager->SetDefaultFont(kFont));
    }
    std::istringstream in(text);
    ibstream stream(in);
    std::unique_ptr<ZVDialog> d(manager->UnserializeFromText(stream));
    EXPECT_NE(d, nullptr);
    screen->Clear();
    if (d) d->Draw();
    int32_t inked = 0;
    for (int32_t y = 4; y < 18; ++y)
      for (int32_t x = 4; x < 26; ++x) inked += screen->At(x, y) == Pixel(48);
    return std::make_tuple(screen->At(3, 20), screen->At(15, 2), inked);
  };
  const auto [plainFace, plainEdge, plainInk] = draw(false);
  EXPECT_NE(plainFace, Pixel(16));
  EXPECT_NE(plainEdge, Pixel(19));
  EXPECT_EQ(plainInk, 0);
  const auto [face, edge, ink] = draw(true);
  EXPECT_EQ(face, Pixel(16));
  EXPECT_EQ(edge, Pixel(19));
  EXPECT_GT(ink, 10);
}

TEST_F(DialogDrawTest, PictureBackgroundReplacesThePlainOne) {
  ZVDialog* d = Dialog(4, 4, 8, 8, FRAME_PLAIN);
  ZVDialogImage& image = d->BackgroundImage();
  image.SetType(ZVDialogImage::kPicture);
  image.SetID(kPicture);
  ASSERT_EQ(image.Load(), 1);
  d->Draw();
  EXPECT_EQ(screen->At(4, 4), 0xF800);
  EXPECT_EQ(screen->At(5, 5), 0xF800);
  EXPECT_EQ(screen->CountDrawn(), 4);
}

TEST_F(DialogDrawTest, ItemsDrawInLayersAfterTheBackgroundAndAnimateInOrder) {
  ZVDialog* d = Dialog(0, 0, 32, 24, FRAME_NONE);
  static std::vector<std::pair<int32_t, int32_t>> drawn;  // (id, layer), layer -1 for an animation step
  drawn.clear();
  auto record = [](ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) -> int32_t {
    if (message == DLGMSG_DRAW) drawn.emplace_back(item->GetID(), p1);
    if (message == DLGMSG_ADVANCE_ANIMATION) drawn.emplace_back(item->GetID(), -1);
    return item->ProcessMessage(message, p1, p2);
  };
  for (int32_t id = 1; id <= 2; ++id) {
    auto* item = new ZVDialogItem;
    item->SetID(id);
    item->SetUserMessageProc(record);
    d->AddItem(item, nullptr);
  }
  d->Draw();
  EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  drawn.clear();
  d->UpdateAnimations();
  EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{1, -1}, {2, -1}}));
  // A user procedure that answers DLGMSG_DRAW itself replaces the background.
  ZVDialog* framed = Dialog(0, 0, 8, 8, FRAME_PLAIN);
  framed->SetUserMessageProc([](ZVDialog*, int32_t message, int32_t, uintptr_t) -> int32_t {
    return message == DLGMSG_DRAW ? 1 : 0;
  });
  screen->Clear();
  framed->Draw();
  EXPECT_EQ(screen->CountDrawn(), 0);
}

TEST_F(DialogDrawTest, UpdateRedrawsOnlyTheDirtyRectangles) {
  ZVDialog* d = Dialog(0, 0, 32, 24, FRAME_PLAIN);
  ClearDirty();
  const ZVLRect local{10, 10, 14, 12};
  d->InvalidateLocal(&local);
  const ZVLRect corner{0, 0, 2, 2};
  d->Invalidate(&corner);
  manager->Update();
  EXPECT_EQ(manager->GetUpdateRectList()->GetCount(0), 0);
  EXPECT_EQ(screen->CountDrawn(), 4 * 2 + 2 * 2);
  EXPECT_EQ(screen->At(10, 10), Pixel(16));
  EXPECT_EQ(screen->At(13, 11), Pixel(16));
  EXPECT_EQ(screen->At(0, 0), Pixel(19));
  EXPECT_EQ(screen->At(1, 1), Pixel(16));
  EXPECT_EQ(screen->At(14, 11), 0);
  // A list the manager does not own is left as it is.
  URectList mine(ZVLRect{0, 0, 32, 24});
  mine.Add(&corner, 0);
  manager->SetUpdateRectList(&mine);
  manager->Update();
  EXPECT_EQ(mine.GetCount(0), 1);
  manager->SetUpdateRectList(nullptr);
}

TEST_F(DialogDrawTest, UpdateDrawsOnTheManagersOffportAndCopiesToThePrimary) {
  ZVOffport work(32, 24, 3);
  ZVOffport* const primary = gpPrimaryOffport;
  gpPrimaryOffport = &screen->port;
  manager->SetOffport(&work);
  ZVDialog* d = Dialog(0, 0, 32, 24, FRAME_PLAIN);
  const ZVLRect dirty{4, 4, 8, 6};
  for (const bool copy : {false, true}) {
    if (copy) manager->SetOptions(MGR_OPT_COPY_TO_PRIMARY);
    ClearDirty();
    d->Invalidate(&dirty);
    manager->Update();
    EXPECT_EQ(screen->CountDrawn(), copy ? 4 * 2 : 0) << copy;
    EXPECT_EQ(screen->At(5, 5), copy ? Pixel(16) : 0) << copy;
  }
  uint16_t drawn;
  std::memcpy(&drawn, work.GetSurfacePtr(7, 5), 2);
  EXPECT_EQ(drawn, Pixel(16));
  EXPECT_EQ(gpActiveOffport, &screen->port);  // given back
  manager->SetOffport(nullptr);
  gpPrimaryOffport = primary;
}

TEST_F(DialogDrawTest, DarkeningDialogDarkensWhatLiesBelowInTheDirtyRectangle) {
  Dialog(0, 0, 32, 24, FRAME_PLAIN);
  ZVDialog* shade = Dialog(8, 8, 8, 8, FRAME_NONE);
  shade->SetBackgroundDarkenAmount(3);
  EXPECT_EQ(shade->GetBackgroundDarkenAmount(), 3);
  // The whole area is dirty after a new amount.
  ASSERT_EQ(manager->GetUpdateRectList()->GetCount(0), 1);
  const ZVLRect whole = *manager->GetUpdateRectList()->GetRect(0, 0);
  EXPECT_EQ(whole.right - whole.left, 640);
  EXPECT_EQ(whole.bottom - whole.top, 480);
  ClearDirty();
  const ZVLRect dirty{0, 0, 12, 12};
  manager->GetUpdateRectList()->Add(&dirty, 0);
  manager->Update();
  const uint16_t face = Pixel(16), below = screen->At(5, 5);
  EXPECT_NE(below, face);
  EXPECT_LE(below >> 11, face >> 11);
  EXPECT_LE((below >> 5) & 0x3F, (face >> 5) & 0x3F);
  EXPECT_EQ(screen->At(9, 9), below);  // inside the darkening dialog: the same
  EXPECT_EQ(screen->At(20, 20), 0);    // outside the dirty rectangle: not drawn
  // Amount 0 darkens nothing.
  shade->SetBackgroundDarkenAmount(0);
  ClearDirty();
  manager->GetUpdateRectList()->Add(&dirty, 0);
  manager->Update();
  EXPECT_EQ(screen->At(5, 5), face);
}

TEST_F(DialogDrawTest, ImageSpritesPlacedOrTiled) {
  ZVImage* image = ZVImage::Load(nullptr, kImage);
  ASSERT_NE(image, nullptr);
  ZVDialog* d = MakeDialog(0, 0, 32, 24);
  const uint16_t tile = TileColour(1);  // set 10, sub-set 0, frame 0: 12 × 7
  // Only the sprite's colour, within these bounds, this many pixels.
  auto drawn = [&](const ZVLRect& bounds, int32_t pixels) {
    EXPECT_TRUE(screen->OnlyColour(tile));
    EXPECT_EQ(screen->Bounds(), bounds);
    EXPECT_EQ(screen->CountDrawn(), pixels);
  };
  ZVLRect r{2, 3, 30, 21};
  ZVDialogStyle style;
  d->DrawIMAG(image, 10, 0, 0, style, POS_CENTER, &r);
  drawn(ZVLRect{10, 8, 22, 15}, 12 * 7);
  // Tiled: rows and columns of the sprite fill the rectangle, cut at its edges.
  screen->Clear();
  style.SetStyleFlag(STYLE_TILED);
  d->DrawIMAG(image, 10, 0, 0, style, POS_CENTER, &r);
  drawn(r, 28 * 18);
  // Under a narrower clip only the tiles' visible parts are drawn.
  screen->Clear();
  PushDClip();
  const ZVLRect narrow{15, 9, 25, 19};
  SetDClip(&narrow);
  d->DrawIMAG(image, 10, 0, 0, style, POS_CENTER, &r);
  PopDClip();
  drawn(narrow, 10 * 10);
  // A frame that is not there draws nothing.
  screen->Clear();
  d->DrawIMAG(image, 13, 0, 0, style, POS_CENTER, &r);
  d->DrawIMAG(nullptr, 10, 0, 0, style, POS_CENTER, &r);
  EXPECT_EQ(screen->CountDrawn(), 0);
  image->Release(true);
}

TEST_F(DialogDrawTest, ColoursFromPalettes) {
  ZVDialog* d = MakeDialog(0, 0, 10, 10);
  ASSERT_TRUE(d->Palette().Load(kPalette67));
  d->SetColorsFromPalette(d->Palette());
  const struct {
    int32_t type, entry;
  } table[] = {{0, 16},  {1, 19},  {2, 22},  {3, 48},  {4, 51},  {6, 54}, {7, 16},
               {8, 57},  {9, 60},  {10, 32}, {11, 35}, {12, 38}};
  for (const auto& t : table)
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(d->GetColor(t.type, i), Rgb(t.entry + i)) << t.type << "/" << i;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(d->GetColor(13, i), Pixel(64 + i)) << i;  // a 5-6-5 pixel
  EXPECT_EQ(d->ColorList().Find(5), nullptr);

  // Twenty colours: the entries the palette lacks leave their colours unset.
  ZVDialog fresh(0, 0, 10, 10, 0, FRAME_PLAIN, 0, nullptr);
  ASSERT_TRUE(fresh.Palette().Load(kPalette20));
  fresh.SetColorsFromPalette(fresh.Palette());
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(fresh.GetColor(0, i), Rgb(16 + i));
  EXPECT_EQ(fresh.GetColor(1, 0), Rgb(19));
  EXPECT_EQ(fresh.GetColor(1, 1), COLOR_DEFAULT_BLACK);
  for (int32_t type : {3, 4, 6, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(fresh.ColorList().Find(type), nullptr) << type;

  // On an 8-bit surface: the nearest index of the surface's palette, whose
  // last entry is kept out of the match; type 7 copies the normal face.
  ZVOffport eight(4, 4, 1);
  auto* indexes = new ZVPalette(256);
  for (int32_t i = 0; i < 67; ++i) indexes->SetRGB(i, Red(i), Green(i), Blue(i));
  indexes->SetRGB(255, Red(17), Green(17), Blue(17));  // would win the match unless left out
  eight.SetPalette(indexes);
  ZVDialog mapped(0, 0, 10, 10, 0, FRAME_PLAIN, 0, nullptr);
  mapped.SetOffport(&eight);
  ASSERT_TRUE(mapped.Palette().Load(kPalette67));
  mapped.SetColorsFromPalette(mapped.Palette());
  for (const auto& t : table)
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(mapped.GetColor(t.type, i), t.type == 7 ? 16u : static_cast<uint32_t>(t.entry + i)) << t.type << "/" << i;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mapped.GetColor(13, i), 64u + i);

  // No palette: nothing changes.
  ZVDialog none(0, 0, 10, 10, 0, FRAME_PLAIN, 0, nullptr);
  none.SetColorsFromPalette(none.Palette());
  EXPECT_EQ(none.ColorList().Count(), 0);
}

TEST_F(DialogDrawTest, SoundsPurgeAndTheSwitchStopsEveryDialog) {
  InstallSounds();
  ZVDialog* dialogs[] = {Dialog(0, 0, 10, 10, FRAME_PLAIN), Dialog(10, 0, 10, 10, FRAME_PLAIN)};
  ZVDialogItem* items[2];
  for (int32_t n = 0; n < 2; ++n) {
    items[n] = new ZVDialogItem;
    dialogs[n]->AddItem(items[n], nullptr);
    dialogs[n]->SetSoundForAllItemTypes(DLGSND_HIGHLIGHT, 40 + n);
    items[n]->SendMessage(DLGMSG_PLAY_SOUND, DLGSND_HIGHLIGHT, 0);
  }
  ASSERT_EQ(sounds->buffers.size(), 2u);
  EXPECT_EQ(sounds->buffers[1]->id, 41u);
  EXPECT_EQ(sounds->buffers[1]->Category(), 1u);

  ZVDialogSndStatus off;
  off.mask = 1;
  EXPECT_EQ(manager->SetSoundStatus(&off), 1);
  for (const auto& b : sounds->buffers) EXPECT_EQ(b->stops, 1);

  // Stopped sounds are let go of, unless the dialog buffers its sounds.
  dialogs[1]->SetFlags(FLAG_BUFFER_SOUND);
  for (ZVDialog* d : dialogs) d->SoundPurge();
  EXPECT_EQ(items[0]->GetPlayingSound(), nullptr);
  EXPECT_TRUE(sounds->buffers[0]->TestFlags(kZVSndFreeRequested));
  EXPECT_EQ(items[1]->GetPlayingSound(), sounds->buffers[1].get());
}

}  // namespace
}  // namespace dlgtest
