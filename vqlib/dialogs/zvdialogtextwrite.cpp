// The writers of the keyword text form of dialogs. Everything written
// reads back as itself through the readers of zvdialogtext.cpp.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvdialog.h"
#include "zvdialogcolor.h"
#include "zvdialogdefs.h"
#include "zvdialogfont.h"
#include "zvdialoghotkey.h"
#include "zvdialogimage.h"
#include "zvdialogitem.h"
#include "zvdialoglist.h"
#include "zvdialogrefs.h"
#include "zvdialogstream.h"
#include "zvdialogtext.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvtextattrib.h"

namespace {

// Gives null when the table has no word for the value. Callers test for that and then leave the
// line out or fall back to a number.
const char* Keyword(const ZVTokenTranslateEntry* table, int32_t value) {
  return ZVTokenTranslateList(table).MatchValue(value);
}

// A character the tokenizer keeps inside a bare token.
bool IsBareChar(uint32_t c) {
  // Blanks and control codes end a token, so they cannot stand in one. Bytes from 0x80 up pass as
  // ordinary characters.
  if (c <= 0x20 || c == 0x7F) return false;
  switch (c) {
    case ',': case '+': case '=': case '#': case '"': case '\'': case '\\': return false;
    default: return true;
  }
}

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Texts go quoted. Quotes, backslashes and line ends are escaped as the tokenizer reads
// them; other control characters (a NUL would end the reading) go as
// three-digit octal escapes.
int32_t WriteQuoted(obstream& out, const ZVString& s) {
  // The text is built whole and handed over as a C string, so a raw NUL would also cut the write
  // short here. A NUL therefore goes out as \000.
  std::string q = "\"";
  for (int32_t i = 0; i < s.length(); ++i) {
    const ZVChar c = s.charAt(i);
    switch (c) {
      case '\t': q += "\\t"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7F || c > 0xFF) {
          // The form is 8-bit: a wider character keeps its low byte.
          char octal[8];
          // The width is fixed at three digits so that a digit following in the text is not taken
          // into the escape: code 1 followed by "7" gives \0017. A wide character such as 0x141 is
          // cut to 0x41 and gives \101. The longest result is four characters and the final NUL,
          // which fits the buffer.
          std::snprintf(octal, sizeof(octal), "\\%03o", c & 0xFF);
          q += octal;
        } else {
          q += static_cast<char>(c);
        }
    }
  }
  q += '"';
  return out.WriteStr(q.c_str());
}

// Decides whether a name may stand without quotes. An empty name would vanish from the line, and a
// name that begins like a number ("2nd", "-5") could be taken for one, so these are quoted. "-x"
// may stay bare, while "+x" fails in the loop because '+' is no bare character.
bool IsBareName(const ZVString& s) {
  if (s.length() == 0 || IsDigit(s.charAt(0))) return false;
  if ((s.charAt(0) == '-' || s.charAt(0) == '+') && s.length() > 1 && IsDigit(s.charAt(1))) return false;
  for (int32_t i = 0; i < s.length(); ++i)
    if (s.charAt(i) > 0xFF || !IsBareChar(s.charAt(i))) return false;
  return true;
}

int32_t WriteLine(obstream& out, const char* text) {
  out.WriteStr(text);
  return out.WriteRETURN();
}

// Writes the sounds of one item, each on a single line of part, ID and sound. A missing list
// writes nothing and is no error.
int32_t WriteSoundLines(obstream& out, const ZVAttribList* sounds) {
  if (!sounds) return out.GetError();
  for (auto it = sounds->Begin(); it != sounds->End(); ++it) {
    const uint32_t key = it->first;
    // The key packs the state in bits 8 to 15 and the part ID in the low byte. Key 0x0103 gives
    // the UNHIGHLIGHT keyword and ID 3.
    ZVDialogText_WritePart(out, (key >> 8 & 0xFF) != 0 ? SMNU_SND_PART_UNHIGHLIGHT : SMNU_SND_PART_HIGHLIGHT);
    ZVDialogText_WriteID(out, key & 0xFF);
    out.WriteSPACE();
    ZVDialogText_WriteID(out, static_cast<uint32_t>(it->second));
    out.WriteRETURN();
  }
  return out.GetError();
}

}  // namespace

// ---- helpers

