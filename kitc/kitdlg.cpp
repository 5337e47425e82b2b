/*
 * Turns a dialog written as text into an SMNU record of 32-bit words and, when it holds any texts,
 * a STRT string table with the same id. Encoder walks the text with the toolkit's own tokenizer
 * and fills a KitDlgTemplate; the byte writers then turn its words and texts into the two
 * resources. Compile accepts them only if the dialog read from the text and the one read from the
 * bytes write out as the same text. Verify later repeats that comparison through the dialog
 * manager and draws the dialog on a canvas to see that its face, edge, texts and bars show.
 */
#include "kitdlg.h"

#include <algorithm>
#include <climits>
#include <istream>
#include <memory>
#include <sstream>

#include "bstream.h"
#include "kitcanvas.h"
#include "kitdriver.h"
#include "kitpanels.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialog.h"
#include "zvdialogcolor.h"
#include "zvdialogdefs.h"
#include "zvdialogimage.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"
#include "zvdialogtext.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvrect.h"
#include "zvstrtbl.h"
#include "zvttipmanager.h"

namespace {

const uint32_t kSMNU = ZVMakeID("SMNU");
const uint32_t kSTRT = ZVMakeID("STRT");
// The kit's dialog palette and font (in kitui), which the game's dialogs
// that name none are drawn with.
const uint32_t kDialogPalette = ZVMakeID("TTIP");
const uint32_t kDialogFont = ZVMakeID("fnt7");

// Keeps the low byte of each character, so a code above 0xFF folds: 0x0141 comes out as 0x41.
// Texts are stored and compared in this narrowed form.
std::string Narrow(const ZVString& s) {
  std::string out;
  out.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i) & 0xFF);
  return out;
}

// The comma counts as blank space, so LineAt steps over it between arguments just as it does over
// line ends.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// The line of the next token at or after pos: what a reader read next from
// there. Past the last token, the last line that holds anything.
int32_t LineAt(const std::string& text, int32_t pos) {
  // A negative position counts as the end of the text, and one past the end is clamped to it, so
  // the loops below never index outside the string.
  size_t i = pos < 0 ? text.size() : std::min(static_cast<size_t>(pos), text.size());
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
    } else if (text[i] == '#') {
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    } else {
      break;
    }
  }
  // No token follows, so the position backs up over the trailing blanks and line ends; an error
  // about a missing END then points at written text and not at the empty tail.
  if (i == text.size())
    while (i > 0 && IsSeparator(text[i - 1])) --i;
  int32_t line = 1;
  for (size_t k = 0; k < i; ++k) {
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))) ++line;
  }
  return line;
}

// Counted colour parts and the keyword's line.
bool IsColourList(int32_t code) {
  // Both tests are ranges, so they hold only while the SMNU codes of the colour keywords stay next
  // to each other in their present order.
  return (code >= SMNU_IFORE_COLOR && code <= SMNU_FBACK_COLOR) ||
         (code >= SMNU_FFORE_HIGHLIGHT_COLOR && code <= SMNU_FBACK_SELECTION_COLOR);
}

// Reads the source as ZVDialog::UnserializeFromText does, token object for
// token object (a reader that makes a new tokenizer on the stream is
// mirrored by a new one here), and writes the words.
class Encoder {
 public:
  // Path, text, template and diagnosis are held by reference and must outlive the encoder. It
  // serves for one run, since the stream is not wound back.
  Encoder(const std::string& path, const std::string& text, KitDlgTemplate& out, KitDiag& diag)
      : mPath(path), mText(text), mBuf(text.data(), text.size()), mIs(&mBuf), mIn(mIs), mOut(out), mDiag(diag) {}

  // Writes the dialog header, then one block per item, until the text runs out between blocks.
  // False means diag holds the line and the reason, and the template is only partly filled.
  bool Run() {
    // The tokenizer takes a 00 for the end of the text.
    const size_t nul = mText.find('\0');
    if (nul != std::string::npos)
      return Fail(LineAt(mText, static_cast<int32_t>(nul)), "a 00 byte in the dialog text");
    if (!Header()) return false;
    for (int32_t index = 0;; ++index) {
      // Taken before the token is read, so that a message or a block line names the line the
      // keyword itself stands on.
      const int32_t at = mIn.tellg();
      int32_t type = 0;
      {
        // This tokenizer reads the type word alone and is gone before Item makes its own on the
        // same stream.
        ZVDLGToken t(mIn);
        // Running out of tokens is the normal end here, whereas inside a block it is an error.
        if (!t.ReadDefault()) break;
        if (!t.Translate(ZVD_TypesTable, &type))
          return Fail(LineAt(mText, at), "\"" + Narrow(t.GetStr()) + "\" is no item type (the items would end here)");
      }
      if (type == DLGITEM_DIALOG) return Fail(LineAt(mText, at), "a second DIALOG block");
      mOut.blockLines.push_back(LineAt(mText, at));
      if (!Item(type, index)) return false;
    }
    // One more END after the last item's own closes the list of items; a dialog without items has
    // it right after the header's END.
    mOut.words.push_back(SMNU_END);
    return true;
  }

