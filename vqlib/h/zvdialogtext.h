#pragma once
// The keyword text form of dialog templates: the same content as a binary
// "SMNU" template, written as lines a person can read and edit. A dialog
// block ("DIALOG", part lines, "END") comes first, then one block per item
// (its type keyword, part lines, "END"); every part line is a tab, the
// part keyword, a space and the operands; every line ends in CR LF.
// Keywords match without regard to case; "#" starts a comment.
//
// This header holds the keyword tables shared by the readers and writers,
// the dialog tokenizer with its argument parsers and the small writer
// helpers. The readers and writers themselves are members of ZVDialog,
// ZVDialogItem and the reference classes (SerializeToText,
// UnserializeFromText). The game reads binary templates; this form serves
// tools and tests. Game thread only; the tables and character sets are
// constant after static initialisation.

#include <cstdint>

#include "zvstring.h"
#include "zvtoken.h"

class ibstream;
class obstream;
struct ZVDialogAnimation;
struct ZVLRect;

// Token character sets.
extern const ZVString& DLG_TOKEN_SEPARATORS;            // space , tab CR LF
extern const ZVString& DLG_TOKEN_SEPARATORS_AND_PLUS;   // and "+"
extern const ZVString& DLG_TOKEN_SEPARATORS_AND_EQUAL;  // and "="
extern const ZVString& DLG_TOKEN_EOL_COMMENT;           // "#"
extern const ZVString& DLG_TOKEN_SPACE_AND_TAB;

// Keyword tables (keyword, value), each ended by a null keyword. Reading
// takes the first row whose keyword matches, writing the first row that
// holds the value.
extern const ZVTokenTranslateEntry ZVD_FlagsTable[];
extern const ZVTokenTranslateEntry ZVD_DialogFlagsTable[];
extern const ZVTokenTranslateEntry ZVD_OptionsTable[];
extern const ZVTokenTranslateEntry ZVD_StylesTable[];
extern const ZVTokenTranslateEntry ZVD_FrameStylesTable[];
extern const ZVTokenTranslateEntry ZVD_AnimateTable[];
extern const ZVTokenTranslateEntry ZVD_PositionTable[];
extern const ZVTokenTranslateEntry ZVD_TypesTable[];
extern const ZVTokenTranslateEntry ZVD_ItemPartTable[];
extern const ZVTokenTranslateEntry ZVD_CommonDefinesTable[];
extern const ZVTokenTranslateEntry ZVD_GLColorTable[];
extern const ZVTokenTranslateEntry ZVD_ButtonMaskTable[];
extern const ZVTokenTranslateEntry ZVD_KeyListTable[];
extern const ZVTokenTranslateEntry ZVD_KeyModTable[];
extern const ZVTokenTranslateEntry ZVD_HotkeyHighlightTable[];

// The dialog tokenizer: 8-bit characters from the caller's stream, which
// it leaves just after what it consumed, so several tokenizers can take
// turns on one stream. Each parser answers 1 on success and 0 on failure
// (also when no token is left) and stores its value through the out
// argument.
class ZVDLGToken : public ZVToken {
 public:
  explicit ZVDLGToken(ibstream& stream);
  ~ZVDLGToken() override;

  // One token: separators, comments and line ends are skipped first.
  virtual bool ReadDefault();
  // One token on the current line; empty at its end.
  bool ReadOnLine(const ZVString* seps);
  // The current token through a table; false when it holds no row.
  bool Translate(const ZVTokenTranslateEntry* table, int32_t* value) const;
  // Whether the current token is a number: a digit, or a sign and a digit.
  bool IsNumber() const;
  // Its leading decimal value (saturated).
  int32_t NumberValue() const;

  // A flag keyword; an unknown keyword gives 0 and succeeds.
  int32_t ParseFLAGArgs(int32_t* value);
  // x, y, width and height as left, top, right and bottom.
  int32_t ParseRECTArgs(ZVLRect* rect);
  // A style keyword, else a frame style keyword.
  int32_t ParseHEADERSTYLEArgs(int32_t* value);
  int32_t ParseITEMSTYLEArgs(int32_t* value);
  // A mode keyword sets the mode; an unknown keyword changes nothing.
  int32_t ParseANIMATEArgs(ZVDialogAnimation* animation);
  int32_t ParseOPTIONSArg(int32_t* value);
  int32_t ParseBUTTONMASKArg(int32_t* value);
  int32_t ParsePOSArg(int32_t* value);
  int32_t ParseINTArg(int32_t* value);
  // A number, or up to four characters (first in the lowest byte, spaces
  // for missing ones), bare or in single quotes.
  int32_t ParseZVIDArg(uint32_t* value);
  // A new string the caller owns; an empty quoted text ("") is an empty
  // string.
  int32_t ParseTEXTArg(ZVString** text);
  // The key on the rest of the current line: "+" or "," itself, a number,
  // a key name, or the first character upper-cased.
  int32_t ParseHOTKEYArg(int32_t* key);
  // One modifier on the current line: a number or a modifier name.
  int32_t ParseHOTKEYMODArg(int32_t* modifiers);
  // A number, or a name optionally followed by "=" and a number on its
  // line. A name alone stands for its common define (IDC_OK ...), else -1.
  int32_t ParseIDArgs(ZVString** name, int32_t* id, bool* isExplicit);
  // The next colour on the current line: 0 when the line has ended, a
  // number, a colour name, or COLOR_DEFAULT for any other word.
  int32_t ParseCOLORLISTArg(int32_t* value);

 private:
  ibstream& mStream;
};

// ---- writer helpers (each answers the stream's error code)

// "x, y, w, h" and a line end.
int32_t DumpDimRect(obstream& out, int32_t x, int32_t y, int32_t w, int32_t h);
// Tab, the keyword of the part code and a space.
int32_t ZVDialogText_WritePart(obstream& out, int32_t partCode);
// An identifier operand that ParseZVIDArg reads back as itself: a number
// up to 0xFFFFFF, its characters when they survive the tokenizer, in
// single quotes when the first is a digit, else the signed number (-1 as
// "-1").
int32_t ZVDialogText_WriteID(obstream& out, uint32_t id);
// Tab, the part keyword, a space, the operand and a line end.
int32_t ZVDialogText_WriteIDLine(obstream& out, int32_t partCode, uint32_t id);
int32_t ZVDialogText_WriteValueLine(obstream& out, int32_t partCode, int32_t value);
// The keyword of value in the table on its own part line; nothing (and 0)
// when the table has no row for it.
int32_t ZVDialogText_WriteKeywordLine(obstream& out, int32_t partCode, const ZVTokenTranslateEntry* table,
                                      int32_t value);
