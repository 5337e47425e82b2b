// The binary dialog template ("SMNU"): the word stream, the item factory
// and the readers of dialog and item records.

#include "zvdialogstream.h"

#include <array>
#include <memory>
#include <utility>

#include "bstream.h"
#include "zvdialog.h"
#include "zvdialog_internal.h"
#include "zvdialogbutton.h"
#include "zvdialogcombo.h"
#include "zvdialogdefs.h"
#include "zvdialogedit.h"
#include "zvdialoginfo.h"
#include "zvdialogitem.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstrtbl.h"

namespace {

constexpr uint32_t kSMNU = ZVMakeID("SMNU");
constexpr const char* kUnknownType = "Unknown type in ZVDialog stream";
constexpr const char* kUnknownItemOpcode = "Unknown opcode in ZVDialog item list";
constexpr const char* kUnknownStreamOpcode = "Unknown opcode in ZVDialog Stream";
constexpr const char* kBadColourCount = "Colour count out of range in ZVDialog stream";
constexpr const char* kStoredAddress = "Text address in a stored ZVDialog template";

// Colour opcodes that are followed by a count and then that many colours. FORE_COLOR and
// BACK_COLOR are left out because they carry one colour and no count.
bool IsCountedColour(int32_t code) {
  return (code >= SMNU_IFORE_COLOR && code <= SMNU_FBACK_COLOR) ||
         (code >= SMNU_FFORE_HIGHLIGHT_COLOR && code <= SMNU_FBACK_SELECTION_COLOR);
}

// Words inside an ENTRY_START ... ENTRY_END block that bring one operand. The operand has to be
// passed together with its word, since a text number of 24, for example, equals ENTRY_END and
// would end the entry too soon.
bool IsEntrySubPartWithOperand(int32_t code) {
  switch (code) {
    case SMNU_PTEXT: case SMNU_TEXT: case SMNU_ART_ID: case SMNU_PART: case SMNU_USERDATA:
    case SMNU_SUB_PART_1: case SMNU_SUB_PART_2: case SMNU_HELPTEXT:
      return true;
    default:
      return false;
  }
}

// The kinds built into the toolkit; SetItemMaker (type, null) brings them
// back. One line per kind.
constexpr std::array<ZVDialogItemMaker, kZVDialogItemTypeCount> BuiltInMakers() {
  // Kinds without a line below stay null, which ZVDialog_MakeItem takes as a request for a plain
  // ZVDialogItem.
  std::array<ZVDialogItemMaker, kZVDialogItemTypeCount> t{};
  t[DLGITEM_BUTTON] = &ZVDialogButtonItem::Make;
  t[DLGITEM_CHECK] = &ZVDialogCheckItem::Make;
  t[DLGITEM_RADIO] = &ZVDialogRadioItem::Make;
  t[DLGITEM_LIST] = &ZVDialogListboxItem::Make;
  t[DLGITEM_TEXTBOX] = &ZVDialogTextboxItem::Make;
  t[DLGITEM_SCROLLBAR] = &ZVDialogScrollbarItem::Make;
  t[DLGITEM_COMBOBOX] = &ZVDialogComboboxItem::Make;
  t[DLGITEM_INFOBOX] = &ZVDialogInfoBoxItem::Make;
  return t;
}
constexpr std::array<ZVDialogItemMaker, kZVDialogItemTypeCount> kBuiltInMakers = BuiltInMakers();
// The initialiser is a constant expression, so the table is filled before any dynamic
// initialisation and a maker set from another file's static object is not overwritten later.
std::array<ZVDialogItemMaker, kZVDialogItemTypeCount> gMakers = kBuiltInMakers;

}  // namespace

// ---- the stream

ZVDialogStream::ZVDialogStream(std::vector<int32_t> words) : mWords(std::move(words)) {}

// Reads little-endian words whatever the host's byte order: the bytes 0x22, 0, 0, 0 become 34.
// With mStrict off, Fail records a fault instead of calling fatal.
ZVDialogStream ZVDialogStream::FromBytes(const void* bytes, size_t size) {
  ZVDialogStream s;
  s.mStrict = false;
  const auto* b = static_cast<const uint8_t*>(bytes);
  s.mWords.reserve(size / 4);
  // A tail shorter than four bytes is dropped: with size 10, i takes the values 0 and 4, and bytes
  // 8 and 9 are not read.
  for (size_t i = 0; i + 4 <= size; i += 4)
    s.mWords.push_back(static_cast<int32_t>(static_cast<uint32_t>(b[i]) | static_cast<uint32_t>(b[i + 1]) << 8 |
                                            static_cast<uint32_t>(b[i + 2]) << 16 |
                                            static_cast<uint32_t>(b[i + 3]) << 24));
  return s;
}