 private:
  // Returns false in every case, so a caller can report and leave in one statement.
  bool Fail(int32_t line, const std::string& what) {
    mDiag = {mPath, line, what};
    return false;
  }

  void Put(std::initializer_list<int32_t> words) { mOut.words.insert(mOut.words.end(), words); }

  // Gives equal texts one number, counted from 0 in order of first use: "OK", "Cancel", "OK" yield
  // 0, 1, 0. The number is the string's place in the STRT table, so the texts must never be
  // reordered after this.
  int32_t TextNumber(const ZVString& s) {
    const std::string text = Narrow(s);
    for (size_t i = 0; i < mOut.texts.size(); ++i)
      if (mOut.texts[i] == text) return static_cast<int32_t>(i);
    mOut.texts.push_back(text);
    return static_cast<int32_t>(mOut.texts.size() - 1);
  }

  // Reads the DIALOG block through its END, writing each part as its code followed by its values.
  // Parts keep the order of the source, and one tokenizer serves the whole block.
  bool Header() {
    ZVDLGToken t(mIn);
    const int32_t start = mIn.tellg();
    int32_t type = 0;
    if (!t.ReadDefault() || !t.Translate(ZVD_TypesTable, &type) || type != DLGITEM_DIALOG)
      return Fail(LineAt(mText, start), "a dialog begins with its DIALOG block");
    mOut.blockLines.push_back(LineAt(mText, start));
    Put({SMNU_DIALOG});
    for (;;) {
      const int32_t at = mIn.tellg();
      const int32_t line = LineAt(mText, at);
      int32_t code = 0;
      if (!t.ReadDefault()) return Fail(line, "the DIALOG block has no END");
      // Copied before any argument is read, because the tokenizer's string changes with each read
      // and the messages below must still name the keyword.
      const std::string word = Narrow(t.GetStr());
      if (!t.Translate(ZVD_ItemPartTable, &code)) return Fail(line, "\"" + word + "\" is no part keyword");
      auto bad = [&]() { return Fail(line, "the dialog's " + word + " line is refused by the text reader"); };
      int32_t v = 0;
      uint32_t id = 0;
      switch (code) {
        case SMNU_END: Put({SMNU_END}); return true;
        case SMNU_RECT: {
          ZVLRect r;
          if (!t.ParseRECTArgs(&r)) return bad();
          // The binary form reads (-1, -1) as "centred at (0, 0)".
          if (r.left == -1 && r.top == -1)
            return Fail(line, "a dialog RECT at (-1, -1): a binary template would centre the dialog");
          Put({SMNU_RECT, r.left, r.top, r.right, r.bottom});
          break;
        }
        case SMNU_FLAG:
          if (!t.ParseFLAGArgs(&v)) return bad();
          // A flag value of zero gets no record at all; the item blocks follow the same rule.
          if (v != 0) Put({SMNU_FLAG, v});
          break;
        case SMNU_STYLE:
          if (!t.ParseHEADERSTYLEArgs(&v)) return bad();
          Put({SMNU_STYLE, v});
          break;
        case SMNU_PALETTE:
        case SMNU_FONT:
        case SMNU_ART_ID:
        case SMNU_SND_HIGHLIGHT:
        case SMNU_SND_UNHIGHLIGHT:
          if (!t.ParseZVIDArg(&id)) return bad();
          Put({code, static_cast<int32_t>(id)});
          break;
        case SMNU_PART:
          if (!t.ParseINTArg(&v)) return bad();
          Put({SMNU_PART, v});
          break;
        case SMNU_ART_POS:
          if (!t.ParsePOSArg(&v)) return bad();
          Put({SMNU_ART_POS, v});
          break;
        case SMNU_SND_PART_HIGHLIGHT:
        case SMNU_SND_PART_UNHIGHLIGHT: {
          uint32_t part = 0;
          // The item type comes from a word, the part and the sound from ids. An item block has no
          // type word here and writes the other two the other way round, so the two cases cannot
          // share code.
          if (!t.ReadDefault() || !t.Translate(ZVD_TypesTable, &v)) return bad();
          if (!t.ParseZVIDArg(&part) || !t.ParseZVIDArg(&id)) return bad();
          // The dialog record: item type, part, sound.
          Put({code, v, static_cast<int32_t>(part), static_cast<int32_t>(id)});
          break;
        }
        case SMNU_HOTKEY_HIGHLIGHT:
          if (!t.ReadDefault() || !t.Translate(ZVD_HotkeyHighlightTable, &v)) return bad();
          Put({SMNU_HOTKEY_HIGHLIGHT, v});
          break;
        default: return Fail(line, word + " is no part of the DIALOG block");
      }
    }
  }