int32_t DumpDimRect(obstream& out, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Only the operands and the line end are written here, so the caller must have written the
  // keyword first. The last two numbers are width and height, not the right and bottom edges.
  out.WriteValueStr(x);
  out.WriteCOMMASPACE();
  out.WriteValueStr(y);
  out.WriteCOMMASPACE();
  out.WriteValueStr(w);
  out.WriteCOMMASPACE();
  out.WriteValueStr(h);
  return out.WriteRETURN();
}

// Starts a property line and leaves it open: the caller still has to write the operand and the
// line end.
int32_t ZVDialogText_WritePart(obstream& out, int32_t partCode) {
  out.WriteTAB();
  ZVTokenTranslateList(ZVD_ItemPartTable).Write(out, partCode);
  return out.WriteSPACE();
}

// Writes an ID as its four characters where these survive as a token, otherwise as a number. The
// lowest byte is the first character, so 0x20204B4F is 'O', 'K' and two spaces and goes out as OK.
// An ID whose top byte is zero is always written as a number.
int32_t ZVDialogText_WriteID(obstream& out, uint32_t id) {
  if (id <= 0xFFFFFFu) return out.WriteValueStr(static_cast<int32_t>(id));
  uint32_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = id >> (8 * i) & 0xFF;
  // Trailing spaces are left out: the reader pads with spaces.
  int count = 4;
  while (count > 1 && c[count - 1] == ' ') --count;
  // A leading sign would make the token look like a number. A '-' further in does no harm, and '+'
  // is refused by IsBareChar at any place.
  bool bare = c[0] != '-' && c[0] != '+';
  // Only trailing spaces were dropped, so a space between letters still fails here and sends the
  // ID out as a number. So does an ID of four spaces, because the trimming stops at one character.
  for (int i = 0; i < count; ++i) bare = bare && IsBareChar(c[i]);
  // Anything else (control bytes, separators, quotes, -1) as the signed
  // number, which reads back exactly.
  if (!bare) return out.WriteValueStr(static_cast<int32_t>(id));
  char text[8];
  int n = 0;
  // Without the quotes an ID that starts with a digit would read as a number. Four characters, two
  // quotes and the final NUL take seven of the eight bytes.
  if (IsDigit(c[0])) text[n++] = '\'';
  for (int i = 0; i < count; ++i) text[n++] = static_cast<char>(c[i]);
  if (IsDigit(c[0])) text[n++] = '\'';
  text[n] = 0;
  return out.WriteStr(text);
}

int32_t ZVDialogText_WriteIDLine(obstream& out, int32_t partCode, uint32_t id) {
  ZVDialogText_WritePart(out, partCode);
  ZVDialogText_WriteID(out, id);
  return out.WriteRETURN();
}

int32_t ZVDialogText_WriteValueLine(obstream& out, int32_t partCode, int32_t value) {
  ZVDialogText_WritePart(out, partCode);
  out.WriteValueStr(value);
  return out.WriteRETURN();
}

// The keyword is looked up before anything is written, so a value without a name leaves no half
// line with a part and no operand. That case returns 0, whatever the state of the stream, so
// callers ask GetError() for failures.
int32_t ZVDialogText_WriteKeywordLine(obstream& out, int32_t partCode, const ZVTokenTranslateEntry* table,
                                      int32_t value) {
  const char* keyword = Keyword(table, value);
  if (!keyword) return 0;
  ZVDialogText_WritePart(out, partCode);
  out.WriteStr(keyword);
  return out.WriteRETURN();
}

// ---- reference classes

bool ZVDialogStyle::SerializeFlagToText(obstream& out, uint32_t mask) const {
  // Only the styles inside the mask are looked at. The whole masked value is tried first, because
  // a combination of bits can have a name of its own. If 0x5 has no name, it is split into one
  // line for 0x1 and one for 0x4, and a bit without a keyword writes nothing.
  const uint32_t v = mStyle & mask;
  if (v == 0) return out.GetError() == 0;
  if (Keyword(ZVD_StylesTable, static_cast<int32_t>(v))) {
    ZVDialogText_WriteKeywordLine(out, SMNU_STYLE, ZVD_StylesTable, static_cast<int32_t>(v));
  } else {
    // No keyword for the whole value: one line per bit, which the reader
    // ors together again.
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
      if (v & bit) ZVDialogText_WriteKeywordLine(out, SMNU_STYLE, ZVD_StylesTable, static_cast<int32_t>(bit));
  }
  return out.GetError() == 0;
}

