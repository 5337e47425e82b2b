#pragma once
// ZVTTipManager: the process-wide tooltip service. Clients register
// tooltip procedures; once per dialog-manager update Poll asks them, in
// registration order, whether they have a tooltip under the mouse, waits
// until the mouse has rested long enough and lets the answering procedure
// show its tooltip (normally a one-item text dialog made by CreateSimple).
//
// Ownership: the manager owns its procedure entries; the tooltip dialog
// lives on the dialog manager's stack. Game thread only.

#include <cstdint>
#include <vector>

#include "zvdialogfont.h"
#include "zvdialogstream.h"
#include "zvfont.h"

class ZVDialog;
class ZVOffport;
class ZVString;
struct ZVTTipProcEntry;

// Procedure messages.
enum : int32_t {
  TTIP_HIT_TEST = 1,  // val1-3 point at three intptr_t to fill; nonzero: a tooltip here
  TTIP_SHOW = 2,      // val1-3 are what the hit test gave
  TTIP_DELAY = 3,     // the rest time in ms; 0: the manager's popup time
  TTIP_PRESS = 4,     // a button is down while this tooltip shows; nonzero keeps it
};

// Values are pointer-sized: they carry dialogs and items.
using ZVTTipProc = int32_t (*)(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                               intptr_t val2, intptr_t val3);

struct ZVTTipProcEntry {
  uint32_t key = 0;  // never 0 once registered
  intptr_t a = 0;    // the registrant's
  int32_t b = 0;     // the registrant's
  ZVTTipProc proc = nullptr;
};

// Flags of CreateSimpleZVDialog.
enum : int32_t { TTIP_FLAG_ABOVE = 1, TTIP_FLAG_BELOW = 2, TTIP_FLAG_LEFT = 4, TTIP_FLAG_RIGHT = 8 };

class ZVTTipManager {
 public:
  // The manager; made on first use with the font "TTIP".
  static ZVTTipManager* Instance();
  // The manager when one exists, without making one.
  static ZVTTipManager* InstanceIfAny();
  // Deletes the current manager (when any) and installs the given one.
  static void SetInstance(ZVTTipManager* manager);
  // Loads the font into the current manager, or makes one with it.
  static void SetInstance(uint32_t fontID);

  explicit ZVTTipManager(uint32_t fontID);
  virtual ~ZVTTipManager();
  ZVTTipManager(const ZVTTipManager&) = delete;
  ZVTTipManager& operator=(const ZVTTipManager&) = delete;

  virtual void Draw();
  // Deletes the tooltip dialog (when one shows) and clears the shown key.
  virtual void Close();
  // The key of the first procedure with a tooltip at the point (its
  // values become the hit values), or 0 (hit values unchanged).
  virtual uint32_t CheckAt(int32_t x, int32_t y);
  // Close, and the mouse counts as just moved.
  virtual void Clear();
  // Once per dialog-manager update.
  virtual void Poll();
  // Close; then, when tooltips are on and there is a text, shows it as a
  // tooltip dialog. Whether one shows now.
  virtual bool CreateSimple(const char* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                            int32_t maxWidth);
  virtual bool CreateSimple(const ZVString* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                            int32_t maxWidth);

  // The next key (1, 2, ..., 0xFFFFFFFF, 1, ...).
  uint32_t Register(ZVTTipProc proc, intptr_t a, int32_t b);
  void Unregister(uint32_t key);
  ZVTTipProcEntry* Find(uint32_t key);

  // Close; with tooltips on the dialog becomes the tooltip (1), else 0.
  int32_t SetDialog(ZVDialog* dialog);
  ZVDialog* GetDialog() const { return mDialog; }
  // A dialog going away: when it is the tooltip, it is forgotten (the
  // dialog manager may delete it first, e.g. in DeallocAll).
  void NoteDeleted(const ZVDialog* dialog);
  void Active(bool on);
  bool IsActive() const { return mActive != 0; }
  uint32_t GetPopupTime() const { return mPopupTime; }
  void SetPopupTime(uint32_t ms) { mPopupTime = ms; }
  ZVDialogFont& GetFont() { return mFont; }
  uint32_t GetShownKey() const { return mShownKey; }

  // A hidden tooltip dialog on top of the stack, placed by the flags
  // (TTIP_FLAG_*) and kept inside the surface; null for no text.
  ZVDialog* CreateSimpleZVDialog(const char* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                                 int32_t maxWidth);
  ZVDialog* CreateSimpleZVDialog(const ZVString* text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                                 int32_t maxWidth);
  // The 29-word template of a tooltip; the text goes into the stream's
  // text table, so the stream may outlive the caller's text.
  ZVDialogStream CreateSimpleZVDialogTemplate(const ZVString& text, int32_t maxWidth);

 private:
  ZVDialog* MakeDialog(const ZVString& text, int32_t x, int32_t y, ZVOffport* surface, int32_t flags,
                       int32_t maxWidth);

  ZVDialogFont mFont;

 protected:
  uint32_t mNextKey = 1;

 private:
  FFontInfoRec mFontInfo{};
  ZVDialog* mDialog = nullptr;
  uint32_t mLastActivity = 0;
  uint32_t mPopupTime = 500;
  int32_t mLastX = -1;
  int32_t mLastY = -1;
  intptr_t mShown[3] = {0, 0, 0};
  uint32_t mShownKey = 0;
  intptr_t mHit[3] = {0, 0, 0};
  uint32_t mHitKey = 0;
  int32_t mActive = 1;
  std::vector<ZVTTipProcEntry*> mProcs;
};

// The message procedure of tooltip dialogs: a plain frame is filled with
// colour 0 and outlined in white.
int32_t ZVTTipFrameProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2);
