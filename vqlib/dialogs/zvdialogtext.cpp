// The keyword text form of dialogs: the keyword tables, the dialog
// tokenizer with its argument parsers, and the readers of the dialog
// block, the item blocks, list entries and hot keys.

#include "zvdialogtext.h"

#include <memory>

#include "bstream.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogbutton.h"
#include "zvdialogcolor.h"
#include "zvdialogcombo.h"
#include "zvdialogdefs.h"
#include "zvdialogedit.h"
#include "zvdialoghotkey.h"
#include "zvdialogimage.h"
#include "zvdialoginfo.h"
#include "zvdialogitem.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zverror.h"
#include "zvttipmanager.h"

// ---- character sets and tables

namespace {

// Built on first use, so a reader running during another file's static
// initialisation still finds them.
const ZVString& TokenSet(int which) {
  // The order has to match the enum below, whose values index this array.
  static const ZVString sets[] = {ZVString(" ,\t\r\n"), ZVString(" ,\t+\r\n"), ZVString(" ,\t=\r\n"), ZVString("#"),
                                  ZVString(" \t")};
  return sets[which];
}
enum { kSeps, kSepsPlus, kSepsEqual, kComment, kSpaceTab };

}  // namespace

// These references are bound during this file's own initialisation, which may come too late for an
// early reader, so the functions below call TokenSet directly.
const ZVString& DLG_TOKEN_SEPARATORS = TokenSet(kSeps);
const ZVString& DLG_TOKEN_SEPARATORS_AND_PLUS = TokenSet(kSepsPlus);
const ZVString& DLG_TOKEN_SEPARATORS_AND_EQUAL = TokenSet(kSepsEqual);
const ZVString& DLG_TOKEN_EOL_COMMENT = TokenSet(kComment);
const ZVString& DLG_TOKEN_SPACE_AND_TAB = TokenSet(kSpaceTab);

// A value above 0x7FFFFFFF does not fit int32_t, and a braced initialiser rejects the narrowing
// unless it is cast.
#define V(x) static_cast<int32_t>(x)

