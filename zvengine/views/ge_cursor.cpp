/*
 * Drives the mouse cursor through a set of templates, each pairing an image set with procedures
 * for state, action, setup and cleanup. SetToTemplate cleans up the old mode, copies the new
 * template's procedures into the cursor and runs its setup. From then on DoAction calls the copied
 * action, and DoStateCheck asks the state procedure which image of the set to show. The drawing
 * itself is done by the library cursor behind gpZVCursor, and most calls do nothing while that is
 * absent. One shared instance is made on first use, and it owns its templates.
 */
#include "ge_cursor.h"

#include "ge_playdata.h"
#include "zvcursor.h"
#include "zverror.h"
#include "zvevents.h"

namespace {

GE_Cursor* sInstance = nullptr;

int NoState(GE_Cursor&) { return 0; }
bool NoAction(GE_Cursor&, bool) { return false; }
void NoCleanup(GE_Cursor&) {}

// The art numbers are image sets counted from 1000.
constexpr uint32_t kArtBase = 1000;

}  // namespace

GE_CursorTemplate::GE_CursorTemplate()
    : GE_CursorTemplate(kGECursorNoTemplate, 0, 0, false, NoState, NoAction, NoCleanup, nullptr) {}

GE_CursorTemplate::GE_CursorTemplate(uint32_t id_, int32_t art_, int32_t value_, bool switch_,
                                     GE_CursorStateProc state_, GE_CursorActionProc action_,
                                     GE_CursorCleanupProc cleanup_, GE_CursorSetupProc setup_)
    : id(id_),
      art(art_),
      value(value_),
      switchValue(switch_),
      state(state_),
      action(action_),
      cleanup(cleanup_),
      setup(setup_) {}

// ---- the singleton

GE_Cursor* GE_Cursor::Instance() {
  if (!sInstance) sInstance = new GE_Cursor;
  return sInstance;
}

void GE_Cursor::Instance(GE_Cursor* cursor) {
  // Setting the present cursor again must not delete it.
  if (sInstance == cursor) return;
  // The old cursor's destructor deletes the library cursor too; later
  // code makes it again through ZVCursor::Instance.
  delete sInstance;
  sInstance = cursor;
}

void GE_Cursor::DeleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

GE_Cursor* GE_Cursor::InstanceIfAny() { return sInstance; }

GE_Cursor::GE_Cursor() { ZVCursor::Instance(); }

GE_Cursor::~GE_Cursor() {
  while (!mTemplates.empty()) RemoveTemplate(mTemplates.begin()->first);
  // Has to come before the library cursor is deleted, since switching back needs it to deactivate.
  SetWindowsCursor();
  ZVCursor::SetInstance(nullptr);
  if (sInstance == this) sInstance = nullptr;
}

// ---- the library cursor

void GE_Cursor::SetGameCursor() {
  if (!gpZVCursor) return;
  // The threaded switch has nothing to pass on: the library cursor never
  // runs a thread of its own.
  if (!ZVCursor::IsActive()) gpZVCursor->Activate(gPlayOffport, false);
  gpZVCursor->SetIMAG(gpMainArrowCursorImg);
  if (!IsVisible()) Show(true);
}

void GE_Cursor::SetWindowsCursor() {
  if (!gpZVCursor || !ZVCursor::IsActive()) return;
  gpZVCursor->Deactivate();
  MSShow();
}

void GE_Cursor::UpdateCursor() {
  if (!gpZVCursor || ZVCursorDraw::IsThreaded()) return;
  ZVCursor::Update();
  gpZVCursor->Remove();
}

void GE_Cursor::CursorDraw() {
  if (gpZVCursor && !ZVCursorDraw::IsThreaded()) gpZVCursor->Draw(true, false);
}

void GE_Cursor::SetImage(ZVImage* image) {
  if (gpZVCursor) gpZVCursor->SetIMAG(image);
}

void GE_Cursor::SetImageSet(uint32_t set, int32_t index) {
  if (gpZVCursor) gpZVCursor->SetImageSet(set, index);
}