// In strict mode a fault goes to fatal. Otherwise the first message is kept and logged, and the
// position moves to the end. Peek and Next then return -1, which equals SMNU_END, so the readers'
// "until END" loops stop without a failure test of their own.
void ZVDialogStream::Fail(const char* message) {
  if (mStrict) fatal("%s", message);
  if (!mError.empty()) return;
  mError = message;
  WriteErrLog("%s\n", message);
  mPos = mWords.size();
}

int32_t ZVDialogStream::Peek() {
  if (Failed()) return -1;
  if (mPos >= mWords.size()) {
    Fail("ZVDialog template ends early");
    return -1;
  }
  return mWords[mPos];
}

int32_t ZVDialogStream::Next() {
  const int32_t w = Peek();
  if (!Failed()) ++mPos;
  return w;
}

// Passes one opcode and its operands without acting on them. The lengths must match what the
// dialog and item readers take, or GetItemCount and the real reading would disagree about where
// records end.
void ZVDialogStream::SkipPart(int32_t recordType) {
  const int32_t code = Next();
  if (Failed()) return;
  if (code == SMNU_END) return;
  if (code == SMNU_RECT || code == SMNU_TEXTRECT) {
    for (int i = 0; i < 4; ++i) Next();
  } else if (IsCountedColour(code)) {
    const int32_t n = Next();
    if (Failed()) return;
    // Compared with the words that are left before moving, so mPos cannot pass the end and this
    // subtraction cannot wrap.
    if (n < 0 || static_cast<size_t>(n) > mWords.size() - mPos) return Fail(kBadColourCount);
    mPos += static_cast<size_t>(n);
  } else if (code == SMNU_SND_PART_HIGHLIGHT || code == SMNU_SND_PART_UNHIGHLIGHT) {
    // A dialog record stores type, part and sound; an item record stores just sound and part.
    for (int i = recordType == SMNU_DIALOG ? 3 : 2; i > 0; --i) Next();
  } else if (code == SMNU_ENTRY_START) {
    // The Failed() test is needed because the -1 of a failed stream is not ENTRY_END.
    while (!Failed()) {
      const int32_t sub = Next();
      if (sub == SMNU_ENTRY_END) break;
      if (IsEntrySubPartWithOperand(sub)) Next();
    }
  } else if ((code >= 1 && code <= 15) || (code >= 17 && code <= 22) || (code >= 27 && code <= 33) ||
             (code >= 38 && code <= 40) || (code >= 43 && code <= 45) || code == 48 || code == 53 ||
             (code >= SMNU_KEY_USA && code <= SMNU_KEY_LAST)) {
    // Codes in these ranges are taken to have one operand. RECT (2) lies in the first range but
    // was dealt with above.
    Next();
  } else {
    Fail(kUnknownStreamOpcode);
  }
}

void ZVDialogStream::SkipItem() {
  const int32_t type = Next();
  while (Peek() != SMNU_END) SkipPart(type);
  Next();
}

// A dry run to the end of the list, which also checks its structure before anything is built.
// Dialog records are passed but not counted: one DIALOG and two BUTTON records give 2.
int32_t ZVDialogStream::GetItemCount() {
  const size_t at = mPos;
  int32_t n = 0;
  while (Peek() != SMNU_END) {
    if (Peek() != SMNU_DIALOG) ++n;
    SkipItem();
  }
  if (!Failed()) mPos = at;
  return n;
}

// The returned index goes into the word stream as the operand of SMNU_PTEXT or SMNU_PZVSTRTEXT, in
// place of an address.
int32_t ZVDialogStream::AddText(const char* text) {
  mTexts.emplace_back(text ? text : "");
  return static_cast<int32_t>(mTexts.size() - 1);
}

int32_t ZVDialogStream::AddText(const ZVString& text) {
  mTexts.push_back(text);
  return static_cast<int32_t>(mTexts.size() - 1);
}