// ParseFLAGArgs uses this table for items and for the dialog header, so values repeat: 0x4 is both
// FLAG_DISABLED and FLAG_DEFAULT_TOOLTIPS, 0x20 both FLAG_POPUP_OVER_ITEM and FLAG_BUFFER_SOUND.
// FLAG_SIZE_TO_IMAGE joins the height and width flags, 0x4000000 | 0x8000000. The null entry ends
// the table.
const ZVTokenTranslateEntry ZVD_FlagsTable[] = {
    {"FLAG_CHECKED", 0x1}, {"FLAG_LEAVE", 0x2}, {"FLAG_DISABLED", 0x4}, {"FLAG_IMMEDIATE", 0x8},
    {"FLAG_HIGHLIGHTED", 0x10}, {"FLAG_POPUP_OVER_ITEM", 0x20}, {"FLAG_SAVE_BACKGROUND", 0x40},
    {"FLAG_UNSELECTABLE", 0x80}, {"FLAG_ANIMATED", 0x100}, {"FLAG_HAS_TOOLTIP", 0x400},
    {"FLAG_TOOLTIP_ABOVE", 0x800}, {"FLAG_TOOLTIP_BELOW", 0x1000}, {"FLAG_TAB_STOP", 0x1000000},
    {"FLAG_ACTIVE", 0x800000}, {"FLAG_DEFAULT", 0x10000000}, {"FLAG_IGNORE_KEYS", 0x2000000},
    {"FLAG_IGNORE_TEXTRECT_WHEN_DISABLED", 0x20000000}, {"FLAG_SIZE_TO_IMAGE", 0xC000000},
    {"FLAG_SIZE_TO_HEIGHT_TO_IMAGE", 0x4000000}, {"FLAG_SIZE_TO_WIDTH_TO_IMAGE", 0x8000000},
    {"FLAG_ACCEPT_REPEATING_BUTTONS", 0x40000000}, {"FLAG_DEFAULT_TOOLTIPS", 0x4}, {"FLAG_BUFFER_SOUND", 0x20},
    {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_DialogFlagsTable[] = {
    {"FLAG_DEFAULT_TOOLTIPS", 0x4}, {"FLAG_BUFFER_SOUND", 0x20}, {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_OptionsTable[] = {
    {"TEXTBOX_H_CENTERED", 0x1}, {"TEXTBOX_V_CENTERED", 0x8}, {"TEXTBOX_CENTERED", 0x1},
    {"TEXTBOX_RIGHT_JUSTIFY", 0x20}, {"TEXTBOX_BACKFILL", 0x2}, {"TEXTBOX_SHADOW_TEXT", 0x4}, {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_StylesTable[] = {
    {"STYLE_POPUP_PDM", 0x1}, {"STYLE_IMAG_BUTTON", 0x2}, {"STYLE_PICT_BUTTON", 0x4}, {"STYLE_USER_DRAWN", 0x8},
    {"STYLE_TRANSPARENT", 0x10}, {"STYLE_HORIZONTAL", 0x40}, {"STYLE_EDITABLE", 0x80},
    {"STYLE_NO_ARROWS", V(0x80000000u)}, {"STYLE_NO_THUMB", 0x40000000}, {"STYLE_THERMOMETER", 0x20000000},
    {"STYLE_TILED", 0x40000}, {"STYLE_BEVELED", 0x10000}, {"STYLE_SHADOWED", 0x20000}, {"STYLE_SUNKEN", 0x80000},
    {"STYLE_NO_BACKGROUND", 0x100000}, {"STYLE_FLOATING", 0x200000}, {nullptr, 0}};

// The header reader tells a frame style from style bits by value alone, so these have to stay
// within 0 to 3.
const ZVTokenTranslateEntry ZVD_FrameStylesTable[] = {
    {"FRAME_PLAIN", 0}, {"FRAME_NONE", 1}, {"FRAME_IMAG", 2}, {"FRAME_PICT", 3}, {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_AnimateTable[] = {
    {"LOOP_FORWARD", 2}, {"LOOP_BACKWARD", 3}, {"TO_END", 4}, {"TO_START", 5},
    {"NONE", 1}, {"DEFAULT", 0}, {nullptr, 0}};

// 1 to 8 run clockwise from the top left corner; 9 is the middle.
const ZVTokenTranslateEntry ZVD_PositionTable[] = {
    {"DEFAULT", 0}, {"TOP_LEFT", 1}, {"TOP_CENTER", 2}, {"TOP_RIGHT", 3}, {"CENTER_RIGHT", 4},
    {"BOTTOM_RIGHT", 5}, {"BOTTOM_CENTER", 6}, {"BOTTOM_LEFT", 7}, {"CENTER_LEFT", 8}, {"CENTER", 9},
    {nullptr, 0}};

// 0 to 12 are item kinds, the same numbers that index the maker table of the binary form. DIALOG
// lies outside that run: it opens the dialog block and cannot be built as an item.
const ZVTokenTranslateEntry ZVD_TypesTable[] = {
    {"BUTTON", 0}, {"CHECK", 1}, {"RADIO", 2}, {"PIC", 3}, {"POPUP", 4}, {"TEXTBOX", 5}, {"LIST", 6},
    {"LEVEL", 7}, {"FRAME", 8}, {"SCROLLBAR", 9}, {"HOTKEY", 10}, {"COMBOBOX", 11}, {"DIALOG", 1000},
    {"INFOBOX", 12}, {nullptr, 0}};

// Keywords translate to the opcodes of the binary form. FAMILY is a second name for SUBTYPE. The
// KEY_ languages count from 256, so KEY_GERMAN is language 258 - 256 = 2. A word missing here
// makes the reader of a block give up.
const ZVTokenTranslateEntry ZVD_ItemPartTable[] = {
    {"PTEXT", 1}, {"RECT", 2}, {"FLAG", 3}, {"SUBTYPE", 4}, {"FAMILY", 4}, {"KEY", 5}, {"ID", 6}, {"TEXT", 7},
    {"STYLE", 10}, {"PALETTE", 11}, {"ART_ID", 12}, {"PART", 13}, {"DELAY", 14}, {"ANIMATE", 15}, {"FONT", 18},
    {"OPTION", 20}, {"FORE_COLOR", 21}, {"BACK_COLOR", 22}, {"ENTRY_START", 23}, {"ENTRY_END", 24},
    {"SUB_PART_1", 25}, {"SUB_PART_2", 26}, {"SUB_WIDTH", 27}, {"SUB_HEIGHT", 28}, {"ICON_WIDTH", 29},
    {"ICON_HEIGHT", 30}, {"VALUE", 19}, {"RANGE_LOW", 31}, {"RANGE_HIGH", 32}, {"HELPTEXT", 33},
    {"IFORE_COLOR", 34}, {"IBACK_COLOR", 35}, {"FFORE_COLOR", 36}, {"FBACK_COLOR", 37},
    {"FFORE_HIGHLIGHT_COLOR", 49}, {"FBACK_HIGHLIGHT_COLOR", 50}, {"FFORE_SELECTION_COLOR", 51},
    {"FBACK_SELECTION_COLOR", 52}, {"BUTTONMASK", 38}, {"SND_HIGHLIGHT", 39}, {"SND_UNHIGHLIGHT", 40},
    {"SND_PART_HIGHLIGHT", 46}, {"SND_PART_UNHIGHLIGHT", 47}, {"TEXTRECT", 42}, {"ART_POS", 43}, {"INSET", 44},
    {"TABSTOP", 45}, {"HOTKEY_HIGHLIGHT", 48}, {"KEY_USA", 256}, {"KEY_FRENCH", 257}, {"KEY_GERMAN", 258},
    {"KEY_SPANISH", 259}, {"KEY_ITALIAN", 260}, {"KEY_UK", 261}, {"KEY_KANJI", 262}, {"KEY_KOREAN", 263},
    {"KEY_CHINESE1", 264}, {"KEY_CHINESE2", 265}, {"KEY_POLISH", 266}, {"KEY_RUSSIAN", 267},
    {"KEY_PORTUGUESE", 268}, {"PZVSTRTEXT", 53}, {"END", -1}, {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_CommonDefinesTable[] = {
    {"IDC_OK", 9000}, {"IDC_CANCEL", 9001}, {"IDC_NEXT", 9002}, {"IDC_PREVIOUS", 9003},
    {"IDC_YES", 9004}, {"IDC_NO", 9005}, {nullptr, 0}};

// The RGB names carry bit 31 above a 24-bit colour. COLOR_DEFAULT_BLACK is COLOR_DEFAULT and
// RGB_BLACK together: 0x40000000 | 0x80000000.
const ZVTokenTranslateEntry ZVD_GLColorTable[] = {
    {"RGB_BLACK", V(0x80000000u)}, {"RGB_WHITE", V(0x80FFFFFFu)}, {"RGB_LIGHT_GRAY", V(0x805F5F5Fu)},
    {"RGB_GRAY", V(0x803F3F3Fu)}, {"RGB_DARK_GRAY", V(0x801F1F1Fu)}, {"COLOR_INVALID", 0x20000000},
    {"COLOR_DEFAULT", 0x40000000}, {"COLOR_DEFAULT_BLACK", V(0xC0000000u)}, {nullptr, 0}};

// The two-button names are the union of the single ones: 9 | 10 = 11.
const ZVTokenTranslateEntry ZVD_ButtonMaskTable[] = {
    {"NONE", 0}, {"LEFT", 9}, {"L", 9}, {"RIGHT", 10}, {"R", 10}, {"LEFT_RIGHT", 11}, {"LR", 11},
    {"RIGHT_LEFT", 11}, {"RL", 11}, {nullptr, 0}};

// Some names share a code: PAGEUP and UPRIGHT are both 0xE001, END and DOWNLEFT both 0xE005. END
// here is a key and has nothing to do with the END that closes a block, which is looked up in
// ZVD_ItemPartTable.
const ZVTokenTranslateEntry ZVD_KeyListTable[] = {
    {"RETURN", 13}, {"ENTER", 13}, {"ESC", 27}, {"TAB", 9}, {"BACKSPACE", 8}, {"BACKSP", 8},
    {"F1", 0xE010}, {"F2", 0xE011}, {"F3", 0xE012}, {"F4", 0xE013}, {"F5", 0xE014}, {"F6", 0xE015},
    {"F7", 0xE016}, {"F8", 0xE017}, {"F9", 0xE018}, {"F10", 0xE019}, {"F11", 0xE01A}, {"F12", 0xE01B},
    {"CENTER", 0xE000}, {"UP", 0xE008}, {"UPRIGHT", 0xE001}, {"RIGHT", 0xE002}, {"DOWNRIGHT", 0xE003},
    {"DOWN", 0xE004}, {"DOWNLEFT", 0xE005}, {"LEFT", 0xE006}, {"UPLEFT", 0xE007}, {"PAGEDOWN", 0xE003},
    {"PAGEUP", 0xE001}, {"END", 0xE005}, {"HOME", 0xE007}, {"INSERT", 0xE009}, {"DELETE", 0xE00A},
    {nullptr, 0}};

// ZVDialogHotKey::UnserializeFromText shifts these up by 16 bits, so CTRL ends up as 0x80000 in
// the finished hot key.
const ZVTokenTranslateEntry ZVD_KeyModTable[] = {
    {"SHIFT", 0x4}, {"CONTROL", 0x8}, {"CTL", 0x8}, {"CNTRL", 0x8}, {"CTRL", 0x8}, {"ALT", 0x4000},
    {"MLEFT", 0x1}, {"MRIGHT", 0x2}, {"MCENTER", 0x10}, {nullptr, 0}};

const ZVTokenTranslateEntry ZVD_HotkeyHighlightTable[] = {
    {"DEFAULT", 0}, {"OFF", 1}, {"MATCH_TEXT", 2}, {"APPEND_TEXT", 4}, {"MATCH_OR_APPEND_TEXT", 6}, {nullptr, 0}};

#undef V

// ---- the tokenizer

ZVDLGToken::ZVDLGToken(ibstream& stream) : ZVToken(&stream, 512, ZVCHAR_8BIT), mStream(stream) {}

ZVDLGToken::~ZVDLGToken() = default;

// Reads the next word wherever it stands, across line ends and comments. False means that no word
// was found.
bool ZVDLGToken::ReadDefault() {
  Read(&TokenSet(kSeps), &TokenSet(kComment));
  return GetStr().length() > 0;
}

// False means that the current line has no word left, which is how lists of open length (colours,
// modifiers) find their end while the next line's keyword stays unread.
bool ZVDLGToken::ReadOnLine(const ZVString* seps) {
  // The plain tokenizer lets a comment swallow the line end, and with it
  // the next line's keyword: pass blanks and a comment up to the line end
  // here, so the read below stops there.
  if (!IsEOL()) {
    for (;;) {
      const ZVChar c = Peek();
      // Tested ahead of the separators, since the line end characters are in the sets too and
      // would be passed like blanks.
      if (c == 0 || c == '\r' || c == '\n') break;
      if (c == '#') {
        ZVChar skipped;
        while (Peek() != 0 && Peek() != '\r' && Peek() != '\n') ReadLetter(skipped, false);
        break;
      }
      // The first character of a real word is left for the Read below.
      if (seps->first(c) < 0) break;
      ZVChar skipped;
      ReadLetter(skipped, false);
    }
  }
  Read(seps, &TokenSet(kComment), true);
  return GetStr().length() > 0;
}

bool ZVDLGToken::Translate(const ZVTokenTranslateEntry* table, int32_t* value) const {
  return ZVTokenTranslateList(table).TranslateToken(*this, value);
}

// A leading digit, or a sign with a digit after it, is enough: -1 and 0x10 count, a lone minus
// does not. A name that begins with a digit counts as well, which is why ParseZVIDArg accepts
// quotes.
bool ZVDLGToken::IsNumber() const {
  const ZVString& s = GetStr();
  auto digit = [&s](int32_t i) { return i < s.length() && s.charAt(i) >= '0' && s.charAt(i) <= '9'; };
  if (digit(0)) return true;
  return s.length() > 0 && (s.charAt(0) == '-' || s.charAt(0) == '+') && digit(1);
}

// With no table the value can come just from the number itself, so callers test IsNumber() first.
int32_t ZVDLGToken::NumberValue() const {
  int32_t v = 0;
  ZVTokenTranslateList(nullptr).TranslateTokenOrValue(*this, &v);
  return v;
}

// An unknown flag word is taken as 0 and reading goes on, whereas the parsers for STYLE, OPTION,
// BUTTONMASK and ART_POS fail on a word they do not know.
int32_t ZVDLGToken::ParseFLAGArgs(int32_t* value) {
  if (!ReadDefault()) return 0;
  if (!Translate(ZVD_FlagsTable, value)) *value = 0;
  return 1;
}

// Reads x, y, width and height. The two lengths sit in right and bottom until the caller turns
// them into edges with ZVDialogEdge. The rectangle is written once all four numbers have been
// read.
int32_t ZVDLGToken::ParseRECTArgs(ZVLRect* rect) {
  int32_t v[4];
  for (int32_t& x : v)
    if (!ParseINTArg(&x)) return 0;
  *rect = ZVLRect{v[0], v[1], v[2], v[3]};
  return 1;
}

// The header takes style bits and frame styles under one keyword. No name stands in both tables,
// so the order of the lookups does not matter; the caller separates the two by value.
int32_t ZVDLGToken::ParseHEADERSTYLEArgs(int32_t* value) {
  if (!ReadDefault()) return 0;
  return (Translate(ZVD_StylesTable, value) || Translate(ZVD_FrameStylesTable, value)) ? 1 : 0;
}

int32_t ZVDLGToken::ParseITEMSTYLEArgs(int32_t* value) {
  return ReadDefault() && Translate(ZVD_StylesTable, value) ? 1 : 0;
}

int32_t ZVDLGToken::ParseANIMATEArgs(ZVDialogAnimation* animation) {
  if (!ReadDefault()) return 0;
  int32_t mode = 0;
  // An unknown word is consumed and leaves the animation as it was, but still counts as read, so
  // the item block goes on.
  if (!Translate(ZVD_AnimateTable, &mode)) return 1;
  animation->mode = mode;
  // As the binary reader does: any mode but DEFAULT stops following the
  // image's own animation, or the mode read would never apply (and the
  // writer, which skips following animations, would lose it).
  if (mode == ANIMATE_DEFAULT)
    animation->flags |= ZVDialogAnimation::kFollowImage;
  else
    animation->flags &= ~static_cast<uint32_t>(ZVDialogAnimation::kFollowImage);
  return 1;
}

int32_t ZVDLGToken::ParseOPTIONSArg(int32_t* value) {
  return ReadDefault() && Translate(ZVD_OptionsTable, value) ? 1 : 0;
}

int32_t ZVDLGToken::ParseBUTTONMASKArg(int32_t* value) {
  return ReadDefault() && Translate(ZVD_ButtonMaskTable, value) ? 1 : 0;
}

int32_t ZVDLGToken::ParsePOSArg(int32_t* value) {
  return ReadDefault() && Translate(ZVD_PositionTable, value) ? 1 : 0;
}

// A word that is not a number fails, yet it has been consumed all the same.
int32_t ZVDLGToken::ParseINTArg(int32_t* value) {
  if (!ReadDefault() || !IsNumber()) return 0;
  *value = NumberValue();
  return 1;
}

// Takes a number as it stands, or packs up to four characters with the first in the lowest byte
// and spaces as filling: AB gives 0x20204241.
int32_t ZVDLGToken::ParseZVIDArg(uint32_t* value) {
  if (!ReadDefault()) return 0;
  // Comes before the character form, so 1234 is a number and not four characters. An identifier
  // such as '1ABC' gets past this test because its token begins with a quote.
  if (IsNumber()) {
    *value = static_cast<uint32_t>(NumberValue());
    return 1;
  }
  const ZVString& s = GetStr();
  int32_t first = 0, count = s.length();
  // The writer quotes identifiers that begin with a digit.
  if (count >= 3 && s.charAt(0) == '\'' && s.charAt(count - 1) == '\'') first = 1, count -= 2;
  // Counted after the quotes are taken off, so a quoted identifier may be six characters long as a
  // token.
  if (count > 4) return 0;
  uint32_t id = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t c = i < count ? (s.charAt(first + i) & 0xFFu) : 0x20u;
    id |= c << (8 * i);
  }
  *value = id;
  return 1;
}

// On success the caller owns the new string. On failure the pointer is not touched, so callers set
// it to null beforehand.
int32_t ZVDLGToken::ParseTEXTArg(ZVString** text) {
  // The tokenizer would take an empty quoted text for no token and read
  // on: "" is looked for here.
  SkipSeparators(&TokenSet(kSeps), &TokenSet(kComment), false, false);
  if (Peek() == '"') {
    ZVChar c;
    ReadLetter(c, false);
    if (Peek() == '"') {
      ReadLetter(c, false);
      *text = new ZVString("");
      return 1;
    }
    // The opening quote goes back, so that the tokenizer sees the complete quoted text.
    BackupLetter();
  }
  if (!ReadDefault()) return 0;
  *text = new ZVString(GetStr());
  return 1;
}

// A key is a number, a name from ZVD_KeyListTable or a single character. Digits are read as a
// number, so 49 means key code 49 and not the character 4.
int32_t ZVDLGToken::ParseHOTKEYArg(int32_t* key) {
  ZVChar c = 0;
  while ((c = Peek()) == ' ' || c == '\t') ReadLetter(c, false);
  if (c == 0) return 0;
  // Both characters are separators in the set used below, which would skip them, so as keys they
  // have to be picked up here.
  if (c == '+' || c == ',') {
    ReadLetter(c, false);
    *key = c;
    return 1;
  }
  if (!ReadOnLine(&TokenSet(kSepsPlus))) return 0;
  if (IsNumber()) {
    *key = NumberValue();
  } else if (!Translate(ZVD_KeyListTable, key)) {
    // With no key name found, the first character stands for the key, in upper case: s gives 0x73
    // - 32 = 0x53.
    ZVChar first = GetStr().charAt(0) & 0xFF;
    if (first >= 'a' && first <= 'z') first = static_cast<ZVChar>(first - 32);
    *key = first;
  }
  return 1;
}

// The result 0 stands for the end of the line as well as for a word that is no modifier; the
// caller tells them apart by whether GetStr() is empty.
int32_t ZVDLGToken::ParseHOTKEYMODArg(int32_t* modifiers) {
  if (!ReadOnLine(&TokenSet(kSepsPlus))) return 0;
  if (IsNumber()) {
    *modifiers = NumberValue();
    return 1;
  }
  return Translate(ZVD_KeyModTable, modifiers) ? 1 : 0;
}

// Takes a bare number, NAME = number, or a name alone. FOO = 12 gives the name FOO, id 12 and
// isExplicit true; a bare 12 gives no name and isExplicit false. The caller owns the name.
int32_t ZVDLGToken::ParseIDArgs(ZVString** name, int32_t* id, bool* isExplicit) {
  *id = -1;
  *isExplicit = false;
  *name = nullptr;
  Read(&TokenSet(kSepsEqual), &TokenSet(kComment));
  if (GetStr().length() == 0) return 0;
  if (IsNumber()) {
    *id = NumberValue();
    return 1;
  }
  *name = new ZVString(GetStr());
  // The set changes here: the equals sign ended the name above but must now come back as a word of
  // its own. Staying on the line keeps a lone name from swallowing the next keyword.
  if (ReadOnLine(&TokenSet(kSeps)) && GetStr() == "=") {
    if (ReadOnLine(&TokenSet(kSeps)) && IsNumber()) {
      *id = NumberValue();
      *isExplicit = true;
    }
    return 1;
  }
  // A name alone: a common define (IDC_OK ...) stands for its value; any
  // other name stays -1, so the dialog numbers the item by its index.
  int32_t value = -1;
  if (ZVTokenTranslateList(ZVD_CommonDefinesTable).TranslateToken(**name, &value)) *id = value;
  return 1;
}

// Returns 1 in all cases. At the line end the value is 0 and GetStr() is empty; callers that read
// several colours need that second sign, because a colour may also be written as 0.
int32_t ZVDLGToken::ParseCOLORLISTArg(int32_t* value) {
  if (!ReadOnLine(&TokenSet(kSeps))) {
    *value = 0;
    return 1;
  }
  if (IsNumber())
    *value = NumberValue();
  else if (!Translate(ZVD_GLColorTable, value))
    *value = static_cast<int32_t>(COLOR_DEFAULT);  // any other word: the levels above decide
  return 1;
}

// ---- hot keys

int32_t ZVDialogHotKey::UnserializeFromText(ibstream& in, uint32_t language) {
  // Works on the caller's stream and stops at the end of the keyword's line, where the caller's
  // own tokenizer goes on.
  ZVDLGToken token(in);
  int32_t key = 0;
  if (!token.ParseHOTKEYArg(&key)) return 0;
  uint32_t modifiers = 0;
  // Modifiers up to the line end; a word that is none adds nothing.
  for (;;) {
    int32_t m = 0;
    if (token.ParseHOTKEYMODArg(&m))
      modifiers |= static_cast<uint32_t>(m);
    else if (token.GetStr().length() == 0)
      break;
  }
  // Key in the low half, modifiers in the high half: S with CTRL gives 0x53 | 0x8 << 16 = 0x80053.
  // The binary reader passes its operand to Add in the same form.
  return Add(static_cast<uint32_t>(key) | modifiers << 16, language);
}

// ---- items

ZVDialogItem::ZVDialogItem(ibstream& stream, ZVStrTbl* table) : ZVDialogItem() { UnserializeFromText(stream, table); }

namespace {

// Colour types of the three-value colour keywords.
int32_t ColourListType(int32_t code) {
  // Same pairs as kTypes and kHighTypes in ZVDialogItem::UnserializePart, so a change has to be
  // made in both places. -1 tells the caller that the keyword is no colour list.
  switch (code) {
    case SMNU_IFORE_COLOR: return 14;
    case SMNU_IBACK_COLOR: return 15;
    case SMNU_FFORE_COLOR: return 3;
    case SMNU_FBACK_COLOR: return 5;
    case SMNU_FFORE_HIGHLIGHT_COLOR: return 4;
    case SMNU_FBACK_HIGHLIGHT_COLOR: return 6;
    case SMNU_FFORE_SELECTION_COLOR: return 8;
    case SMNU_FBACK_SELECTION_COLOR: return 9;
    default: return -1;
  }
}

}  // namespace

// Reads parts up to END; the type word was taken earlier by ZVDialog::UnserializeItemFromText.
// Returns 0 at the first word that does not fit, keeping the parts applied so far, and the
// constructor above drops that result. The table is not needed, as texts stand in the file itself.
int32_t ZVDialogItem::UnserializeFromText(ibstream& stream, ZVStrTbl*) {
  ZVDLGToken t(stream);
  for (;;) {
    int32_t code = 0;
    if (!t.ReadDefault() || !t.Translate(ZVD_ItemPartTable, &code)) return 0;
    if (code == SMNU_END) return 1;
    if (code >= SMNU_KEY_USA && code <= SMNU_KEY_LAST) {
      // The result is not used: a keyword with no key on its line adds nothing and the block goes
      // on.
      HotKey().UnserializeFromText(stream, static_cast<uint32_t>(code - SMNU_KEY_USA));
      continue;
    }
    if (const int32_t type = ColourListType(code); type >= 0) {
      // Only the values on the keyword's own line.
      for (int32_t i = 0; i < 3; ++i) {
        int32_t colour = 0;
        t.ParseCOLORLISTArg(&colour);
        // Tested before SetColor, so states without a value keep what they had: FFORE_COLOR
        // RGB_WHITE sets state 0 alone.
        if (t.GetStr().length() == 0) break;
        SetColor(type, i, static_cast<uint32_t>(colour));
      }
      continue;
    }
    int32_t v = 0;
    uint32_t id = 0;
    switch (code) {
      // Language 0, the same one that KEY_USA stands for.
      case SMNU_KEY: HotKey().UnserializeFromText(stream, 0); break;
      case SMNU_RECT: {
        ZVLRect in;
        if (!t.ParseRECTArgs(&in)) return 0;
        // The right and bottom fields of the parsed rectangle still hold width and height here. As
        // in the binary form, a length of -1 sets a size flag and leaves the edge at -1.
        ZVLRect r{in.left, in.top, ZVDialogEdge(in.left, in.right), ZVDialogEdge(in.top, in.bottom)};
        if (in.right == -1) SetFlags(FLAG_SIZE_TO_WIDTH_TO_IMAGE), r.right = -1;
        if (in.bottom == -1) SetFlags(FLAG_SIZE_TO_HEIGHT_TO_IMAGE), r.bottom = -1;
        SetRect(&r);
        break;
      }
      case SMNU_FLAG:
        if (!t.ParseFLAGArgs(&v)) return 0;
        SetFlags(static_cast<uint32_t>(v));
        break;
      case SMNU_SUBTYPE:
        if (!t.ParseINTArg(&v)) return 0;
        SetSubType(v);
        break;
      case SMNU_ID: {
        ZVString* name = nullptr;
        bool isExplicit = false;
        const int32_t ok = t.ParseIDArgs(&name, &v, &isExplicit);
        // Takes ownership before the early return below, so the name is freed on both paths. It
        // dies at the end of this case, so SetIDName must not hold on to the pointer.
        std::unique_ptr<ZVString> owned(name);
        SetIDName(owned.get());
        SetExplicitID(isExplicit);
        if (!ok) return 0;
        // May be -1 for a name without a number; ZVDialog::UnserializeFromText then puts in the
        // item's index, unless the ID was explicit.
        SetID(v);
        break;
      }
      case SMNU_TEXT:
      case SMNU_HELPTEXT: {
        ZVString* text = nullptr;
        if (!t.ParseTEXTArg(&text)) return 0;
        std::unique_ptr<ZVString> owned(text);
        if (code == SMNU_TEXT)
          SetText(owned.get());
        else
          SetHelpText(owned.get());
        break;
      }
      case SMNU_STYLE:
        if (!t.ParseITEMSTYLEArgs(&v)) return 0;
        TranslateStyleChange(static_cast<uint32_t>(v));
        break;
      case SMNU_PALETTE:
        if (!t.ParseZVIDArg(&id)) return 0;
        Palette().Load(id);
        break;
      case SMNU_ART_ID:
        if (!t.ParseZVIDArg(&id)) return 0;
        SetImageID(id, 0);
        break;
      case SMNU_PART:
        if (!t.ParseINTArg(&v)) return 0;
        SetImagePart(v);
        break;
      case SMNU_DELAY:
        if (!t.ParseINTArg(&v)) return 0;
        Image().Animation().delay = static_cast<uint32_t>(v);
        break;
      case SMNU_ANIMATE:
        if (!t.ParseANIMATEArgs(&Image().Animation())) return 0;
        break;
      case SMNU_FONT:
        if (!t.ParseZVIDArg(&id)) return 0;
        SetFontID(id);
        break;
      case SMNU_VALUE:
        if (!t.ParseINTArg(&v)) return 0;
        SetValue(v);
        break;
      case SMNU_OPTION:
        if (!t.ParseOPTIONSArg(&v)) return 0;
        SetOptions(static_cast<uint32_t>(v));
        break;
      case SMNU_FORE_COLOR:
      case SMNU_BACK_COLOR:
        // The parser stays on the keyword's line, so a keyword without a value sets colour 0.
        if (!t.ParseCOLORLISTArg(&v)) return 0;
        SetColor(code == SMNU_FORE_COLOR ? 3 : 5, 0, static_cast<uint32_t>(v));
        break;
      case SMNU_ENTRY_START:
        if (!UnserializeItemListEntryFromText(stream)) return 0;
        break;
      case SMNU_SUB_WIDTH:
      case SMNU_SUB_HEIGHT:
      case SMNU_ICON_WIDTH:
      case SMNU_ICON_HEIGHT:
      case SMNU_RANGE_LOW:
      case SMNU_RANGE_HIGH:
      case SMNU_INSET:
      case SMNU_TABSTOP:
        if (!t.ParseINTArg(&v)) return 0;
        // Eight keywords share the one parse above, and just one of these tests matches.
        if (code == SMNU_SUB_WIDTH) SetSubItemFixedWidth(v);
        if (code == SMNU_SUB_HEIGHT) SetSubItemFixedHeight(v);
        if (code == SMNU_ICON_WIDTH) SetSubItemIconAreaWidth(v);
        if (code == SMNU_ICON_HEIGHT) SetSubItemIconAreaHeight(v);
        if (code == SMNU_RANGE_LOW) SetRangeLow(v);
        if (code == SMNU_RANGE_HIGH) SetRangeHigh(v);
        if (code == SMNU_INSET) SetInset(v);
        if (code == SMNU_TABSTOP) SetTabStop(v);
        break;
      case SMNU_BUTTONMASK:
        if (!t.ParseBUTTONMASKArg(&v)) return 0;
        SetButtonMask(static_cast<uint32_t>(v));
        break;
      case SMNU_SND_HIGHLIGHT:
      case SMNU_SND_UNHIGHLIGHT:
        if (!t.ParseZVIDArg(&id)) return 0;
        SetSound(code == SMNU_SND_HIGHLIGHT ? 0 : 1, static_cast<int32_t>(id), 0);
        break;
      case SMNU_SND_PART_HIGHLIGHT:
      case SMNU_SND_PART_UNHIGHLIGHT: {
        uint32_t part = 0;
        // Part first, then sound, the reverse of the binary item record. The || fixes that order.
        if (!t.ParseZVIDArg(&part) || !t.ParseZVIDArg(&id)) return 0;
        SetSound(code == SMNU_SND_PART_HIGHLIGHT ? 0 : 1, static_cast<int32_t>(id), static_cast<int32_t>(part));
        break;
      }
      case SMNU_TEXTRECT: {
        ZVLRect in;
        if (!t.ParseRECTArgs(&in)) return 0;
        SetTextRect(ZVLRect{in.left, in.top, ZVDialogEdge(in.left, in.right), ZVDialogEdge(in.top, in.bottom)});
        break;
      }
      case SMNU_ART_POS:
        if (!t.ParsePOSArg(&v)) return 0;
        SetPos(v);
        Image().SetPos(v);
        break;
      case SMNU_HOTKEY_HIGHLIGHT:
        if (!t.ReadDefault() || !t.Translate(ZVD_HotkeyHighlightTable, &v)) return 0;
        SetHotkeyHighlighting(v);
        break;
      default:  // PTEXT, PZVSTRTEXT, ENTRY_END, SUB_PART_1, SUB_PART_2
        return 0;
    }
  }
}

// Collects the words up to ENTRY_END and then hands the entry to the item through messages, so the
// order of the keywords does not matter and a repeated one replaces the earlier value. A word
// missing from the table returns 0 before anything has been inserted.
int32_t ZVDialogItem::UnserializeItemListEntryFromText(ibstream& stream) {
  ZVDLGToken t(stream);
  std::unique_ptr<ZVString> text, help;
  uint32_t id = 0;
  int32_t part = 0, subPart = 0, frame = 0;
  for (;;) {
    int32_t code = 0;
    if (!t.ReadDefault() || !t.Translate(ZVD_ItemPartTable, &code)) return 0;
    if (code == SMNU_ENTRY_END) break;
    ZVString* s = nullptr;
    switch (code) {
      case SMNU_TEXT:
      case SMNU_HELPTEXT:
        if (!t.ParseTEXTArg(&s)) return 0;
        (code == SMNU_TEXT ? text : help).reset(s);
        break;
      case SMNU_ART_ID:
        if (!t.ParseZVIDArg(&id)) return 0;
        break;
      case SMNU_PART:
        if (!t.ParseINTArg(&part)) return 0;
        break;
      case SMNU_SUB_PART_1:
        if (!t.ParseINTArg(&subPart)) return 0;
        break;
      case SMNU_SUB_PART_2:
        if (!t.ParseINTArg(&frame)) return 0;
        break;
      default: break;  // a lone word
    }
  }
  ZVDialogImage icon;
  icon.SetID(id);
  icon.SetPart(part);
  icon.SetSubPart(subPart);
  icon.SetFrame(frame);
  icon.SetType(ZVDialogImage::kImageSet);
  icon.SetPos(POS_CENTER);
  // Has to come first, since the messages below need the index it returns. With -1 nothing was
  // inserted: the entry is dropped, but the block reads on.
  const int32_t index = SendMessage(DLGMSG_INSERT_SUBITEM, -1, 0);
  if (index != -1) {
    // The text is null when the entry had no TEXT. Texts and icon are locals of this function, so
    // the receiver has to copy what it wants to keep.
    SendMessage(DLGMSG_SET_SUBITEM_TEXT_STRING, index, P(text.get()));
    if (help) SendMessage(DLGMSG_SET_SUBITEM_HELP_TEXT_STRING, index, P(help.get()));
    SendMessage(DLGMSG_SET_SUBITEM_IMAGE, index, P(&icon));
    SendMessage(DLGMSG_SET_SUBITEM_USERDATA, index, 0);
  }
  return 1;
}

// ---- dialogs

int32_t ZVDialog::UnserializeHeaderFromText(ibstream& stream) {
  // The block must open with DIALOG. On success the stream stands behind the closing END, at the
  // first item block. A keyword not handled below fails the whole header.
  ZVDLGToken t(stream);
  int32_t type = 0;
  if (!t.ReadDefault() || !t.Translate(ZVD_TypesTable, &type) || type != DLGITEM_DIALOG) return 0;
  for (;;) {
    int32_t code = 0;
    if (!t.ReadDefault() || !t.Translate(ZVD_ItemPartTable, &code)) return 0;
    int32_t v = 0;
    uint32_t id = 0;
    switch (code) {
      case SMNU_END: return 1;
      case SMNU_RECT: {
        // Unlike the binary form, (-1, -1) does not centre the dialog.
        ZVLRect in;
        if (!t.ParseRECTArgs(&in)) return 0;
        const ZVLRect r{in.left, in.top, ZVDialogEdge(in.left, in.right), ZVDialogEdge(in.top, in.bottom)};
        SetRect(&r);
        break;
      }
      case SMNU_FLAG:
        if (!t.ParseFLAGArgs(&v)) return 0;
        SetFlags(static_cast<uint32_t>(v));
        break;
      case SMNU_STYLE:
        if (!t.ParseHEADERSTYLEArgs(&v)) return 0;
        // The same split by value as in the binary reader: FRAME_PICT gives 3 and is a frame
        // style, STYLE_TILED gives 0x40000 and is a style bit.
        if (v <= 3)
          SetFrameStyle(v);
        else
          SetStyle(static_cast<uint32_t>(v));
        break;
      case SMNU_PALETTE:
        if (!t.ParseZVIDArg(&id)) return 0;
        mPalette.Load(id);
        break;
      case SMNU_FONT:
        if (!t.ParseZVIDArg(&id)) return 0;
        mFont.Load(id);
        break;
      case SMNU_ART_ID:
        if (!t.ParseZVIDArg(&id)) return 0;
        SetDefaultImageID(id);
        break;
      case SMNU_PART:
        if (!t.ParseINTArg(&v)) return 0;
        mImage.SetPart(v);
        break;
      case SMNU_ART_POS:
        if (!t.ParsePOSArg(&v)) return 0;
        mImage.SetPos(v);
        break;
      case SMNU_SND_HIGHLIGHT:
      case SMNU_SND_UNHIGHLIGHT:
        if (!t.ParseZVIDArg(&id)) return 0;
        SetSoundForAllItemTypes(code == SMNU_SND_HIGHLIGHT ? 0 : 1, static_cast<int32_t>(id));
        break;
      case SMNU_SND_PART_HIGHLIGHT:
      case SMNU_SND_PART_UNHIGHLIGHT: {
        uint32_t part = 0;
        if (!t.ReadDefault() || !t.Translate(ZVD_TypesTable, &v)) return 0;
        if (!t.ParseZVIDArg(&part) || !t.ParseZVIDArg(&id)) return 0;
        // The operands are item kind, part and sound, in the order of the binary dialog record:
        // BUTTON 2 7 means type 0, part 2, sound 7.
        SetSound(ZVDialogSoundKey(v, code == SMNU_SND_PART_HIGHLIGHT ? 0 : 1, static_cast<int32_t>(part)),
                 static_cast<int32_t>(id));
        break;
      }
      case SMNU_HOTKEY_HIGHLIGHT:
        if (!t.ReadDefault() || !t.Translate(ZVD_HotkeyHighlightTable, &v)) return 0;
        SetHotkeyHighlighting(v);
        break;
      default: return 0;
    }
  }
}

// Returns null at the end of the input or at a word that is no item kind, and either one ends the
// item list. The classes are named directly, so makers set with ZVDialog_SetItemMaker do not apply
// to the text form.
ZVDialogItem* ZVDialog::UnserializeItemFromText(ibstream& stream) {
  int32_t type = 0;
  {
    ZVDLGToken t(stream);
    if (!t.ReadDefault() || !t.Translate(ZVD_TypesTable, &type)) return nullptr;
  }
  ZVStrTbl* table = mTextTable.GetTable();
  switch (type) {
    case DLGITEM_BUTTON: return new ZVDialogButtonItem(stream, table);
    case DLGITEM_CHECK: return new ZVDialogCheckItem(stream, table);
    case DLGITEM_RADIO: return new ZVDialogRadioItem(stream, table);
    case DLGITEM_TEXTBOX: return new ZVDialogTextboxItem(stream, table);
    case DLGITEM_LIST: return new ZVDialogListboxItem(stream, table);
    case DLGITEM_SCROLLBAR: return new ZVDialogScrollbarItem(stream, table);
    case DLGITEM_COMBOBOX: return new ZVDialogComboboxItem(stream, table);
    case DLGITEM_INFOBOX: return new ZVDialogInfoBoxItem(stream, table);
    case DLGITEM_PIC:
    case DLGITEM_POPUP:
    case DLGITEM_LEVEL:
    case DLGITEM_FRAME:
    case DLGITEM_HOTKEY: {
      auto* item = new ZVDialogItem(stream, table);
      // The kind was read above and is not part of what the item's own reader sees, so the plain
      // item has to be told.
      item->SetType(type);
      return item;
    }
    default:
      // Only "DIALOG" gets here. It comes from a file, so it ends the item
      // list with a log line instead of stopping the program.
      WriteErrLog("Unknown type in ZVDialog DLG stream\n");
      return nullptr;
  }
}

int32_t ZVDialog::UnserializeFromText(ibstream& stream) {
  // The header is the one part that can fail the dialog. An unknown item kind just ends the list,
  // and the items before it are kept.
  if (!UnserializeHeaderFromText(stream)) return 0;
  int32_t index = 0;
  while (ZVDialogItem* item = UnserializeItemFromText(stream)) {
    // The index counts every item, with or without an ID of its own, so a third item without one
    // gets 2. An ID explicitly set to -1 stays as it is.
    if (item->GetID() == -1 && !item->IsExplicitID()) item->SetID(index);
    ++index;
    AddItem(item, nullptr);
  }
  // Comes after the header, which sets the flags. The test for 0 keeps a dialog that already has a
  // key from registering again.
  if (mToolTipKey == 0 && TestFlags(FLAG_DEFAULT_TOOLTIPS))
    mToolTipKey = ZVTTipManager::Instance()->Register(DefaultTTipProc, reinterpret_cast<intptr_t>(this), 0);
  Init();
  return 1;
}

// ---- the manager's entry points

ZVDialog* ZVDialogManager::UnserializeFromText(ibstream& stream) {
  // Unlike CreateFromTemplate, this function does not Add the dialog to the manager itself, so
  // after a failure a delete is enough.
  auto* dialog = new ZVDialog(0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!dialog->UnserializeFromText(stream)) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

ZVDialog* ZVDialogManager::UnserializeFromText(const char* path) {
  if (!path) return nullptr;
  // Braces are needed: with parentheses this line would declare a function.
  ibstream in{ZVString(path)};
  if (!in.is_open()) return nullptr;
  return UnserializeFromText(in);
}
