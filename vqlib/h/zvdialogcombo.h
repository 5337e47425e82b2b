#pragma once
// Combo boxes (type COMBOBOX, 11): an edit field showing the chosen row, a
// drop-down button and a drop-down list with its own scroll bar, kept as
// child items with fixed identifiers (part code = identifier - 0x10000000).
// The combo box forwards its settings to them, opens the list below the
// field on a press of the button and copies the chosen row's text into the
// field. The drop-down is open exactly while the list is visible.
// Game thread only.

#include <cstdint>

#include "zvdialogitem.h"

class ZVDialogStream;
class ibstream;
class ZVStrTbl;

class ZVDialogComboboxItem : public ZVDialogItem {
 public:
  enum : int32_t { kEditPart = 7, kButtonPart = 8, kListPart = 9, kBarPart = 10 };
  static constexpr int32_t kChildBase = 0x10000000;

  ZVDialogComboboxItem();
  // Reads a record after the children exist, so its settings reach them.
  ZVDialogComboboxItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogComboboxItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogComboboxItem() override = default;

  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  // The child of a part code (7-10); null when missing.
  ZVDialogItem* Child(int32_t part) const { return GetChildItem(kChildBase + part); }

  int32_t _SubItemSelect(int32_t message, int32_t p1, uintptr_t p2) override;
  int32_t SubItemInsert(int32_t index, uintptr_t value) override;
  int32_t SubItemRemove(int32_t index) override;
  int32_t _SetSubItemValue(int32_t index, int32_t kind, uintptr_t value) override;
  int32_t _GetSubItemValue(int32_t index, int32_t kind, uintptr_t out) override;
  int32_t FindSubItemByPos(int32_t x, int32_t y, int32_t* dx, int32_t* dy) override;
  void HighlightSubItem(int32_t index) override;
  int32_t GetPartCode(int32_t x, int32_t y) override;
  int32_t GetPartRect(int32_t part, ZVLRect* rect) override;
  int32_t GetPartLayer(int32_t part) override;
  int32_t _GetSubItemNextSelected(int32_t from) override;
  int32_t _GetSubItemState(int32_t index) override;
  int32_t _GetSubItemCount() override;
  void _ForceActivate(bool on) override;
  int32_t _SetRect(const ZVLRect* rect) override;
  void _Highlight(int32_t part, int32_t on) override;
  void _SetText(const char* text) override;
  void _SetText(const ZVString* text) override;
  int32_t _UpdateLinks(int32_t) override { return 0; }
  void _DrawItem(int32_t layer) override;
  void _SetImageID(uint32_t id, int32_t type) override;
  void _SetImagePart(int32_t part) override;
  void _SetUserMessageProc(ZVDialogItemMessageProc proc) override;
  int32_t _SetFontID(uint32_t id) override;
  void DoTrackingSound() override {}
  void SendHitMessage(ZVDialogPressInfo* info) override;
  void SendReleaseMessage(int32_t x, int32_t y, int32_t part, int32_t a, int32_t b, int32_t buttons) override;
  int32_t KeyHandler(int32_t key) override;
  void SetFlags(uint32_t bits) override;
  void ClearFlags(uint32_t bits) override;
  void ClearFlags() override;
  void SetInset(int32_t inset) override;
  void TranslateStyleChange(uint32_t bits) override;
  void ClearStyleFlags() override;
  ZVDialogItem* Copy() override;
  using ZVDialogItem::Copy;
  virtual void Copy(ZVDialogComboboxItem& source);
  virtual void _TrackComboList() {}

 private:
  void _AttachChildItems();
  void _InitChildItemSizes();
  int32_t SideWidth(ZVDialogImage& image, int32_t part);
  bool ListOpen() const;
  void CloseList();
  void OpenList();
  template <class F>
  void ForEachChild(F f) const;
};
