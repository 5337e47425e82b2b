// How dialogs put themselves on their surface and what they lend their
// items: the draw pass, the plain background, darkening, the image-set
// helper, colours from a palette, animations and sound purging; and the
// manager's drawing: every dialog per dirty rectangle.

#include <vector>

#include "dclip.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvimage.h"
#include "zvimageframe.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvraster.h"
#include "zvsndbuffer.h"
#include "zvsprite.h"
#include "zvttipmanager.h"

namespace {

constexpr int32_t kDarken = 1;  // DEffectRect kind

// Makes the offport active until the end of the scope (nothing for null).
class ActiveOffport {
 public:
  explicit ActiveOffport(ZVOffport* offport) : mPushed(offport && ZVOffportManager::Push(offport)) {}
  ~ActiveOffport() {
    if (mPushed) ZVOffportManager::Pop();
  }
  ActiveOffport(const ActiveOffport&) = delete;
  ActiveOffport& operator=(const ActiveOffport&) = delete;

 private:
  bool mPushed;
};

// Sets the active offport's clip rectangle until the end of the scope.
class OffportClip {
 public:
  explicit OffportClip(const ZVLRect& clip) : mPort(gpActiveOffport) {
    if (mPort) mPort->SetClipRect(&clip, &mSaved);
  }
  ~OffportClip() {
    if (mPort) mPort->SetClipRect(&mSaved);
  }
  OffportClip(const OffportClip&) = delete;
  OffportClip& operator=(const OffportClip&) = delete;

 private:
  ZVOffport* mPort;
  ZVLRect mSaved{};
};

// Colour type and first palette entry of the three states.
struct PaletteColour {
  int32_t type;
  int32_t entry;
};
constexpr PaletteColour kPaletteColours[] = {{0, 16},  {1, 19},  {2, 22},  {3, 48},  {4, 51},  {6, 54}, {7, 16},
                                             {8, 57},  {9, 60},  {10, 32}, {11, 35}, {12, 38}, {13, 64}};
constexpr int32_t kMarkType = 13;  // stored as a 16-bit pixel, not RGB
constexpr int32_t kFaceCopyType = 7;

}  // namespace

// ---- the dialog

void ZVDialog::Draw() {
  PushDClip();
  // Under the clip as it came in: a darkening dialog darkens all that is
  // already drawn in the dirty rectangle, not only its own area.
  DrawBackgroundDarken();
  ZVLRect r;
  GetRect(&r);
  if (SetSubDClip(&r)) {
    ActiveOffport active(mOffport);
    OffportClip clip(GLDClipRect);
    SendMessage(DLGMSG_DRAW, 0, 0);
    // Indexes, not iterators: an item's drawing may change the list.
    for (int32_t layer = 0; layer < 2; ++layer)
      for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->Draw(layer);
  }
  PopDClip();
}

void ZVDialog::DrawBackground() { SendMessage(DLGMSG_DRAW, 0, 0); }

void ZVDialog::_DrawBackground() {
  const int32_t state = IsDisabled() ? 2 : 0;
  ZVLRect rect;
  GetRect(&rect);
  if (mImage.IsLoaded()) {
    mImage.Draw(&rect, state);
    return;
  }
  if (mStyle.HasStyle(STYLE_BASE_MASK | STYLE_NO_BACKGROUND)) return;
  ZVDialogDrawBevel(rect, GetColor(0, state), GetColor(1, state), GetColor(2, state));
}

void ZVDialog::SetBackgroundDarkenAmount(int32_t amount) {
  mDarkenAmount = amount;
  ZVDialogManager::Instance()->GetUpdateRectList()->Add(nullptr, 0);
}

void ZVDialog::DrawBackgroundDarken() { ZVDialogManager::Instance()->DrawBackgroundDarken(this, mDarkenAmount); }

void ZVDialog::DrawIMAG(ZVImage* image, uint32_t set, int32_t a, int32_t b, ZVDialogStyle& style, uint32_t posCode,
                        ZVLRect* r) {
  if (!image || !r) return;
  ZVImageFrameID frame = kZVImageFrameEmpty;
  ZVPixSprite* sprite = image->Get2DSprite(set, a, b, 0, nullptr, nullptr, &frame);
  if (!sprite || ZVImageFrameIsEmpty(frame)) return;
  PushDClip();
  if (SetSubDClip(r)) {
    OffportClip clip(*r);
    const int32_t w = sprite->GetWidth(), h = sprite->GetHeight();
    ZVLRect at{0, 0, w, h};
    if (style.HasStyle(STYLE_TILED)) {
      PosRectInRect(r, &at, POS_TOP_LEFT);
      // Only the tiles that meet the clip are visited, in 64 bits so that
      // no step runs past the 32-bit range.
      const ZVLRect& clip = GLDClipRect;
      auto first = [](int64_t from, int64_t edge, int64_t step) {
        return edge > from ? from + (edge - from) / step * step : from;
      };
      if (w > 0 && h > 0)
        for (int64_t y = first(at.top, clip.top, h); y < clip.bottom; y += h)
          for (int64_t x = first(at.left, clip.left, w); x < clip.right; x += w)
            sprite->Draw(static_cast<int32_t>(x), static_cast<int32_t>(y), -1, 0);
    } else {
      PosRectInRect(r, &at, static_cast<long>(posCode));
      if (posCode != POS_DEFAULT) {
        at.left += sprite->GetHotSpotX();
        at.top += sprite->GetHotSpotY();
      }
      sprite->Draw(at.left, at.top, -1, 0);
    }
    ZVDialogManager::Instance()->DrawBorderStyle(style.GetStyle(), r);
  }
  PopDClip();
}