  // The rest of the line as ZVDialogHotKey::UnserializeFromText reads it;
  // nothing when no key stands there.
  void HotKey(int32_t code) {
    // Key and modifiers share one word, the modifiers in the upper half: key 0x41 with modifier
    // bits 2 gives 0x00020041. A line without a key writes nothing and is no error.
    ZVDLGToken h(mIn);
    int32_t key = 0;
    if (!h.ParseHOTKEYArg(&key)) return;
    uint32_t modifiers = 0;
    // An empty token ends the line. A word that is no modifier is passed over, and the modifiers
    // after it still count.
    for (;;) {
      int32_t m = 0;
      if (h.ParseHOTKEYMODArg(&m))
        modifiers |= static_cast<uint32_t>(m);
      else if (h.GetStr().length() == 0)
        break;
    }
    Put({code, static_cast<int32_t>(static_cast<uint32_t>(key) | modifiers << 16)});
  }

  // One list entry after ENTRY_START, as the item reader's entry reader
  // takes it. Only a list keeps rows from a template.
  bool Entry(int32_t type, int32_t line) {
    // The parts are collected first and written only at ENTRY_END, so their order in the source
    // does not matter and a repeated part keeps its last value. The line passed in is that of
    // ENTRY_START, used when the end is missing.
    ZVDLGToken t(mIn);
    std::unique_ptr<ZVString> text, help;
    uint32_t id = 0;
    int32_t part = 0, subPart = 0, frame = 0;
    for (;;) {
      const int32_t at = mIn.tellg();
      int32_t code = 0;
      if (!t.ReadDefault()) return Fail(line, "the list entry has no ENTRY_END");
      const std::string word = Narrow(t.GetStr());
      if (!t.Translate(ZVD_ItemPartTable, &code)) return Fail(LineAt(mText, at), "\"" + word + "\" is no part keyword");
      if (code == SMNU_ENTRY_END) break;
      ZVString* s = nullptr;
      bool ok = true;
      switch (code) {
        case SMNU_TEXT:
        case SMNU_HELPTEXT:
          ok = t.ParseTEXTArg(&s) != 0;
          // The pointer handed back is owned from here on; a second TEXT or HELPTEXT in the same
          // entry frees the first.
          if (ok) (code == SMNU_TEXT ? text : help).reset(s);
          break;
        case SMNU_ART_ID: ok = t.ParseZVIDArg(&id) != 0; break;
        case SMNU_PART: ok = t.ParseINTArg(&part) != 0; break;
        case SMNU_SUB_PART_1: ok = t.ParseINTArg(&subPart) != 0; break;
        case SMNU_SUB_PART_2: ok = t.ParseINTArg(&frame) != 0; break;
        default: break;  // a lone word
      }
      if (!ok) return Fail(LineAt(mText, at), "the entry's " + word + " line is refused by the text reader");
    }
    // Entries of other item types are still read to their end, which keeps the stream in step and
    // reports bad lines, but they leave no words.
    if (type != DLGITEM_LIST) return true;
    // Written in a fixed order, with parts that are absent or zero left out, so an entry with no
    // parts is just its start and end codes.
    Put({SMNU_ENTRY_START});
    if (text) Put({SMNU_TEXT, TextNumber(*text)});
    if (help) Put({SMNU_HELPTEXT, TextNumber(*help)});
    if (id != 0) Put({SMNU_ART_ID, static_cast<int32_t>(id)});
    if (part != 0) Put({SMNU_PART, part});
    if (subPart != 0) Put({SMNU_SUB_PART_1, subPart});
    if (frame != 0) Put({SMNU_SUB_PART_2, frame});
    Put({SMNU_ENTRY_END});
    return true;
  }