uint32_t GE_Cursor::GetImageSet() { return gpZVCursor ? gpZVCursor->GetImageSet() : 0; }

void GE_Cursor::Show(bool show) {
  if (gpZVCursor) gpZVCursor->Show(show);
}

int32_t GE_Cursor::IsVisible() { return gpZVCursor ? ZVCursor::IsVisible() : 0; }

void GE_Cursor::SetText(const char* text, int32_t x, int32_t y) {
  if (gpZVCursor) gpZVCursor->SetText(text, x, y, nullptr);
}

// Image 0 of set 1000, the same as art number 0.
void GE_Cursor::SetArrow() { SetImageSet(kArtBase, 0); }

void GE_Cursor::SetWait() { SetImageSet(kArtBase + 1, 0); }

// Unsigned arithmetic: any art number maps to a set and back without
// overflow.
void GE_Cursor::SetArt(int32_t art, int32_t index) { SetImageSet(static_cast<uint32_t>(art) + kArtBase, index); }

// The reverse of SetArt: set 1003 gives art 3. Without a library cursor the set reads as 0 and the
// result is -1000.
int32_t GE_Cursor::GetArtOffset() { return static_cast<int32_t>(GetImageSet() - kArtBase); }

// ---- templates

GE_CursorTemplate* GE_Cursor::GetTemplate(uint32_t id) { return mTemplates[id]; }

// Takes ownership, and deletes a template already registered under the same id.
void GE_Cursor::AddTemplate(GE_CursorTemplate* tmpl) {
  if (!tmpl) return;
  RemoveTemplate(tmpl->id);
  mTemplates[tmpl->id] = tmpl;
}

void GE_Cursor::RemoveTemplate(uint32_t id) {
  auto it = mTemplates.find(id);
  if (it == mTemplates.end()) return;
  GE_CursorTemplate* tmpl = it->second;
  mTemplates.erase(it);
  delete tmpl;
}

void GE_Cursor::SetToTemplate(uint32_t id, bool force) {
  // Already in this mode: only the image may need to change, and setup and cleanup do not run
  // again.
  if (id == mTemplateID && !force) {
    DoStateCheck(false);
    return;
  }
  // Checked before anything changes: selecting an id nobody registered is
  // the caller's mistake, and the cursor keeps the mode it is in.
  auto found = mTemplates.find(id);
  // An entry can exist and be null, because GetTemplate inserts one when asked for an unknown id.
  if (found == mTemplates.end() || !found->second) {
    WriteErrLog("GE_Cursor::SetToTemplate: no cursor template %08X\r\n", static_cast<unsigned>(id));
    return;
  }
  // The old mode cleans up while its own state and procedures are still in place.
  if (mCleanup) mCleanup(*this);
  GE_CursorTemplate* tmpl = GetTemplate(id);
  if (!tmpl || tmpl->id == kGECursorNoTemplate) debugfail(255, "ge_cursor");
  mTemplateID = tmpl->id;
  mTrackingState = 0;
  // Matches the image index 0 set next, so the state check at the end changes the image only for
  // another state, unless forced.
  mCursorState = 0;
  SetArt(tmpl->art, 0);
  mState = tmpl->state;
  mAction = tmpl->action;
  mCleanup = tmpl->cleanup;
  mSetup = tmpl->setup;
  // Runs once the new procedures are in place, and before the first state check, which may depend
  // on what it prepares.
  if (mSetup) mSetup(*this);
  DoStateCheck(force);
}

bool GE_Cursor::DoAction(bool arg) { return mAction ? mAction(*this, arg) : false; }

// The state is used as the image index: state 2 with art 3 shows image 2 of set 1003. Returns 1 if
// the image was set, 0 if the state was unchanged.
int32_t GE_Cursor::DoStateCheck(bool force) {
  const int32_t s = mState ? mState(*this) : 0;
  if (s == mCursorState && !force) return 0;
  mCursorState = s;
  SetArt(GetArtOffset(), s);
  return 1;
}
