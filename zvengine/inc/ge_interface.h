#pragma once
// The engine's interface layer: dialogs are drawn over the game picture in
// the play offport, not onto the screen, and only the changed areas are
// copied to the primary surface, with the mouse cursor composed into the
// copied picture on the way.
//
// - GE_Interface installs the engine's dialog manager over the play offport,
//   connects the library cursor's removal reports to the manager's update
//   list and lets engine code mark areas for the next update. One instance
//   belongs to the engine's global data.
// - GE_ZVDialogManager: the manager that draws every dirty rectangle of the
//   draw page first (over the manager's backdrop when one is set), leaves
//   overlay areas alone, composes the cursor and then copies the changed
//   areas (GEInterface_CopyToPrimary).
//
// Game thread only.

#include <cstdint>

#include "zvdialogmanager.h"
#include "zvrect.h"

class URectList;
class ZVOffport;

class GE_Interface {
 public:
  // Replaces the dialog manager (keeping its options) by a
  // GE_ZVDialogManager over gPlayOffport, copying to the primary surface,
  // its update list spanning the play size; installs the cursor hook.
  GE_Interface();
  // Removes the cursor hook; the manager stays installed.
  ~GE_Interface();
  GE_Interface(const GE_Interface&) = delete;
  GE_Interface& operator=(const GE_Interface&) = delete;

  // Local rectangle into the manager's update list.
  void Invalidate(const ZVLRect* rect, int32_t list);
  // Every rectangle of the other's list 0 into list 0.
  void Invalidate(const URectList* other);
  URectList* GetUpdateRects();
};

// The interface of the engine's global data; without one, the
// GE_Interface constructed last (null when it is gone).
GE_Interface* GE_GetInterface();

// The library cursor's notify procedure: a removal (code 1) marks the
// uncovered area on the draw page through the engine's interface and
// answers 1; every other code answers 0.
int32_t GE_CursorHook(uint32_t data, int32_t code, int32_t x, int32_t y, const ZVLRect* rect);

// Copies a rectangle of source to the primary surface (nothing when the
// source is the primary surface itself).
void GEInterface_CopyToPrimary(ZVOffport* source, const ZVLRect* sourceRect, const ZVLRect* targetRect,
                               int32_t mode, const ZVLRect* clip);

class GE_ZVDialogManager : public ZVDialogManager {
 public:
  GE_ZVDialogManager(uint32_t options, ZVOffport* offport) : ZVDialogManager(options, offport) {}
  ~GE_ZVDialogManager() override = default;

  // Once per frame: redraw, compose the cursor, copy (see the source).
  void Update() override;
  // Selects the engine cursor template of the manager's cursor id.
  int32_t SetCursor() override;
  using ZVDialogManager::SetCursor;
  // The lowest dialog never darkens the game picture.
  void DrawBackgroundDarken(ZVDialog* dialog, int32_t level) override;
};
