#pragma once
// GE_Cursor: the engine's mouse cursor. It sits on the library's software
// cursor (gpZVCursor, zvcursor.h), switches between it (over the play
// surface) and the system pointer, picks the cursor art (image set
// art + 1000) and runs cursor modes called templates.
//
// A template is registered under a four-character id and brings its art and
// four procedures: the state procedure picks the image within the
// template's set, the action procedure does the cursor's action, setup and
// cleanup run when the cursor enters and leaves the template. The game
// derives its own cursor, installs it with Instance (cursor) and registers
// its templates; the engine's dialog manager selects the template a dialog
// asks for.
//
// Every operation is virtual and calls the others through their slots, so
// a derived cursor's overrides take part. Operations on the library cursor
// do nothing when it does not exist.
//
// Ownership: the cursor owns its templates (AddTemplate hands them over)
// and, through its destructor, deletes the library cursor. Game thread
// only.

#include <cstddef>
#include <cstdint>
#include <map>

#include "urectlist.h"
#include "zvfourcc.h"

class GE_Cursor;
class ZVImage;

using GE_CursorStateProc = int (*)(GE_Cursor& cursor);
using GE_CursorActionProc = bool (*)(GE_Cursor& cursor, bool arg);
using GE_CursorCleanupProc = void (*)(GE_Cursor& cursor);
using GE_CursorSetupProc = bool (*)(GE_Cursor& cursor);

// The id of the default template, which must never be selected.
constexpr uint32_t kGECursorNoTemplate = ZVMakeID("NONE");

struct GE_CursorTemplate {
  GE_CursorTemplate();
  GE_CursorTemplate(uint32_t id, int32_t art, int32_t value, bool switchValue, GE_CursorStateProc state,
                    GE_CursorActionProc action, GE_CursorCleanupProc cleanup, GE_CursorSetupProc setup);

  uint32_t id;
  int32_t art;    // the image set is art + 1000
  int32_t value;  // for the derived cursor
  bool switchValue;  // for the derived cursor
  GE_CursorStateProc state;
  GE_CursorActionProc action;
  GE_CursorCleanupProc cleanup;
  GE_CursorSetupProc setup;  // may be null
};

class GE_Cursor {
 public:
  // The cursor, a plain GE_Cursor made on first use.
  static GE_Cursor* Instance();
  // Deletes the current cursor (when any) and installs the given one.
  static void Instance(GE_Cursor* cursor);
  static void DeleteInstance();
  // The installed cursor or null, without making one.
  static GE_Cursor* InstanceIfAny();

  // Makes sure the library cursor exists.
  GE_Cursor();
  GE_Cursor(const GE_Cursor&) = delete;
  GE_Cursor& operator=(const GE_Cursor&) = delete;

  virtual int32_t GetTrackingState() { return mTrackingState; }
  virtual void SetTrackingState(int32_t state) { mTrackingState = state; }
  // The library cursor on the play offport with the arrow image, shown.
  virtual void SetGameCursor();
  // The library cursor off and the system pointer back.
  virtual void SetWindowsCursor();
  // Unless the library cursor has its own thread: it follows the mouse and
  // takes itself off the screen.
  virtual void UpdateCursor();
  // Unless threaded: the library cursor draws itself.
  virtual void CursorDraw();
  virtual void SetImage(ZVImage* image);
  virtual void SetImageSet(uint32_t set, int32_t index);
  // The library cursor's image set; 0 without one.
  virtual uint32_t GetImageSet();
  virtual void Show(bool show);
  virtual int32_t IsVisible();
  virtual uint32_t GetCursorType() { return mTemplateID; }
  virtual uint32_t GetCurrentTemplateID() { return mTemplateID; }
  virtual int32_t GetCursorState() { return mCursorState; }
  virtual uint32_t GetLocationID() { return mLocationID; }
  virtual void SetLocationID(uint32_t id) { mLocationID = id; }
  virtual void SetArrow();
  virtual void SetWait();
  // Image set art + 1000 at the index.
  virtual void SetArt(int32_t art, int32_t index);
  virtual int32_t GetArtOffset();
  // Enters the template (see the source); an id never registered is logged
  // and changes nothing.
  virtual void SetToTemplate(uint32_t id, bool force);
  // The current action procedure's answer; false without one.
  virtual bool DoAction(bool arg);
  // Runs the state procedure; when the state changed (or force) the art
  // takes the state as its index and the answer is 1, else 0.
  virtual int32_t DoStateCheck(bool force);
  virtual void SetText(const char* text, int32_t x, int32_t y);
  // The registered template; for an unknown id an empty entry is left in
  // the map and null is answered.
  virtual GE_CursorTemplate* GetTemplate(uint32_t id);
  // Replaces (deletes) any template of the same id; owned from now on.
  virtual void AddTemplate(GE_CursorTemplate* tmpl);
  // Unregisters and deletes; nothing when absent.
  virtual void RemoveTemplate(uint32_t id);
  // Every template deleted, the system pointer back, the library cursor
  // deleted.
  virtual ~GE_Cursor();

  void UseThreadedCursor(bool threaded) { mThreaded = threaded; }
  bool IsThreadedCursor() const { return mThreaded; }
  // Map entries, empty ones included.
  size_t TemplateEntries() const { return mTemplates.size(); }
  bool HasTemplateEntry(uint32_t id) const { return mTemplates.count(id) != 0; }

 protected:
  // A derived cursor that enters templates its own way sets these itself.
  bool mThreaded = true;
  std::map<uint32_t, GE_CursorTemplate*, ltzvid> mTemplates;
  GE_CursorStateProc mState = nullptr;
  GE_CursorActionProc mAction = nullptr;
  GE_CursorCleanupProc mCleanup = nullptr;
  GE_CursorSetupProc mSetup = nullptr;
  int32_t mTrackingState = 0;
  uint32_t mTemplateID = kGECursorNoTemplate;
  int32_t mCursorState = 0;
  uint32_t mLocationID = 0;
};
