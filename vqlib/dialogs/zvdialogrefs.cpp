/*
 * Holds the palette and string table a dialog refers to by id, and places one rectangle within
 * another. Both holders let go of their old resource when a new one is loaded, and ids 0 and
 * 0xFFFFFFFF stand for none.
 */
#include "zvdialogrefs.h"

#include <algorithm>
#include <cstdint>

#include "zvdialogdefs.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"
#include "zvstrtbl.h"

bool ZVDialogPalette::Load(uint32_t id) {
  Unload();
  mID = id;
  // Having no palette counts as success, so true does not promise that mData is set.
  if (id == 0 || id == 0xFFFFFFFFu) return true;
  mData = ZVLibManager::Instance()->GetDataHandle(nullptr, ZVMakeID("PALT"), id, 0, 0x80000001u, nullptr);
  return mData != nullptr;
}

void ZVDialogPalette::Unload() {
  if (mData) ZVLibManager::Instance()->DisposeDataHandle(mData, true);
  mData = nullptr;
}

void ZVDialogTextTable::Load(uint32_t id, ZVLibHeader* library) {
  ZVStrTbl* table = (id == 0 || id == 0xFFFFFFFFu) ? nullptr : LoadZVStrTbl(library, id);
  Unload();
  mID = id;
  mTable = table;
}

void ZVDialogTextTable::Load(ZVStrTbl* table) {
  // Referenced before Unload, because the table passed in may be the one already held and Unload
  // could drop its last reference.
  if (table) table->Reference();
  Unload();
  mTable = table;
}

void ZVDialogTextTable::Unload() {
  if (mTable) mTable->Release();
  Clear();
}

void PosRectInRect(const ZVLRect* outer, ZVLRect* r, long code) {
  if (!outer || !r) return;
  // Worked wide: rectangles may come from files.
  const int64_t w = int64_t{r->right} - r->left, h = int64_t{r->bottom} - r->top;
  const int64_t W = int64_t{outer->right} - outer->left, H = int64_t{outer->bottom} - outer->top;
  // Centring a 30 by 20 rectangle in {10, 10, 110, 60} gives cx = 10 + 35 and cy = 10 + 15, so
  // {45, 25, 75, 45}.
  const int64_t cx = outer->left + (W - w) / 2, cy = outer->top + (H - h) / 2;
  int64_t left, top;
  // Compared unsigned, so negative codes leave the rectangle too.
  switch (static_cast<unsigned long>(code)) {
    // Here r's own position counts, as an offset from outer's corner; the other codes use only its
    // size.
    case POS_DEFAULT: left = int64_t{r->left} + outer->left, top = int64_t{r->top} + outer->top; break;
    case POS_TOP_LEFT: left = outer->left, top = outer->top; break;
    case POS_TOP_CENTER: left = cx, top = outer->top; break;
    case POS_TOP_RIGHT: left = outer->right - w, top = outer->top; break;
    case POS_CENTER_RIGHT: left = outer->right - w, top = cy; break;
    case POS_BOTTOM_RIGHT: left = outer->right - w, top = outer->bottom - h; break;
    case POS_BOTTOM_CENTER: left = cx, top = outer->bottom - h; break;
    case POS_BOTTOM_LEFT: left = outer->left, top = outer->bottom - h; break;
    case POS_CENTER_LEFT: left = outer->left, top = cy; break;
    case POS_CENTER: left = cx, top = cy; break;
    default: return;
  }
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  *r = ZVLRect{edge(left), edge(top), edge(left + w), edge(top + h)};
}