  // Reads one item block through its END. The index is the item's place among the items, from 0,
  // and serves as its number when the ID line leaves that open.
  bool Item(int32_t type, int32_t index) {
    ZVDLGToken t(mIn);
    Put({type});
    // The ID is only noted while reading and is written last, just before END; with several ID
    // lines the last one counts.
    bool idSeen = false, idExplicit = false;
    int32_t idValue = 0;
    for (;;) {
      const int32_t at = mIn.tellg();
      const int32_t line = LineAt(mText, at);
      int32_t code = 0;
      if (!t.ReadDefault()) return Fail(line, "the item block has no END");
      const std::string word = Narrow(t.GetStr());
      if (!t.Translate(ZVD_ItemPartTable, &code)) return Fail(line, "\"" + word + "\" is no part keyword");
      auto bad = [&]() { return Fail(line, "the " + word + " line is refused by the text reader"); };
      if (code == SMNU_END) break;
      if (code == SMNU_KEY || (code >= SMNU_KEY_USA && code <= SMNU_KEY_LAST)) {
        HotKey(code);
        continue;
      }
      if (IsColourList(code)) {
        // Up to three colours, ended early by an empty token, with the count written ahead of
        // them: two colours a and b give the code, 2, a, b. A keyword with no colour after it
        // writes nothing.
        std::vector<int32_t> colours;
        for (int32_t i = 0; i < 3; ++i) {
          int32_t c = 0;
          t.ParseCOLORLISTArg(&c);
          if (t.GetStr().length() == 0) break;
          colours.push_back(c);
        }
        if (!colours.empty()) {
          Put({code, static_cast<int32_t>(colours.size())});
          mOut.words.insert(mOut.words.end(), colours.begin(), colours.end());
        }
        continue;
      }
      int32_t v = 0;
      uint32_t id = 0;
      switch (code) {
        case SMNU_RECT:
        case SMNU_TEXTRECT: {
          ZVLRect r;
          if (!t.ParseRECTArgs(&r)) return bad();
          Put({code, r.left, r.top, r.right, r.bottom});
          break;
        }
        case SMNU_FLAG:
          if (!t.ParseFLAGArgs(&v)) return bad();
          if (v != 0) Put({SMNU_FLAG, v});
          break;
        case SMNU_ID: {
          ZVString* name = nullptr;
          bool isExplicit = false;
          const int32_t ok = t.ParseIDArgs(&name, &v, &isExplicit);
          // Only the number goes into the words, so the name is freed at once, before the result
          // is looked at, and both ways out are covered.
          delete name;
          if (!ok) return bad();
          idSeen = true, idValue = v, idExplicit = isExplicit;
          break;
        }
        case SMNU_TEXT:
        case SMNU_HELPTEXT: {
          ZVString* text = nullptr;
          if (!t.ParseTEXTArg(&text)) return bad();
          std::unique_ptr<ZVString> owned(text);
          Put({code, TextNumber(*owned)});
          break;
        }
        case SMNU_STYLE:
          if (!t.ParseITEMSTYLEArgs(&v)) return bad();
          Put({SMNU_STYLE, v});
          break;
        case SMNU_PALETTE:
        case SMNU_ART_ID:
        case SMNU_FONT:
        case SMNU_SND_HIGHLIGHT:
        case SMNU_SND_UNHIGHLIGHT:
          if (!t.ParseZVIDArg(&id)) return bad();
          Put({code, static_cast<int32_t>(id)});
          break;
        case SMNU_SUBTYPE:
        case SMNU_PART:
        case SMNU_DELAY:
        case SMNU_VALUE:
        case SMNU_SUB_WIDTH:
        case SMNU_SUB_HEIGHT:
        case SMNU_ICON_WIDTH:
        case SMNU_ICON_HEIGHT:
        case SMNU_RANGE_LOW:
        case SMNU_RANGE_HIGH:
        case SMNU_INSET:
        case SMNU_TABSTOP:
          if (!t.ParseINTArg(&v)) return bad();
          Put({code, v});
          break;
        case SMNU_ANIMATE: {
          // An unknown mode word changes nothing and is accepted.
          ZVDialogAnimation a;
          // INT32_MIN marks the mode as untouched. If it is still there after parsing, the word
          // was unknown and no ANIMATE record is written.
          a.mode = INT32_MIN;
          if (!t.ParseANIMATEArgs(&a)) return bad();
          if (a.mode != INT32_MIN) Put({SMNU_ANIMATE, a.mode});
          break;
        }
        case SMNU_OPTION:
          if (!t.ParseOPTIONSArg(&v)) return bad();
          Put({SMNU_OPTION, v});
          break;
        case SMNU_FORE_COLOR:
        case SMNU_BACK_COLOR:
          if (!t.ParseCOLORLISTArg(&v)) return bad();
          Put({code, v});
          break;
        case SMNU_ENTRY_START:
          // The text reader gives a combo box the rows, which a binary
          // record cannot hold (nor the text writer write, so the check
          // below would not see them go).
          if (type == DLGITEM_COMBOBOX) return Fail(line, "a COMBOBOX's list entries have no binary form");
          if (!Entry(type, line)) return false;
          break;
        case SMNU_BUTTONMASK:
          if (!t.ParseBUTTONMASKArg(&v)) return bad();
          Put({SMNU_BUTTONMASK, v});
          break;
        case SMNU_SND_PART_HIGHLIGHT:
        case SMNU_SND_PART_UNHIGHLIGHT: {
          uint32_t part = 0;
          if (!t.ParseZVIDArg(&part) || !t.ParseZVIDArg(&id)) return bad();
          // The item record: sound, then part.
          Put({code, static_cast<int32_t>(id), static_cast<int32_t>(part)});
          break;
        }
        case SMNU_ART_POS:
          if (!t.ParsePOSArg(&v)) return bad();
          Put({SMNU_ART_POS, v});
          break;
        case SMNU_HOTKEY_HIGHLIGHT:
          if (!t.ReadDefault() || !t.Translate(ZVD_HotkeyHighlightTable, &v)) return bad();
          Put({SMNU_HOTKEY_HIGHLIGHT, v});
          break;
        default:  // PTEXT, PZVSTRTEXT, ENTRY_END, SUB_PART_1, SUB_PART_2
          return Fail(line, word + " is no part of an item block");
      }
    }
    // As the text reader numbers the items it reads.
    if (idSeen) Put({SMNU_ID, idValue == -1 && !idExplicit ? index : idValue});
    // One entry for each item, in item order, including those without an ID line. With no explicit
    // number a -1 becomes the index, so the third item gets 2, while an explicit -1 stays -1.
    mOut.itemIDs.push_back(idSeen ? (idValue == -1 && !idExplicit ? index : idValue) : KitDlgTemplate::kNoItemID);
    Put({SMNU_END});
    return true;
  }