int32_t ZVDialogPalette::SerializeToText(obstream& out) const {
  // ID 0 means that no palette is set, so the line is left out.
  if (mID == 0) return out.GetError();
  return ZVDialogText_WriteIDLine(out, SMNU_PALETTE, mID);
}

int32_t ZVDialogFont::SerializeToText(obstream& out) const {
  // -1 (unloaded) loads nothing when read, as 0 does.
  if (mID == 0 || mID == 0xFFFFFFFFu) return out.GetError();
  return ZVDialogText_WriteIDLine(out, SMNU_FONT, mID);
}

int32_t ZVDialogAnimation::SerializeToText(obstream& out) const {
  // All the reasons to write nothing are checked before the first line goes out. So a DELAY line
  // cannot appear without the ANIMATE line it belongs to.
  if (mode == 0 || (flags & kFollowImage) != 0) return out.GetError();
  if (!Keyword(ZVD_AnimateTable, mode)) return out.GetError();
  ZVDialogText_WriteKeywordLine(out, SMNU_ANIMATE, ZVD_AnimateTable, mode);
  if (delay != 0 && mode != ANIMATE_NONE) ZVDialogText_WriteValueLine(out, SMNU_DELAY, static_cast<int32_t>(delay));
  return out.GetError();
}

int32_t ZVDialogImage::SerializeToText(obstream& out) const {
  // With an image set, the part is written even when it is 0. The animation below does not depend
  // on the image ID and is written either way.
  if (mID != 0) {
    ZVDialogText_WriteIDLine(out, SMNU_ART_ID, mID);
    // A number operand when read: written as a number.
    ZVDialogText_WriteValueLine(out, SMNU_PART, mPart);
  }
  return mAnimation.SerializeToText(out);
}

int32_t ZVDialogColorState::SerializeToText(obstream& out, int32_t partCode) const {
  // The line is left out only when every value is marked as default. As soon as one is set, all
  // kCount values are written, because the operands are told apart only by their place in the
  // line.
  bool allDefault = true;
  for (uint32_t v : mValues) allDefault = allDefault && (v & COLOR_DEFAULT) != 0;
  if (allDefault) return out.GetError();
  ZVDialogText_WritePart(out, partCode);
  for (int32_t i = 0; i < kCount; ++i) {
    if (i > 0) out.WriteCOMMASPACE();
    const int32_t v = static_cast<int32_t>(mValues[i]);
    // A colour without a name goes out as a signed number, so a value with the top bit set appears
    // negative.
    if (const char* name = Keyword(ZVD_GLColorTable, v))
      out.WriteStr(name);
    else
      out.WriteValueStr(v);
  }
  return out.WriteRETURN();
}

int32_t ZVDialogColorList::SerializeToText(obstream& out) const {
  // Indexed by colour type, so the order must follow the type numbers: type 3 is SMNU_FFORE_COLOR
  // and type 14 is SMNU_IFORE_COLOR. A 0 marks a type that has no keyword in the text form, and
  // its colours are not written.
  static const int32_t kCodes[kTypeCount] = {0, 0, 0, SMNU_FFORE_COLOR, SMNU_FFORE_HIGHLIGHT_COLOR, SMNU_FBACK_COLOR,
                                            SMNU_FBACK_HIGHLIGHT_COLOR, 0, SMNU_FFORE_SELECTION_COLOR,
                                            SMNU_FBACK_SELECTION_COLOR, 0, 0, 0, 0, SMNU_IFORE_COLOR,
                                            SMNU_IBACK_COLOR};
  for (int32_t type = 0; type < kTypeCount; ++type) {
    const ZVDialogColorState* state = Find(type);
    if (state && kCodes[type] != 0) state->SerializeToText(out, kCodes[type]);
  }
  return out.GetError();
}

// ---- hot keys

