// Writes seeds for fuzz_smnu: the sample dialog template and the faulty
// templates the tests use, made by the project's template writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "smnu_writer.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// Wraps the given words in a type 0 record inside a 100 by 100 dialog. They are passed on as they
// are, with no check that a part has its value, so callers can build broken lists.
std::string Button(std::initializer_list<int32_t> parts) {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(0, 0, 100, 100);
  w.Record(0).Words(parts);
  return w.ToBytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const std::string sample = SmnuSampleDialog().ToBytes();
  Write(folder + "/sample", sample);
  // Drops the last four bytes, so the data ends early while all before it stays the same.
  Write(folder + "/cut", sample.substr(0, sample.size() - 4));
  SmnuWriter type13;
  type13.Record(SMNU_DIALOG).Rect(0, 0, 10, 10);
  type13.Record(13);
  Write(folder + "/type13", type13.ToBytes());
  Write(folder + "/opcode16", Button({16, 1}));
  Write(folder + "/entry", Button({SMNU_ENTRY_START, SMNU_ENTRY_END}));
  Write(folder + "/ptext", Button({SMNU_PTEXT, 0}));
  // The first 5 is a count and the values 1 to 5 follow it. A reader that skips the wrong number
  // of words won't land on SMNU_ID.
  Write(folder + "/colours", Button({SMNU_FFORE_COLOR, 5, 1, 2, 3, 4, 5, SMNU_ID, 3}));
  // Here the count says 1000, but a single value follows.
  Write(folder + "/colours_bad", Button({SMNU_FFORE_COLOR, 1000, 1}));
  // Each part takes one value except SMNU_TEXTRECT, which takes four.
  Write(folder + "/all", Button({SMNU_TEXT, 1, SMNU_STYLE, 4, SMNU_PALETTE, 1, SMNU_ART_ID, 100, SMNU_PART, 1,
                                 SMNU_DELAY, 20, SMNU_ANIMATE, 0, SMNU_USERDATA, 1, SMNU_FONT, 1, SMNU_VALUE, 1,
                                 SMNU_OPTION, 1, SMNU_FORE_COLOR, 1, SMNU_BACK_COLOR, 2, SMNU_HELPTEXT, 2,
                                 SMNU_TEXTRECT, 1, 1, 5, 5, SMNU_ART_POS, 9, SMNU_INSET, 2, SMNU_TABSTOP, 8,
                                 SMNU_HOTKEY_HIGHLIGHT, 1, SMNU_KEY_LAST, 'Z'}));
  SmnuWriter rows;
  rows.Record(SMNU_DIALOG).Rect(0, 0, 200, 100);
  // A height of 30 with a sub height of 10 leaves room for three rows, matching the three entries
  // below. Words called without a new Record adds them to this same item.
  rows.Record(6).Rect(0, 0, 100, 30).Part(SMNU_ID, {5}).Part(SMNU_SUB_HEIGHT, {10});
  rows.Words({SMNU_ENTRY_START, SMNU_TEXT, 1, SMNU_USERDATA, 11, SMNU_ART_ID, 100, SMNU_PART, 1, SMNU_ENTRY_END});
  // This entry opens with a bare 99 in place of a named part, and the next one is empty.
  rows.Words({SMNU_ENTRY_START, 99, SMNU_HELPTEXT, 2, SMNU_SUB_PART_1, 1, SMNU_SUB_PART_2, 0, SMNU_ENTRY_END});
  rows.Words({SMNU_ENTRY_START, SMNU_ENTRY_END});
  // The range ends at 0x7FFFFFFF, the largest signed 32-bit value, and the current value sits
  // right on it, so adding even 1 would overflow.
  rows.Record(9).Rect(100, 0, 16, 30).Part(SMNU_RANGE_LOW, {0}).Part(SMNU_RANGE_HIGH, {0x7FFFFFFF});
  rows.Part(SMNU_VALUE, {0x7FFFFFFF}).Part(SMNU_STYLE, {0x20000000});
  Write(folder + "/rows", rows.ToBytes());

  SmnuWriter edit;
  edit.Record(SMNU_DIALOG).Rect(0, 0, 100, 100);
  edit.Record(DLGITEM_TEXTBOX).Rect(5, 5, 60, 30).Part(SMNU_STYLE, {STYLE_EDITABLE}).Part(SMNU_TEXT, {1});
  edit.Part(SMNU_RANGE_HIGH, {8}).Part(SMNU_INSET, {2}).Part(SMNU_FONT, {1});
  edit.Record(DLGITEM_TEXTBOX).Rect(5, 40, 60, 20).Part(SMNU_OPTION, {0x29});
  Write(folder + "/edit", edit.ToBytes());

  SmnuWriter combo;
  combo.Record(SMNU_DIALOG).Rect(0, 0, 100, 100);
  // Top 80 plus height 20 puts the box exactly on the dialog's bottom edge at 100.
  combo.Record(DLGITEM_COMBOBOX).Rect(5, 80, 90, 20).Part(SMNU_STYLE, {STYLE_SUNKEN}).Part(SMNU_TEXT, {1});
  combo.Part(SMNU_INSET, {2}).Part(SMNU_FONT, {1}).Part(SMNU_PART, {3});
  Write(folder + "/combo", combo.ToBytes());
  return 0;
}