  const std::string& mPath;
  const std::string& mText;
  // Buffer, stream and reader are each built on the one before, and members are initialised in
  // order of declaration, so these three must stay in this order.
  ZVMemReadBuf mBuf;
  std::istream mIs;
  ibstream mIn;
  KitDlgTemplate& mOut;
  KitDiag& mDiag;
};

// The first line where two texts differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (;;) {
    const bool ha = static_cast<bool>(std::getline(sa, la));
    const bool hb = static_cast<bool>(std::getline(sb, lb));
    // Both texts ended with no line differing, which still happens when they differ only in a
    // final line end; the result is then empty.
    if (!ha && !hb) return {};
    // The text that ended first shows as "(end)", so surplus lines in the other one are reported
    // as a difference.
    if (!ha) la = "(end)";
    if (!hb) lb = "(end)";
    if (la != lb) {
      while (!la.empty() && la.back() == '\r') la.pop_back();
      while (!lb.empty() && lb.back() == '\r') lb.pop_back();
      return "\"" + la + "\" from the text, \"" + lb + "\" from the template";
    }
  }
}

// The block a line of the written text falls in: 0 the dialog, then the
// items. Blocks end with an empty line.
size_t BlockOfFirstDifference(const std::string& a, const std::string& b) {
  size_t block = 0;
  // The test takes lines to end in CR LF, so an empty line shows as an LF two characters after
  // another: in "END\r\n\r\n" they stand at 4 and 6. Counting stops at the first unequal character
  // or the end of the shorter text.
  for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
    if (a[i] == '\n' && i >= 2 && a[i - 2] == '\n') ++block;
  return block;
}

// The dialog and tooltip managers the readers make on first use, deleted
// again when the scope made them: kitc leaves no process-wide objects
// behind.
class ToolkitScope {
 public:
  ToolkitScope()
      : mDialogs(ZVDialogManager::InstanceIfAny() != nullptr), mTips(ZVTTipManager::InstanceIfAny() != nullptr) {}
  // A manager that was there when the scope began is left alone, so scopes may nest and a caller's
  // own managers survive.
  ~ToolkitScope() {
    if (!mDialogs) ZVDialogManager::SetInstance(nullptr);
    if (!mTips) ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
  }
  ToolkitScope(const ToolkitScope&) = delete;
  ToolkitScope& operator=(const ToolkitScope&) = delete;

 private:
  bool mDialogs, mTips;
};

// Only SMNU can be asked for; the STRT table comes along with it from Compile.
bool Accepts(uint32_t type) { return type == kSMNU; }