int32_t ZVDialogHotKey::SerializeToText(obstream& out) const {
  // Writes one line per key, grouped by language. An item without a key map writes nothing.
  if (!mMap) return out.GetError();
  for (const auto& [language, keys] : *mMap) {
    // Language 0 uses the plain KEY word. Others are found in the part table at their code plus
    // 0x100, so language 2 is looked up as 0x102. The keys of a language without a keyword are
    // skipped.
    const char* keyword = language == 0 ? "KEY" : Keyword(ZVD_ItemPartTable, static_cast<int32_t>(language + 0x100));
    if (!keyword) continue;
    for (uint32_t key : keys) {
      if (key == 0) continue;
      // The low 16 bits are the key itself; the modifiers are tested on the full value further
      // down. The order of the cases matters: a table name wins over the rest, then code 3 becomes
      // '@' + 3 = 'C', then printable characters stand for themselves. An unnamed '5' goes out as
      // its code, 53.
      const uint32_t code = key & 0xFFFF;
      std::string text;
      if (const char* name = Keyword(ZVD_KeyListTable, static_cast<int32_t>(code)))
        text = name;
      else if (code >= 1 && code <= 26)
        text = static_cast<char>('@' + code);  // control codes as their letter
      else if (code <= 0xFF && IsBareChar(code) && !IsDigit(code))
        text = static_cast<char>(code);
      else
        text = std::to_string(code);  // digits and blanks would read back as other keys
      // The modifiers are joined with '+', which is why IsBareChar refuses that character: a plus
      // key without a table name is written as 43.
      if (key & ZVHOTKEY_CONTROL) text += " + CONTROL";
      if (key & ZVHOTKEY_SHIFT) text += " + SHIFT";
      if (key & ZVHOTKEY_ALT) text += " + ALT";
      out.WriteTAB();
      out.WriteStr(keyword);
      out.WriteSPACE();
      out.WriteStr(text.c_str());
      out.WriteRETURN();
    }
  }
  return out.GetError();
}

// ---- items

