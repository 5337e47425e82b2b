#pragma once
// The three simplest item kinds: push buttons (type BUTTON, 0), check
// boxes (CHECK, 1) and radio buttons (RADIO, 2). They add no data: the
// check state is the item's FLAG_CHECKED and a radio group is the item's
// family (its sub-type). What they add is their face and, for check and
// radio boxes, what a click does.
//
// Faces are drawn onto the active offport within the draw clip: on layer 0,
// or on layer 1 with STYLE_FLOATING. Check and radio boxes draw a sunken
// box (16 × 16 and 15 × 15) at the left of their rectangle, the mark in
// colour type 13, and their text 20 (19) pixels right of the box's left
// edge.
//
// The template readers and the manager's CreateItem make these kinds for
// types 0-2 (Make). Game thread only.

#include <cstdint>

#include "zvdialogitem.h"

class ZVDialogStream;
class ibstream;
class ZVStrTbl;

class ZVDialogButtonItem : public ZVDialogItem {
 public:
  ZVDialogButtonItem();
  ZVDialogButtonItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogButtonItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogButtonItem() override = default;

  // The item maker of type BUTTON: reads a record when given a stream.
  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  void _DrawItem(int32_t layer) override;
  ZVDialogItem* Copy() override;
  using ZVDialogItem::Copy;
};

class ZVDialogCheckItem : public ZVDialogItem {
 public:
  ZVDialogCheckItem();
  ZVDialogCheckItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogCheckItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogCheckItem() override = default;

  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  void _DrawItem(int32_t layer) override;
  // Toggles the check through DLGMSG_SET_CHECK; FLAG_LEAVE as 0 or 1. A
  // disabled or hidden box answers 0 and stays as it was.
  int32_t ClickOn(int32_t buttons) override;
  ZVDialogItem* Copy() override;
  using ZVDialogItem::Copy;
};

class ZVDialogRadioItem : public ZVDialogItem {
 public:
  ZVDialogRadioItem();
  ZVDialogRadioItem(ZVDialogStream& stream, ZVStrTbl* table);
  // Reads one text block (zvdialogtext.h) after its type keyword.
  ZVDialogRadioItem(ibstream& stream, ZVStrTbl* table);
  ~ZVDialogRadioItem() override = default;

  static ZVDialogItem* Make(ZVDialogStream* stream, ZVStrTbl* table);

  // Checks this button whatever the value: the checked members of its
  // family in its dialog are unchecked first. Without a dialog only its
  // own flag is set.
  void _SetCheck(int32_t value) override;
  void _DrawItem(int32_t layer) override;
  int32_t ClickOn(int32_t buttons) override;
  ZVDialogItem* Copy() override;
  using ZVDialogItem::Copy;
};
