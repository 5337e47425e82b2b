#pragma once
// The ".dlg" form: a dialog in the keyword text form (zvdialogtext.h)
// compiled into a binary "SMNU" template and, when it has texts, the "STRT"
// of the same id holding them.
//
// No writer of binary templates exists, so the kit encodes the words
// itself: it reads the source the way ZVDialog::UnserializeFromText does,
// with the same tokenizer and argument parsers, and writes each part it
// reads as the binary part that has the same effect. TEXT and HELPTEXT
// become string numbers in order of first use (equal texts share one).
// Where the text reader would fail a block, end the item list early, or
// stop, the source is refused at that line instead; so is what a binary
// template cannot hold: a dialog RECT at (-1, -1), which it reads as
// centred, and a combo box's list entries. Items whose ID is
// still -1 at the block's end (a name alone) get their index, as the text
// reader numbers them; ID names have no binary form and are dropped.
//
// The template is then checked: the dialog it makes, written back as text,
// must equal what the text reader makes of the source (ID names aside), so
// a source whose readers disagree (a dialog ART_ID, which only the text
// reader takes as the default image) is refused at its block. Read back
// from the written library, the dialog is also drawn into a memory screen
// (KitDlgCheckDrawing), with the kit's dialog palette and font as the
// manager's defaults. No screen is needed; the dialogs, and the dialog and
// tooltip managers it had to make, are deleted again.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"

class ZVDialog;

struct KitDlgTemplate {
  std::vector<int32_t> words;      // the "SMNU" word stream
  std::vector<std::string> texts;  // string number = index
  std::vector<int32_t> blockLines;  // source line of the dialog block, then of each item block
  std::vector<int32_t> itemIDs;     // each item's ID as the game finds it, kNoItemID for none
  static constexpr int32_t kNoItemID = INT32_MIN;
};

// Encodes the source; false with the diagnostic at the source's line.
bool KitDlgEncode(const std::string& path, const std::string& text, KitDlgTemplate& out, KitDiag& diag);

// The resource bytes: little-endian words; the binary string table (no
// IDs).
std::string KitDlgSmnuBytes(const std::vector<int32_t>& words);
std::string KitDlgStrtBytes(const std::vector<std::string>& texts);

// The text form of a dialog as SerializeToText writes it, after clearing
// the items' ID names (a binary template has none).
std::string KitDlgText(ZVDialog& dialog);
// The dialog the text reader makes of the source (null when it refuses the
// dialog block), and the one a binary template makes with the string table
// in its binary form (none for null; null when the template is faulty):
// both as the manager builds them, not on its stack. The caller deletes
// them.
ZVDialog* KitDlgFromText(const std::string& text);
ZVDialog* KitDlgFromTemplate(const std::string& smnu, const std::string* strt);

// The 16-bit display format, the blitter's tables and the glyph buffer
// (whose set-up registers the font reader, so it must come before the
// fonts load) while dialogs are made and drawn; what was set up here goes
// again.
class KitDlgDrawing {
 public:
  KitDlgDrawing();
  ~KitDlgDrawing();
  KitDlgDrawing(const KitDlgDrawing&) = delete;
  KitDlgDrawing& operator=(const KitDlgDrawing&) = delete;

 private:
  int32_t mFormat, mDepth;
  bool mBlitter, mFonts;
};

// Under a KitDlgDrawing, draws the dialog (placed and initialised, as the manager makes it) into
// a 16-bit memory screen and looks for what a player must see: with the
// plain background its face colour inside the edge and an edge that
// differs from it, and for each visible item with a text pixels of its text
// colour in its rectangle. False with the fault otherwise (a dialog without
// palette or font comes out as a black box with no text).
bool KitDlgCheckDrawing(ZVDialog& dialog, std::string& fault);

extern const KitForm kKitFormDlg;