// Indexes mean something just for streams filled through AddText. Words from FromBytes have no
// texts behind them, so the operand is a fault there and the result is null. The pointer leads
// into mTexts and must not outlive the stream.
const ZVString* ZVDialogStream::Text(int32_t index) {
  if (!mStrict) {
    Fail(kStoredAddress);
    return nullptr;
  }
  if (index < 0 || static_cast<size_t>(index) >= mTexts.size()) fatal("Text index %d out of range in ZVDialog stream", index);
  return &mTexts[static_cast<size_t>(index)];
}

// ---- the item factory

void ZVDialog_SetItemMaker(int32_t type, ZVDialogItemMaker maker) {
  if (type >= 0 && type < kZVDialogItemTypeCount) gMakers[type] = maker ? maker : kBuiltInMakers[type];
}

// The stream must still stand on the type word, since the item's reader takes it; a null stream
// gives an empty item. Null comes back for a type out of range, and the caller decides how serious
// that is.
ZVDialogItem* ZVDialog_MakeItem(int32_t type, ZVDialogStream* stream, ZVStrTbl* table) {
  if (type < 0 || type >= kZVDialogItemTypeCount) return nullptr;
  if (gMakers[type]) return gMakers[type](stream, table);
  ZVDialogItem* item = stream ? new ZVDialogItem(*stream, table) : new ZVDialogItem;
  item->SetType(type);
  return item;
}

// ---- item records

ZVDialogItem::ZVDialogItem(ZVDialogStream& stream, ZVStrTbl* table) : ZVDialogItem() { Unserialize(stream, table); }

// Reads the type, the parts and the closing SMNU_END. The result is 1 even after a fault, so
// callers have to ask stream.Failed().
int32_t ZVDialogItem::Unserialize(ZVDialogStream& stream, ZVStrTbl* table) {
  SetType(stream.Next());
  while (stream.Peek() != SMNU_END) UnserializePart(stream, table);
  stream.Next();
  return 1;
}