int32_t ZVDialogItem::SerializeToText(obstream& out) {
  // Writes one block: the type word, a tabbed line per property, END and an empty line. Many
  // properties are written only when they differ from 0, so a property missing from the text is
  // not a failure. The results of the single writes are not looked at here.
  if (const char* type = Keyword(ZVD_TypesTable, mType)) out.WriteStr(type);
  out.WriteRETURN();
  ZVDialogText_WritePart(out, SMNU_RECT);
  DumpDimRect(out, mX, mY, mWidth, mHeight);
  // A text rectangle with no width or no height counts as unset, even if its position is filled
  // in.
  if (mTextRect.width != 0 && mTextRect.height != 0) {
    ZVDialogText_WritePart(out, SMNU_TEXTRECT);
    DumpDimRect(out, mTextRect.x, mTextRect.y, mTextRect.width, mTextRect.height);
  }
  // Through the messages: some kinds keep their text elsewhere.
  ZVString text;
  // The same string is used for both texts, and each is written only if its getter reports that it
  // filled the string.
  if (GetText(&text)) {
    ZVDialogText_WritePart(out, SMNU_TEXT);
    WriteQuoted(out, text);
    out.WriteRETURN();
  }
  if (GetHelpText(&text)) {
    ZVDialogText_WritePart(out, SMNU_HELPTEXT);
    WriteQuoted(out, text);
    out.WriteRETURN();
  }
  // The base styles share one mask and are looked up together, so a named combination keeps its
  // single keyword. The bits after it are independent and are each passed alone.
  mStyle.SerializeFlagToText(out, STYLE_BASE_MASK);
  for (uint32_t bit : {STYLE_HORIZONTAL, STYLE_EDITABLE, STYLE_TILED, STYLE_BEVELED, STYLE_SHADOWED, STYLE_SUNKEN,
                       STYLE_NO_BACKGROUND, STYLE_FLOATING, STYLE_NO_ARROWS, STYLE_NO_THUMB, STYLE_THERMOMETER})
    mStyle.SerializeFlagToText(out, bit);
  // A number operand when read: written as a number, whatever its size.
  if (mType == DLGITEM_RADIO) ZVDialogText_WriteValueLine(out, SMNU_SUBTYPE, mSubType);
  mImage.SerializeToText(out);
  if (mType == DLGITEM_BUTTON || mType == DLGITEM_TEXTBOX)
    for (uint32_t bit : {0x1u, 0x8u, 0x20u, 0x2u})
      if (mOptions & bit) ZVDialogText_WriteKeywordLine(out, SMNU_OPTION, ZVD_OptionsTable, static_cast<int32_t>(bit));
  // Unlike the four option bits above, this one is written for every type of item.
  if (mOptions & 0x4u) ZVDialogText_WriteKeywordLine(out, SMNU_OPTION, ZVD_OptionsTable, 0x4);
  for (uint32_t bit : {FLAG_UNSELECTABLE, FLAG_LEAVE, FLAG_HAS_TOOLTIP, FLAG_DISABLED, FLAG_TAB_STOP, FLAG_CHECKED,
                       FLAG_IMMEDIATE, FLAG_HIGHLIGHTED, FLAG_POPUP_OVER_ITEM, FLAG_SAVE_BACKGROUND, FLAG_ANIMATED,
                       FLAG_TOOLTIP_ABOVE, FLAG_TOOLTIP_BELOW, FLAG_ACTIVE, FLAG_DEFAULT, FLAG_IGNORE_KEYS,
                       FLAG_IGNORE_TEXTRECT_WHEN_DISABLED})
    if (mFlags & bit) ZVDialogText_WriteKeywordLine(out, SMNU_FLAG, ZVD_FlagsTable, static_cast<int32_t>(bit));
  // The masked value is looked up as a whole, not bit by bit. If the mask covers several bits,
  // each combination in use needs its own keyword in the table.
  if (const uint32_t size = mFlags & FLAG_SIZE_TO_IMAGE)
    ZVDialogText_WriteKeywordLine(out, SMNU_FLAG, ZVD_FlagsTable, static_cast<int32_t>(size));
  if (mFlags & FLAG_ACCEPT_REPEATING_BUTTONS)
    ZVDialogText_WriteKeywordLine(out, SMNU_FLAG, ZVD_FlagsTable, static_cast<int32_t>(FLAG_ACCEPT_REPEATING_BUTTONS));
  if (mPosCode != 0) ZVDialogText_WriteKeywordLine(out, SMNU_ART_POS, ZVD_PositionTable, mPosCode);
  // The two limits go out as a pair: a range of 0 to 100 writes the low 0 as well.
  if (mRangeLow != 0 || mRangeHigh != 0) {
    ZVDialogText_WriteValueLine(out, SMNU_RANGE_LOW, mRangeLow);
    ZVDialogText_WriteValueLine(out, SMNU_RANGE_HIGH, mRangeHigh);
  }
  mHotKey.SerializeToText(out);
  if (const int32_t h = _GetHotkeyHighlighting(); h != 0)
    ZVDialogText_WriteKeywordLine(out, SMNU_HOTKEY_HIGHLIGHT, ZVD_HotkeyHighlightTable, h);
  // The ID is a number operand (a bare word is a name): always a number.
  if (mID != 0 || mIDName) {
    // The line takes one of three forms. An unnamed ID 5 gives "5"; the name ok with an explicit
    // ID 5 gives "ok = 5"; the same name with an ID that was not given explicitly gives just "ok",
    // so the number is not fixed in the text.
    ZVDialogText_WritePart(out, SMNU_ID);
    if (mIDName) {
      if (IsBareName(*mIDName))
        mIDName->serializeCharacters(out);
      else
        WriteQuoted(out, *mIDName);
    }
    if (mIDName && mID != 0 && mExplicitID) out.WriteStr(" = ");
    if (!mIDName || (mID != 0 && mExplicitID)) out.WriteValueStr(mID);
    out.WriteRETURN();
  }
  if (mInset != 0) ZVDialogText_WriteValueLine(out, SMNU_INSET, mInset);
  if (mValue != 0) ZVDialogText_WriteValueLine(out, SMNU_VALUE, mValue);
  mFont.SerializeToText(out);
  mPalette.SerializeToText(out);
  const int32_t sizes[][2] = {{SMNU_SUB_WIDTH, mSubWidth},
                              {SMNU_SUB_HEIGHT, mSubHeight},
                              {SMNU_ICON_WIDTH, mIconWidth},
                              {SMNU_ICON_HEIGHT, mIconHeight}};
  for (const auto& s : sizes)
    if (s[1] != 0) ZVDialogText_WriteValueLine(out, s[0], s[1]);
  mColors.SerializeToText(out);
  // A mask of 9 writes no line, and neither does a mask without a keyword.
  if (mButtonMask != 9)
    ZVDialogText_WriteKeywordLine(out, SMNU_BUTTONMASK, ZVD_ButtonMaskTable, static_cast<int32_t>(mButtonMask));
  WriteSoundLines(out, mSounds.get());
  if (mTabStops) mTabStops->SerializeToText(out);
  // Must stay before END so that the lines of the special kinds, such as list rows, fall inside
  // the block of their item.
  SerializeItemSpecificToText(out);
  WriteLine(out, "END");
  return out.WriteRETURN();
}

