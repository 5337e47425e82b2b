#pragma once
// The small value parts a dialog and each of its items embed, and the
// placement rule they share:
// - ZVDialogStyle: the style word (bits 0-4 the base style, the rest
//   STYLE_* flags, zvdialogdefs.h) and a sub-style word whose meaning is
//   the holder's.
// - ZVDialogPalette: a "PALT" resource by identifier, loaded from all
//   libraries with one reference and given back when replaced or deleted.
// - ZVDialogTextTable: a string table with one counted reference.
// - PosRectInRect: moves a rectangle inside another by a position code.
// Game thread only.

#include <cstdint>

#include "zvrect.h"

class obstream;
class ZVLibHeader;
class ZVStrTbl;

class ZVDialogStyle {
 public:
  ZVDialogStyle() = default;
  ZVDialogStyle(const ZVDialogStyle&) = default;
  ZVDialogStyle& operator=(const ZVDialogStyle&) = default;
  virtual ~ZVDialogStyle() = default;

  virtual void Copy(const ZVDialogStyle& other) {
    mStyle = other.mStyle;
    mSubStyle = other.mSubStyle;
  }
  // Text form: a STYLE line with the keyword of style & mask (one line per
  // bit when no keyword holds the whole value); nothing when no bit is
  // set. Whether the stream has no error.
  virtual bool SerializeFlagToText(obstream& out, uint32_t mask) const;

  uint32_t GetStyle() const { return mStyle; }
  void SetStyle(uint32_t style) { mStyle = style; }
  uint32_t HasStyle(uint32_t mask) const { return mStyle & mask; }
  void SetStyleFlag(uint32_t bits) { mStyle |= bits; }
  void ClearStyleFlag(uint32_t bits) { mStyle &= ~bits; }
  uint32_t GetBaseStyle() const { return mStyle & 0x1F; }
  // As the stored templates rely on: the flags above bit 4 are dropped.
  void SetBaseStyle(uint32_t v) { mStyle = (mStyle & 0x1F) | v; }
  uint32_t GetSubStyle() const { return mSubStyle; }
  void SetSubStyle(uint32_t v) { mSubStyle = v; }
  void SetSubStyleFlag(uint32_t bits) { mSubStyle |= bits; }
  void ClearSubStyleFlag(uint32_t bits) { mSubStyle &= ~bits; }

 private:
  uint32_t mStyle = 0;
  uint32_t mSubStyle = 0;
};

class ZVDialogPalette {
 public:
  ZVDialogPalette() = default;
  ~ZVDialogPalette() { Unload(); }
  ZVDialogPalette(const ZVDialogPalette&) = delete;
  ZVDialogPalette& operator=(const ZVDialogPalette&) = delete;

  // Unloads, stores the identifier and, unless it is 0 or -1, loads the
  // palette; whether it was found (true for 0 and -1).
  bool Load(uint32_t id);
  void Unload();
  bool Copy(const ZVDialogPalette& other) { return Load(other.mID); }
  // Text form: a PALETTE line unless the identifier is 0; the stream's
  // error code.
  int32_t SerializeToText(obstream& out) const;

  uint32_t GetID() const { return mID; }
  void* GetData() const { return mData; }  // the loaded "PALT" data or none

 private:
  uint32_t mID = 0;
  void* mData = nullptr;
};

class ZVDialogTextTable {
 public:
  ZVDialogTextTable() = default;
  ZVDialogTextTable(uint32_t id, ZVLibHeader* library) { Load(id, library); }
  explicit ZVDialogTextTable(ZVStrTbl* table) { Load(table); }
  ~ZVDialogTextTable() { Unload(); }
  ZVDialogTextTable(const ZVDialogTextTable&) = delete;
  ZVDialogTextTable& operator=(const ZVDialogTextTable&) = delete;

  // The table of that identifier (none for 0 and -1) in place of the
  // current one.
  void Load(uint32_t id, ZVLibHeader* library);
  // One more reference on table (when given) in place of the current one;
  // identifier 0.
  void Load(ZVStrTbl* table);
  void Unload();
  // Forgets the table without releasing it.
  void Clear() {
    mID = 0;
    mTable = nullptr;
  }

  uint32_t GetID() const { return mID; }
  ZVStrTbl* GetTable() const { return mTable; }

 private:
  uint32_t mID = 0;
  ZVStrTbl* mTable = nullptr;
};

// Moves r (keeping its size) inside outer by the position code (POS_*,
// zvdialogdefs.h); POS_DEFAULT moves it by outer's top-left corner; any
// other code leaves it.
void PosRectInRect(const ZVLRect* outer, ZVLRect* r, long code);