void ZVDialog::SetColorsFromPalette(ZVDialogPalette& palette) {
  const auto* source = static_cast<const ZVPalette*>(palette.GetData());
  if (!source) return;
  ZVOffport* surface = mOffport ? mOffport : gpActiveOffport;
  // Entries past the palette's colours are skipped: those colours stay
  // unset rather than being read from beyond the palette.
  auto has = [source](int32_t entry) { return entry < source->GetCount(); };
  if (!surface || surface->GetDepth() != 8) {
    const int32_t format = surface ? surface->GetPixFormat() : glUsePixFormat;
    const int32_t layout = format == 2 ? 1 : 2;  // 1-5-5-5, else 5-6-5
    for (int32_t i = 0; i < 3; ++i)
      for (const PaletteColour& c : kPaletteColours) {
        const int32_t entry = c.entry + i;
        if (!has(entry)) continue;
        const uint32_t value = c.type == kMarkType ? source->CollapseZVColor(layout, entry) : source->IndexToRGB(entry);
        mColors.Add(c.type, i, value);
      }
    return;
  }
  ZVPalette* target = surface->GetPalette();
  if (!target) return;
  target->SetRemapExclude(255, true);
  for (int32_t i = 0; i < 3; ++i)
    for (const PaletteColour& c : kPaletteColours) {
      if (c.type == kFaceCopyType) continue;
      const int32_t entry = c.entry + i;
      if (!has(entry)) continue;
      const uint32_t rgb = source->IndexToRGB(entry);
      mColors.Add(c.type, i,
                  target->FindColorMatch(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                         static_cast<uint8_t>(rgb)));
    }
  if (has(16))
    for (int32_t i = 0; i < 3; ++i) mColors.Add(kFaceCopyType, i, mColors.Find(0, 0));
}

void ZVDialog::UpdateAnimations() {
  ActiveOffport active(mOffport);
  for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
}

void ZVDialog::SoundPurge() {
  if (mFlags & FLAG_BUFFER_SOUND) return;
  for (size_t i = 0; i < mItems.size(); ++i) {
    ZVSndBuffer* sound = mItems[i]->GetPlayingSound();
    if (sound && !sound->IsPlaying()) mItems[i]->SendMessage(DLGMSG_SOUND_DONE, 0, 0);
  }
}

// ---- the manager

void ZVDialogManager::Draw() {
  for (size_t i = 0; i < mDialogs.size(); ++i) mDialogs[i]->Draw();
}

void ZVDialogManager::Invalidate() {
  for (size_t i = 0; i < mDialogs.size(); ++i) mDialogs[i]->Invalidate();
}

void ZVDialogManager::DrawBackgroundDarken(ZVDialog* dialog, int32_t level) {
  if (level == 0) return;
  ActiveOffport active(dialog ? dialog->GetOffport() : nullptr);
  OffportClip clip(GLDClipRect);
  DEffectRect(GLDClipRect.left, GLDClipRect.top, GLDClipRect.right, GLDClipRect.bottom,
              static_cast<uint32_t>(level), 0, kDarken);
}

void ZVDialogManager::DrawBackdrop(const ZVLRect& rect) const {
  if (!mBackdrop || !gpActiveOffport || mBackdrop == gpActiveOffport) return;
  mBackdrop->Blit(gpActiveOffport, &rect, &rect, nullptr, nullptr, 0);
}

void ZVDialogManager::Update() {
  ActiveOffport active(mOffport);
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Poll();
  // Drawing may queue new rectangles: those wait for the next update.
  std::vector<ZVLRect> dirty;
  for (int32_t i = 0; i < mUpdateList->GetCount(0); ++i)
    if (const ZVLRect* r = mUpdateList->GetRect(i, 0)) dirty.push_back(*r);
  if (!dirty.empty()) {
    PushDClip();
    ZVOffport* port = gpActiveOffport;
    ZVLRect saved{};
    if (port) port->GetClipRect(&saved);
    const bool copy = mOffport && TestOptions(MGR_OPT_COPY_TO_PRIMARY) && gpPrimaryOffport &&
                      (mOffport != gpPrimaryOffport || gpPrimaryOffport->GetType() == 3);
    for (size_t i = dirty.size(); i-- > 0;) {
      const ZVLRect& r = dirty[i];
      SetDClip(&r);
      if (port) port->SetClipRect(&r);
      DrawBackdrop(r);
      Draw();
      if (copy) mOffport->Blit(gpPrimaryOffport, &r, &r, &GLDClipRect, &GLDClipRect, 0);
    }
    if (port) port->SetClipRect(&saved);
    PopDClip();
  }
  if (mOwnsUpdateList) mUpdateList->SetCount(0, 0);
}
