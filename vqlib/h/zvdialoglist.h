#pragma once
// List boxes (type LIST, 6): an ordered list of rows, each with an
// optional icon, a text block and a help text. Rows are selected singly or
// in ranges; a click selects the row under the mouse (style bit 0x20 adds
// it instead), the arrow and page keys move the selection, a letter jumps
// to the next row starting with it, and a linked scroll bar follows the
// view. The view index (first visible row), the row height and width
// overrides, the icon column and the text options live in base-item
// fields. Game thread only.

#include <cstdint>
#include <memory>

#include "gltextbox.h"
#include "rw/tvordvec.h"
#include "zvdialogitem.h"

class ZVDialogStream;
class ibstream;
class obstream;
class ZVStrTbl;

// One row. The list owns its rows; a copied row owns copies of everything.
class ZVDialogListSubItem {
 public:
  enum : uint32_t { kSelected = 0x1, kDisabledBits = 0xC };

  explicit ZVDialogListSubItem(const char* text = nullptr);
  ZVDialogListSubItem(const ZVDialogListSubItem& other) { Copy(other); }
  ZVDialogListSubItem& operator=(const ZVDialogListSubItem& other) {
    Copy(other);
    return *this;
  }
  ~ZVDialogListSubItem() = default;

  void Copy(const ZVDialogListSubItem& other);
  // The text block's string, or null.
  const ZVString* GetText() const { return text ? text->GetText() : nullptr; }
  void SetText(const char* s);
  void SetText(const ZVString* s);
  void AppendText(const char* s);
  void AppendText(const ZVString* s);
  // Null deletes the help text.
  void SetHelpText(const char* s);
  void SetHelpText(const ZVString* s);

  uint32_t userValue = 0;
  uint32_t state = 0;
  std::unique_ptr<GLTextBox> text;
  std::unique_ptr<ZVString> helpText;
  ZVDialogImage icon;
};

class ZVDialogListboxItem : public ZVDialogItem {
 public:
  ZVDialogListboxItem();
  ZVDialogListboxItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogListboxItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogListboxItem() override;

  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  // ---- rows
  // Index < 0 or past the end appends; answers the new row's index.
  int32_t InsertListSubItem(int32_t index, const char* text);
  // 1, also when there is no such row.
  int32_t RemoveListSubItem(int32_t index);
  ZVDialogListSubItem* FindSubItemByIndex(int32_t index);
  int32_t GetSubItemIndex(const ZVDialogListSubItem* row) const;
  int32_t SetListEntryValue(int32_t index, int32_t kind, uintptr_t value);
  int32_t GetListEntryValue(int32_t index, int32_t kind, uintptr_t out);

  // ---- selection
  // Modes: 0 select, 1 unselect, 2 toggle first..last; 3 unselect all,
  // 4 select all; 5 select first..last and unselect the rest. 1.
  virtual int32_t Select(int32_t first, int32_t last, int32_t mode);

  int32_t _SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) override;
  int32_t HasSubParts() const override { return 1; }
  int32_t SubItemInsert(int32_t index, uintptr_t text) override;
  int32_t SubItemRemove(int32_t index) override;
  int32_t _SetSubItemValue(int32_t index, int32_t kind, uintptr_t value) override;
  int32_t _GetSubItemValue(int32_t index, int32_t kind, uintptr_t out) override;
  int32_t FindSubItemByPos(int32_t x, int32_t y, int32_t* dx, int32_t* dy) override;
  int32_t _GetSubItemNextSelected(int32_t start) override;
  int32_t _GetSubItemRect(int32_t index, ZVLRect* rect) override;
  int32_t _GetSubItemState(int32_t index) override;
  int32_t _GetSubItemHeight() override;
  int32_t _GetSubItemWidth() override;
  int32_t _GetSubItemColumnCount() override { return 1; }
  int32_t _GetSubItemCount() override { return static_cast<int32_t>(mRows.entries()); }
  int32_t _AppendSubItemText(int32_t index, const char* text) override;
  int32_t _AppendSubItemText(int32_t index, const ZVString* text) override;
  int32_t _GetViewSize(int32_t horizontal) override;
  int32_t _ViewSubItem(int32_t mode, int32_t n) override;
  int32_t SetViewIndex(int32_t index) override;
  int32_t _DrawSubItem(int32_t index, ZVLRect* cell) override;
  int32_t _DrawSubItemBackground(int32_t index, ZVLRect* cell) override;
  int32_t _UpdateLinks(int32_t init) override;
  void _DrawItem(int32_t layer) override;
  int32_t KeyHandler(int32_t key) override;
  int32_t UnserializePart(ZVDialogStream& stream, ZVStrTbl* table) override;
  // The rows: text, help text and icon of each between ENTRY_START and
  // ENTRY_END.
  int32_t SerializeItemSpecificToText(obstream& out) override;
  ZVDialogItem* Copy() override;
  void Copy(ZVDialogItem& source) override;

 private:
  void Clear();
  int32_t ReadEntry(ZVDialogStream& stream, ZVStrTbl* table);

  RWTValDlist<ZVDialogListSubItem*> mRows;
};