// Applies one opcode with its operands to the item. Where there are several operands, each is read
// into its own variable first, because the evaluation order of function arguments is not fixed.
int32_t ZVDialogItem::UnserializePart(ZVDialogStream& stream, ZVStrTbl* table) {
  const int32_t code = stream.Next();
  if (stream.Failed()) return 0;
  auto word = [&stream]() { return stream.Next(); };
  if (code >= SMNU_KEY_USA && code <= SMNU_KEY_LAST) {
    // The operand has the form built by ZVDialogHotKey::UnserializeFromText: key in the low 16
    // bits, modifiers above. The language comes from the opcode, so SMNU_KEY_USA is language 0.
    HotKey().Add(static_cast<uint32_t>(word()), static_cast<uint32_t>(code - SMNU_KEY_USA));
    return 1;
  }
  if (IsCountedColour(code)) {
    // Indexed by the distance from the first opcode of the range: FBACK_COLOR is 37 - 34 = 3, so
    // type 5. ColourListType holds the same pairs for the text form and has to stay in step.
    static const int32_t kTypes[] = {14, 15, 3, 5};
    static const int32_t kHighTypes[] = {4, 6, 8, 9};
    const int32_t type = code <= SMNU_FBACK_COLOR ? kTypes[code - SMNU_IFORE_COLOR]
                                                  : kHighTypes[code - SMNU_FFORE_HIGHLIGHT_COLOR];
    const int32_t n = word();
    if (stream.Failed()) return 0;
    if (n < 0) {
      stream.Fail(kBadColourCount);
      return 0;
    }
    // A colour state has three entries; the rest are read and dropped.
    for (int32_t i = 0; i < n && !stream.Failed(); ++i) {
      const uint32_t colour = static_cast<uint32_t>(word());
      if (i < 3 && !stream.Failed()) SetColor(type, i, colour);
    }
    return 1;
  }
  switch (code) {
    case SMNU_PTEXT: {
      const ZVString* text = stream.Text(word());
      if (text) SetText(text);
      break;
    }
    case SMNU_PZVSTRTEXT: {
      const ZVString* text = stream.Text(word());
      if (text) SetText(text);
      break;
    }
    case SMNU_RECT: {
      const int32_t x = word(), y = word(), w = word(), h = word();
      if (stream.Failed()) return 0;
      ZVLRect r{x, y, ZVDialogEdge(x, w), ZVDialogEdge(y, h)};
      // A length of -1 asks for the image's size. The flag records that, and -1 replaces the edge
      // computed from the length.
      if (w == -1) SetFlags(FLAG_SIZE_TO_WIDTH_TO_IMAGE), r.right = -1;
      if (h == -1) SetFlags(FLAG_SIZE_TO_HEIGHT_TO_IMAGE), r.bottom = -1;
      SetRect(&r);
      break;
    }
    case SMNU_FLAG: SetFlags(static_cast<uint32_t>(word())); break;
    case SMNU_SUBTYPE: SetSubType(word()); break;
    case SMNU_KEY: HotKey().Add(static_cast<uint32_t>(word()), 0); break;
    case SMNU_ID: SetID(word()); break;
    case SMNU_TEXT:
    case SMNU_HELPTEXT: {
      const int32_t number = word();
      if (stream.Failed()) return 0;
      // The operand is a string number, not a text. When no string is found the text is set to
      // null, with a cast because a bare nullptr would fit both pointer overloads.
      const ZVString* s = table ? GetZVStrPtr(table, 0, number) : nullptr;
      if (code == SMNU_TEXT)
        s ? SetText(s) : SetText(static_cast<const char*>(nullptr));
      else
        s ? SetHelpText(s) : SetHelpText(static_cast<const char*>(nullptr));
      break;
    }
    case SMNU_STYLE: TranslateStyleChange(static_cast<uint32_t>(word())); break;
    case SMNU_PALETTE: Palette().Load(static_cast<uint32_t>(word())); break;
    case SMNU_ART_ID: SetImageID(static_cast<uint32_t>(word()), 0); break;
    case SMNU_PART: SetImagePart(word()); break;
    case SMNU_DELAY: Image().Animation().delay = static_cast<uint32_t>(word()); break;
    case SMNU_ANIMATE: {
      const int32_t kind = word();
      Image().Animation().mode = kind;
      if (kind == 0)
        Image().Animation().flags |= ZVDialogAnimation::kFollowImage;
      else
        Image().Animation().flags &= ~static_cast<uint32_t>(ZVDialogAnimation::kFollowImage);
      break;
    }
    case SMNU_USERDATA: SetUserData(static_cast<uint32_t>(word())); break;
    case SMNU_FONT: SetFontID(static_cast<uint32_t>(word())); break;
    case SMNU_VALUE: SetValue(word()); break;
    case SMNU_OPTION: SetOptions(static_cast<uint32_t>(word())); break;
    case SMNU_FORE_COLOR: SetColor(3, 0, static_cast<uint32_t>(word())); break;
    case SMNU_BACK_COLOR: SetColor(5, 0, static_cast<uint32_t>(word())); break;
    case SMNU_SUB_WIDTH: SetSubItemFixedWidth(word()); break;
    case SMNU_SUB_HEIGHT: SetSubItemFixedHeight(word()); break;
    case SMNU_ICON_WIDTH: SetSubItemIconAreaWidth(word()); break;
    case SMNU_ICON_HEIGHT: SetSubItemIconAreaHeight(word()); break;
    case SMNU_RANGE_LOW: SetRangeLow(word()); break;
    case SMNU_RANGE_HIGH: SetRangeHigh(word()); break;
    case SMNU_BUTTONMASK: SetButtonMask(static_cast<uint32_t>(word())); break;
    case SMNU_SND_HIGHLIGHT: SetSound(0, word(), 0); break;
    case SMNU_SND_UNHIGHLIGHT: SetSound(1, word(), 0); break;
    case SMNU_TEXTRECT: {
      const int32_t x = word(), y = word(), w = word(), h = word();
      if (stream.Failed()) return 0;
      SetTextRect(ZVLRect{x, y, ZVDialogEdge(x, w),
                          ZVDialogEdge(y, h)});
      break;
    }
    case SMNU_ART_POS: {
      const int32_t pos = word();
      SetPos(pos);
      Image().SetPos(pos);
      break;
    }
    case SMNU_INSET: SetInset(word()); break;
    case SMNU_TABSTOP: SetTabStop(word()); break;
    case SMNU_SND_PART_HIGHLIGHT:
    case SMNU_SND_PART_UNHIGHLIGHT: {
      const int32_t sound = word(), part = word();
      if (stream.Failed()) return 0;
      SetSound(code == SMNU_SND_PART_HIGHLIGHT ? 0 : 1, sound, part);
      break;
    }
    case SMNU_HOTKEY_HIGHLIGHT: SetHotkeyHighlighting(word()); break;
    default:
      // The length of an unknown part cannot be told, so there is no way to step over it and go
      // on.
      stream.Fail(kUnknownItemOpcode);
      return 0;
  }
  return stream.Failed() ? 0 : 1;
}