// Nothing is added to out until every check has passed, so a failed source leaves no half pair
// behind.
bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  KitDlgTemplate t;
  if (!KitDlgEncode(src.path, src.text, t, diag)) return false;
  if (!KitCheckPanelItems(src, t, diag)) return false;
  KitResource smnu{kSMNU, src.id, src.name, KitDlgSmnuBytes(t.words)};
  KitResource strt{kSTRT, src.id, src.name, t.texts.empty() ? std::string() : KitDlgStrtBytes(t.texts)};

  // The template must make the dialog the text makes.
  ToolkitScope toolkit;
  // Both dialogs are declared after the scope and so are destroyed before it takes the managers
  // down.
  std::unique_ptr<ZVDialog> fromText(KitDlgFromText(src.text));
  if (!fromText) {
    diag = {src.path, t.blockLines.front(), "the text reader refuses the dialog block"};
    return false;
  }
  std::unique_ptr<ZVDialog> fromTemplate(KitDlgFromTemplate(smnu.bytes, t.texts.empty() ? nullptr : &strt.bytes));
  const std::string expect = KitDlgText(*fromText);
  // A template that makes no dialog counts as empty text, so it ends up in the same mismatch
  // report.
  const std::string got = fromTemplate ? KitDlgText(*fromTemplate) : std::string();
  if (expect != got) {
    // A difference after the last block's empty line counts one block too many: with three block
    // lines the count can reach 3, and the limit brings it back to 2.
    const size_t block = std::min(BlockOfFirstDifference(expect, got), t.blockLines.size() - 1);
    diag = {src.path, t.blockLines[block], "the binary template reads back otherwise: " + FirstDifference(expect, got)};
    return false;
  }
  out.push_back(std::move(smnu));
  if (!t.texts.empty()) out.push_back(std::move(strt));
  return true;
}

// The template is made again through the manager from the libraries the
// driver has open, as the game makes it, and must give the dialog its
// bytes give with the kit's own string table.
bool Verify(const KitResource& res, const KitLookup& kit, KitDiag& diag) {
  // Compiled bytes have no source line to point at.
  diag.line = 0;
  const std::string what = "SMNU " + KitIdText(res.id);
  // A string table is checked by itself, for holding at least one string; its texts are compared
  // when the SMNU of the same id is verified.
  if (res.type == kSTRT) {
    ZVStringStrTbl table(res.bytes.data(), static_cast<int32_t>(res.bytes.size()));
    if (table.GetCount() > 0) return true;
    diag.what = "STRT " + KitIdText(res.id) + ": the string table reader finds no string";
    return false;
  }
  // Before any font loads: it registers the font reader.
  KitDlgDrawing drawing;
  // Made after the drawing set-up, so the managers go before the fonts and the blitter are shut
  // down.
  ToolkitScope toolkit;
  std::unique_ptr<ZVDialog> expected(KitDlgFromTemplate(res.bytes, kit.Find(kSTRT, res.id)));
  ZVDialogManager* manager = ZVDialogManager::Instance();
  // The defaults must be in place before the dialog is made and drawn.
  manager->SetDefaultPalette(kDialogPalette);
  manager->SetDefaultFont(kDialogFont);
  ZVDialog* made = manager->CreateFromTemplate(nullptr, res.id, false, false);
  if (!made || !expected) {
    diag.what = what + ": the dialog manager makes no dialog of it";
    if (made) manager->Remove(made), delete made;
    return false;
  }
  const bool same = KitDlgText(*made) == KitDlgText(*expected);
  std::string fault;
  // A dialog that already differs is not drawn; drawn then counts as true, so the message about
  // the difference is not overwritten.
  const bool drawn = !same || KitDlgCheckDrawing(*made, fault);
  // The dialog is taken out of the manager before it is deleted, so the manager is not left
  // holding a dead pointer.
  manager->Remove(made);
  delete made;
  if (!same) diag.what = what + ": the dialog manager makes another dialog of it";
  if (!drawn) diag.what = what + ": " + fault;
  return same && drawn;
}

// A dialog colour as a 5-6-5 pixel; false when it names no colour.
bool Pixel565(uint32_t colour, uint16_t& pixel) {
  // With COLOR_RGB set the low 24 bits are converted, so 0xFFFFFF becomes 0xFFFF; without it the
  // low 16 bits are taken as the finished pixel. The pixel is left unchanged when the result is
  // false.
  if (!ZVDialogColorUsable(colour)) return false;
  pixel = (colour & COLOR_RGB) ? KitCanvas::Pixel565(colour & 0xFFFFFF) : static_cast<uint16_t>(colour);
  return true;
}