// Adds one ENTRY_START to ENTRY_END group per row, in index order. An index that yields no row is
// passed over, so the groups written can be fewer than the count.
int32_t ZVDialogListboxItem::SerializeItemSpecificToText(obstream& out) {
  const int32_t count = _GetSubItemCount();
  for (int32_t i = 0; i < count; ++i) {
    ZVDialogListSubItem* row = FindSubItemByIndex(i);
    if (!row) continue;
    out.WriteTAB();
    WriteLine(out, "ENTRY_START");
    // Both texts always, empty when absent.
    ZVString text;
    SendMessage(DLGMSG_GET_SUBITEM_TEXT_STRING, i, P(&text));
    out.WriteStr("\t\tTEXT ");
    WriteQuoted(out, text);
    out.WriteRETURN();
    // Cleared so that a message that leaves the string untouched yields an empty help text instead
    // of repeating the row's text.
    text.clear();
    SendMessage(DLGMSG_GET_SUBITEM_HELP_TEXT_STRING, i, P(&text));
    out.WriteStr("\t\tHELPTEXT ");
    WriteQuoted(out, text);
    out.WriteRETURN();
    const uint32_t id = row->icon.GetID();
    // 0 and -1 both mean that the row has no icon loaded, as with fonts.
    if (id != 0 && id != 0xFFFFFFFFu) {
      out.WriteStr("\t\tART_ID ");
      ZVDialogText_WriteID(out, id);
      out.WriteRETURN();
    }
    // The keywords are tied to the getters here: the frame goes out as SUB_PART_2. Parts that are
    // 0 are skipped.
    const std::pair<const char*, int32_t> parts[] = {
        {"PART", row->icon.GetPart()}, {"SUB_PART_1", row->icon.GetSubPart()}, {"SUB_PART_2", row->icon.GetFrame()}};
    for (const auto& p : parts) {
      if (p.second == 0) continue;
      out.WriteStr("\t\t");
      out.WriteStr(p.first);
      out.WriteSPACE();
      out.WriteValueStr(p.second);
      out.WriteRETURN();
    }
    out.WriteTAB();
    WriteLine(out, "ENTRY_END");
  }
  return out.GetError();
}

// ---- dialogs