// ---- dialog records

int32_t ZVDialog::Unserialize(ZVDialogStream& stream) {
  while (stream.Peek() != SMNU_END) {
    if (stream.Peek() != SMNU_DIALOG) {
      stream.SkipItem();
      continue;
    }
    stream.Next();
    while (stream.Peek() != SMNU_END) {
      // Peeked and not taken, because SkipPart in the default case reads the opcode itself; the
      // other cases take it with their own Next().
      const int32_t code = stream.Peek();
      auto word = [&stream]() { return stream.Next(); };
      switch (code) {
        case SMNU_RECT: {
          stream.Next();
          int32_t x = word(), y = word();
          const int32_t w = word(), h = word();
          if (stream.Failed()) break;
          // Both must be -1 to centre the dialog; a single -1 stays a coordinate. Width and height
          // are kept as lengths, while an item's rectangle is turned into edges.
          if (x == -1 && y == -1) x = y = 0, mPosCode = POS_CENTER;
          mX = x, mY = y, mWidth = w, mHeight = h;
          break;
        }
        case SMNU_FLAG: stream.Next(), SetFlags(static_cast<uint32_t>(word())); break;
        case SMNU_STYLE: {
          stream.Next();
          const int32_t style = word();
          if (stream.Failed()) break;
          // One opcode carries two kinds of value: 2 is the frame style FRAME_IMAG, while 0x10000
          // (STYLE_BEVELED) is a style bit.
          if (style < 4)
            SetFrameStyle(style);
          else
            SetStyle(static_cast<uint32_t>(style));
          break;
        }
        case SMNU_PALETTE: stream.Next(), mPalette.Load(static_cast<uint32_t>(word())); break;
        case SMNU_ART_ID: stream.Next(), mImage.SetID(static_cast<uint32_t>(word())); break;
        case SMNU_PART: stream.Next(), mImage.SetPart(word()); break;
        case SMNU_FONT: stream.Next(), mFont.Load(static_cast<uint32_t>(word())); break;
        case SMNU_SND_HIGHLIGHT: stream.Next(), SetSoundForAllItemTypes(0, word()); break;
        case SMNU_SND_UNHIGHLIGHT: stream.Next(), SetSoundForAllItemTypes(1, word()); break;
        case SMNU_ART_POS: stream.Next(), mImage.SetPos(word()); break;
        case SMNU_SND_PART_HIGHLIGHT:
        case SMNU_SND_PART_UNHIGHLIGHT: {
          stream.Next();
          const int32_t type = word(), part = word(), sound = word();
          if (stream.Failed()) break;
          // Type from bit 16 up, unhighlight mark in bit 8, part in the low byte: type 6, part 2,
          // unhighlight gives 0x60102.
          uint32_t key = static_cast<uint32_t>(type) << 16 | (static_cast<uint32_t>(part) & 0xFF);
          if (code == SMNU_SND_PART_UNHIGHLIGHT) key |= 0x100;
          SetSound(key, sound);
          break;
        }
        case SMNU_HOTKEY_HIGHLIGHT: stream.Next(), SetHotkeyHighlighting(word()); break;
        default: stream.SkipPart(SMNU_DIALOG); break;
      }
    }
    stream.Next();
  }
  return stream.Failed() ? 0 : 1;
}