// A plain thermometer (no images) fills its level in colour 14 and, when
// that is left to the levels above, in colour 2, the dark edge of every
// panel: on a panel's face or picture a gauge so drawn looks dark at any
// level. Such a bar needs a fill colour of its own (IFORE_COLOR) that is
// neither the dialog's edge nor its face.
bool ThermometerFillSeen(const ZVDialog& dialog, ZVDialogItem& item, std::string& fault) {
  if (item.GetType() != DLGITEM_SCROLLBAR || !item.Style().HasStyle(STYLE_THERMOMETER)) return true;
  const uint32_t base = item.Style().GetBaseStyle();
  // Bars with a base style are passed over, except a tiled STYLE_IMAG_BUTTON, which is checked
  // like a plain one.
  if (base != 0 && !(base == STYLE_IMAG_BUTTON && item.Style().HasStyle(STYLE_TILED))) return true;
  const std::string name = "item " + std::to_string(item.GetID()) + " (a bar)";
  uint16_t fill = 0, edge = 0, face = 0;
  if (!Pixel565(item.GetColor(14, 0), fill)) {
    fault = name + " has no fill colour of its own (IFORE_COLOR): its level is drawn in the dark edge colour";
    return false;
  }
  // The comparison is made between 5-6-5 pixels, so two colours that differ only in bits lost
  // there count as the same. An edge or face without a usable colour cannot clash.
  const bool onEdge = Pixel565(dialog.GetColor(2, 0), edge) && fill == edge;
  const bool onFace = Pixel565(dialog.GetColor(0, 0), face) && fill == face;
  if (onEdge || onFace) {
    fault = name + " is filled in the dialog's edge or face colour: its level does not show";
    return false;
  }
  return true;
}

// Right and bottom are exclusive, and the rectangle is cut to the canvas first, so one that lies
// partly or wholly outside is counted without reading past the pixels.
int32_t CountPixels(const KitCanvas& canvas, const ZVLRect& r, uint16_t value) {
  int32_t n = 0;
  for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, canvas.GetHeight()); ++y)
    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, canvas.GetWidth()); ++x)
      n += canvas.Pixel(x, y) == value;
  return n;
}

}  // namespace

// The template is emptied first, so one object can be used for several sources.
bool KitDlgEncode(const std::string& path, const std::string& text, KitDlgTemplate& out, KitDiag& diag) {
  out = KitDlgTemplate();
  return Encoder(path, text, out, diag).Run();
}

// Writes each word low byte first whatever the host's byte order: 0x00020041 becomes 41 00 02 00,
// and -1 becomes four FF bytes.
std::string KitDlgSmnuBytes(const std::vector<int32_t>& words) {
  std::string out;
  out.reserve(words.size() * 4);
  for (int32_t w : words)
    for (int s = 0; s < 32; s += 8) out += static_cast<char>((static_cast<uint32_t>(w) >> s) & 0xFF);
  return out;
}

// The strings go in by their place in the vector, which is the number the TEXT and HELPTEXT words
// refer to.
std::string KitDlgStrtBytes(const std::vector<std::string>& texts) {
  ZVStringStrTbl table;
  for (const std::string& t : texts) {
    const ZVString s(t.data(), static_cast<int>(t.size()));
    table.Append(&s);
  }
  std::ostringstream bytes;
  obstream out(bytes);
  table.Serialize(out);
  return bytes.str();
}

// Clears the items' ID names in the dialog passed in, since the template carries only numbers and
// a name from the text would otherwise show as a difference.
std::string KitDlgText(ZVDialog& dialog) {
  for (ZVDialogItem* item = dialog.FirstItem(); item; item = dialog.NextItem(item)) item->SetIDName(nullptr);
  std::ostringstream bytes;
  obstream out(bytes);
  dialog.SerializeToText(out);
  return bytes.str();
}

// The caller owns the dialog; null means the text was refused. It makes the dialog manager if
// there is none, so callers hold a ToolkitScope.
ZVDialog* KitDlgFromText(const std::string& text) {
  ZVMemReadBuf buf(text.data(), text.size());
  std::istream is(&buf);
  ibstream in(is);
  return ZVDialogManager::Instance()->UnserializeFromText(in);
}

// CreateFromTemplate's steps, with the table in hand instead of a library.
ZVDialog* KitDlgFromTemplate(const std::string& smnu, const std::string* strt) {
  // The caller owns the result. Null for strt gives a dialog without a string table, which suits a
  // template with no texts.
  ZVDialogStream stream = ZVDialogStream::FromBytes(smnu.data(), smnu.size());
  // A table made in memory goes with its last reference: the dialog's.
  ZVStrTbl* table = strt ? new ZVStringStrTbl(strt->data(), static_cast<int32_t>(strt->size())) : nullptr;
  auto dialog = std::make_unique<ZVDialog>(0, 0, 0, 0, 0, 0, static_cast<uint32_t>(FLAG_DLG_HIDDEN), table);
  dialog->AcceptsInput(false);
  dialog->Unserialize(stream);
  stream.Reset();
  // The items are read only after a good header, and Init runs only once both are in. On a failure
  // the half-built dialog is freed on the way out.
  if (!stream.Failed()) dialog->AddItemList(stream);
  if (stream.Failed()) return nullptr;
  dialog->Init();
  return dialog.release();
}