int32_t ZVDialog::SerializeToText(obstream& out) {
  // Writes the dialog's own block first and then one block for each item. The items are not
  // nested: the dialog's END comes before the first of them.
  WriteLine(out, "DIALOG");
  ZVDialogText_WritePart(out, SMNU_RECT);
  DumpDimRect(out, mX, mY, mWidth, mHeight);
  ZVDialogText_WriteKeywordLine(out, SMNU_STYLE, ZVD_FrameStylesTable, GetFrameStyle());
  for (uint32_t bit : {STYLE_TILED, STYLE_SHADOWED, STYLE_BEVELED}) mStyle.SerializeFlagToText(out, bit);
  // From the dialog table: the item table would name 0x4 "FLAG_DISABLED".
  for (uint32_t bit : {FLAG_DEFAULT_TOOLTIPS, FLAG_BUFFER_SOUND})
    if (mFlags & bit) ZVDialogText_WriteKeywordLine(out, SMNU_FLAG, ZVD_DialogFlagsTable, static_cast<int32_t>(bit));
  // The image ID comes from the stored default, while part and position are asked from the image
  // itself. Each line has its own condition, so one can appear without the others.
  if (mDefaultImageID != 0) ZVDialogText_WriteIDLine(out, SMNU_ART_ID, mDefaultImageID);
  if (mImage.GetPart() != 0) ZVDialogText_WriteValueLine(out, SMNU_PART, mImage.GetPart());
  if (mImage.GetPosCode() != 0)
    ZVDialogText_WriteKeywordLine(out, SMNU_ART_POS, ZVD_PositionTable, mImage.GetPosCode());
  mFont.SerializeToText(out);
  mPalette.SerializeToText(out);
  int32_t sound = 0;
  // The dialog's own sounds sit in the list under the dialog type, with state 0 for highlight,
  // state 1 for unhighlight and ID 0.
  if (GetSound(ZVDialogSoundKey(DLGITEM_DIALOG, 0, 0), &sound))
    ZVDialogText_WriteIDLine(out, SMNU_SND_HIGHLIGHT, static_cast<uint32_t>(sound));
  if (GetSound(ZVDialogSoundKey(DLGITEM_DIALOG, 1, 0), &sound))
    ZVDialogText_WriteIDLine(out, SMNU_SND_UNHIGHLIGHT, static_cast<uint32_t>(sound));
  if (mSounds) {
    for (auto it = mSounds->Begin(); it != mSounds->End(); ++it) {
      // The key holds the item type in the upper 16 bits, the state in bits 8 to 15 and the ID in
      // the low byte: 0x00050102 is type 5, unhighlight, ID 2.
      const uint32_t key = it->first;
      const char* type = Keyword(ZVD_TypesTable, static_cast<int32_t>(key >> 16));
      // Keys of the dialog type are passed over because the two lookups above write the dialog's
      // own sounds. A type without a keyword cannot be expressed and is skipped too.
      if ((key >> 16) == DLGITEM_DIALOG || !type) continue;
      ZVDialogText_WritePart(out, (key >> 8 & 0xFF) != 0 ? SMNU_SND_PART_UNHIGHLIGHT : SMNU_SND_PART_HIGHLIGHT);
      // Type, ID and sound each end their own line here, unlike the single line an item's sound
      // gets.
      WriteLine(out, type);
      ZVDialogText_WriteID(out, key & 0xFF);
      out.WriteRETURN();
      ZVDialogText_WriteID(out, static_cast<uint32_t>(it->second));
      out.WriteRETURN();
    }
  }
  if (mHotkeyHighlighting != 0)
    ZVDialogText_WriteKeywordLine(out, SMNU_HOTKEY_HIGHLIGHT, ZVD_HotkeyHighlightTable, mHotkeyHighlighting);
  WriteLine(out, "END");
  out.WriteRETURN();
  // Items are written in list order, which is the order in which a reader will meet them.
  for (ZVDialogItem* item : mItems) item->SerializeToText(out);
  return out.GetError();
}

// Writes the dialog to the named file, or to one named after its ID when the name is null. Returns
// 0 on success, otherwise the stream's error or kBStreamErrWrite.
int32_t ZVDialog::SerializeToText(const char* name) {
  std::string file;
  if (name) {
    file = name;
  } else {
    // The identifier's text may hold "/", "." or quotes: only letters,
    // digits and "_" make the name.
    char idText[16];
    ZVIDToStr(mID, idText);
    for (const char* p = idText; *p; ++p) {
      const char c = *p;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(static_cast<unsigned char>(c)) || c == '_')
        file += c;
    }
    // An ID made only of other characters leaves nothing, so its decimal number is used and the
    // name is never just ".dlg".
    if (file.empty()) file = std::to_string(mID);
    file += ".dlg";
  }
  // The text is built in memory first, so a dialog that fails to serialize returns before any file
  // is created.
  std::ostringstream bytes;
  {
    // The inner block ends the stream's life before its bytes are taken out below.
    obstream out(bytes);
    if (const int32_t e = SerializeToText(out)) return e;
  }
  const std::string data = bytes.str();
  // Created through the file system: in the home folder only, mode 0644.
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Create(ZVString(file.c_str()), 0);
  if (handle < 0) {
    WriteErrLog("Cannot create dialog text file %s\n", file.c_str());
    return kBStreamErrWrite;
  }
  const int32_t size = static_cast<int32_t>(data.size());
  // A short write counts as a failure.
  const bool written = fs->Write(handle, data.data(), size) == size;
  // Kept apart from the write test so that the handle is closed even when the write failed.
  const bool closed = fs->Close(handle) == 0;
  if (!written || !closed) {
    WriteErrLog("Cannot write dialog text file %s\n", file.c_str());
    return kBStreamErrWrite;
  }
  return 0;
}