int32_t ZVDialog::AddItem(ZVDialogStream& stream, ZVDialogItem* before) {
  // Walks the whole list first, so a malformed one is found before any item exists. A result of 0
  // can mean an empty list or a fault; stream.Failed() tells which.
  if (stream.GetItemCount() == 0) return 0;
  std::vector<ZVDialogItem*> made;
  ZVStrTbl* table = mTextTable.GetTable();
  while (stream.Peek() != SMNU_END) {
    const int32_t type = stream.Peek();
    if (type == SMNU_DIALOG) {
      stream.SkipItem();
      continue;
    }
    ZVDialogItem* item = ZVDialog_MakeItem(type, &stream, table);
    if (!item) {
      stream.Fail(kUnknownType);
      break;
    }
    AddItem(item, before);
    made.push_back(item);
    // Keeps the template's order at the insertion point: with X as before, records A and B end up
    // as A, B, X, because NextItem(A) is X again.
    before = NextItem(item);
  }
  if (!stream.Failed()) return 1;
  // No partial dialog from a faulty template.
  for (ZVDialogItem* item : made) RemoveItem(reinterpret_cast<intptr_t>(item), kFindPointer);
  return 0;
}

int32_t ZVDialog::AddItemList(ZVDialogStream& stream) {
  // The result is not tested, since 0 also stands for an empty list, which counts as success here.
  AddItem(stream, nullptr);
  if (stream.Failed()) return 0;
  InitItems();
  return 1;
}

namespace {

// The bytes of the "SMNU" resource, or false when there is none.
bool ReadTemplate(ZVLibHeader* lib, uint32_t id, std::vector<uint8_t>* out) {
  ZVLibDataEntry* entry = nullptr;
  std::unique_ptr<ibstream> in(ZVLibManager::Instance()->GetStream(lib, kSMNU, id, &entry));
  if (!in || !entry) return false;
  const int32_t size = entry->GetDataSize();
  if (size < 0) return false;
  out->resize(static_cast<size_t>(size));
  in->SetSubStream(0, static_cast<uint32_t>(size), true);
  // A failed read still returns true, but with no bytes; the stream made from them then fails at
  // its first Peek, and the fault is logged there.
  if (size > 0 && in->Read(out->data(), size) != 0) out->clear();
  return true;
}

}  // namespace

int32_t ZVDialog::AddItemList(ZVLibHeader* lib, uint32_t id) {
  std::vector<uint8_t> bytes;
  if (!ReadTemplate(lib, id, &bytes)) return 0;
  ZVDialogStream stream = ZVDialogStream::FromBytes(bytes.data(), bytes.size());
  return AddItemList(stream);
}

// ---- the manager's side

ZVDialog* ZVDialogManager::CreateFromTemplate(ZVDialogStream& stream, ZVLibHeader* lib, uint32_t id, bool visible,
                                              bool acceptsInput) {
  auto* dialog = new ZVDialog(0, 0, 0, 0, 0, 0, visible ? 0u : static_cast<uint32_t>(FLAG_DLG_HIDDEN), nullptr);
  dialog->AcceptsInput(acceptsInput);
  Add(dialog);
  // Has to come before AddItemList, because items look up their text numbers while they are read.
  // 0xFFFFFFFF stands for no string table.
  if (id != 0xFFFFFFFFu) dialog->TextTable().Load(id, lib);
  dialog->Unserialize(stream);
  // Back to the start for the second pass: Unserialize took the dialog records, AddItemList skips
  // them and reads the items.
  stream.Reset();
  if (!stream.Failed()) dialog->AddItemList(stream);
  // The manager was given the dialog before it was read, so it has to let go of the pointer before
  // the delete.
  if (stream.Failed()) {
    Remove(dialog);
    delete dialog;
    return nullptr;
  }
  dialog->Init();
  return dialog;
}

// The same id names the template and its string table, and becomes the dialog's ID once creation
// has succeeded.
ZVDialog* ZVDialogManager::CreateFromTemplate(ZVLibHeader* lib, uint32_t id, bool visible, bool acceptsInput) {
  std::vector<uint8_t> bytes;
  if (!ReadTemplate(lib, id, &bytes)) return nullptr;
  ZVDialogStream stream = ZVDialogStream::FromBytes(bytes.data(), bytes.size());
  ZVDialog* dialog = CreateFromTemplate(stream, lib, id, visible, acceptsInput);
  if (dialog) dialog->SetID(id);
  return dialog;
}

// Builds an empty item that is not yet in a dialog. An unknown type is fatal here, whereas AddItem
// reports one found in a template through stream.Fail.
ZVDialogItem* ZVDialogManager::CreateItem(int32_t type) {
  ZVDialogItem* item = ZVDialog_MakeItem(type, nullptr, nullptr);
  if (!item) fatal("Unknown type");
  return item;
}