KitDlgDrawing::KitDlgDrawing()
    : mFormat(glUsePixFormat),
      mDepth(glUsePixDepth),
      mBlitter(!ZVBlitter_IsInitialized()),
      mFonts(!ZVFontState::IsManagerInitialized()) {
  // The format is set before the blitter and the fonts start, and the old values were already
  // saved by the initialisers above.
  glUsePixFormat = KitCanvas::kFormat565, glUsePixDepth = 16;
  if (mBlitter) ZVBlitter_Init(0, 0);
  if (mFonts) ZVFontState::InitManager(64, 64, 1);
}

// Undoes the set-up in reverse and shuts down only what this object started, so a blitter or font
// manager already running stays up.
KitDlgDrawing::~KitDlgDrawing() {
  if (mFonts) ZVFontState::ShutdownManager();
  if (mBlitter) ZVBlitter_Shutdown();
  glUsePixFormat = mFormat, glUsePixDepth = mDepth;
}

// Draws the dialog once and looks for the expected colours among the pixels. False comes with the
// first fault found; a dialog with an empty rectangle passes undrawn.
bool KitDlgCheckDrawing(ZVDialog& dialog, std::string& fault) {
  constexpr int32_t kMaxSide = 4096;
  ZVLRect r{};
  dialog.GetRect(&r);
  if (r.right <= r.left || r.bottom <= r.top) return true;  // nothing to see
  if (r.left < 0 || r.top < 0 || r.right > kMaxSide || r.bottom > kMaxSide) {
    fault = "the dialog lies off a " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " screen";
    return false;
  }
  // Only a dialog drawn with the plain background has a face of its own.
  const bool plain = !dialog.BackgroundImage().IsLoaded() &&
                     !dialog.Style().HasStyle(STYLE_BASE_MASK | STYLE_NO_BACKGROUND);
  uint16_t face = 0;
  if (plain && !Pixel565(dialog.GetColor(0, 0), face)) {
    fault = "the dialog has no face colour (no palette of its own nor the manager's)";
    return false;
  }
  // The ground differs from the face in every bit.
  const uint16_t ground = static_cast<uint16_t>(~face);
  // Large enough to hold the dialog at its own position and at least 640 x 480: a dialog ending at
  // 700, 300 gets 700 x 480. It must exist before Draw, which is given no target.
  KitCanvas canvas(std::max(r.right, 640), std::max(r.bottom, 480), 16, ground);
  if (!canvas.IsValid()) {
    fault = "no memory to draw the dialog";
    return false;
  }
  dialog.Draw();
  if (plain) {
    // Two pixels are left off on each side, so that a face colour found only in the border does
    // not count.
    const ZVLRect inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (CountPixels(canvas, inside, face) == 0) {
      fault = "the dialog is drawn without its face colour";
      return false;
    }
    // One sample in the middle of the top row stands for the edge; it must be neither face nor
    // untouched ground.
    const uint32_t edge = canvas.Pixel(r.left + (r.right - r.left) / 2, r.top);
    if (edge == face || edge == ground) {
      fault = "the dialog is drawn without its edge";
      return false;
    }
  }
  for (ZVDialogItem* item = dialog.FirstItem(); item; item = dialog.NextItem(item)) {
    // Comes before the text test, because a bar without text would be skipped by it.
    if (!ThermometerFillSeen(dialog, *item, fault)) return false;
    const ZVString* text = item->_GetTextPtr();
    if (!text || text->length() == 0 || !item->IsVisible()) continue;
    const std::string name = "item " + std::to_string(item->GetID()) + " (\"" + Narrow(*text) + "\")";
    uint16_t ink = 0;
    if (!item->GetFontPtr()) {
      fault = name + " has no font (none of its own, its dialog's nor the manager's)";
      return false;
    }
    ZVLRect at{};
    item->GetGlobalRect(&at);
    if (at.right <= at.left || at.bottom <= at.top) continue;  // nothing to see
    // The state the item's text is drawn in.
    const int32_t state = ZVDialogManager::Instance()->GetBaseState(item->SendMessage(DLGMSG_GET_IMAGE_STATE, 0, 0));
    if (!Pixel565(item->GetColor(3, state), ink)) {
      fault = name + " has no text colour";
      return false;
    }
    // One pixel of exactly the ink colour inside the item's rectangle is enough.
    if (CountPixels(canvas, at, ink) == 0) {
      fault = name + " is drawn without its text";
      return false;
    }
  }
  return true;
}

// The functions above have internal linkage, so this entry is how other code reaches them.
const KitForm kKitFormDlg = {".dlg", Accepts, Compile, nullptr, Verify, nullptr};
