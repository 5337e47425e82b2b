#pragma once
// Writes binary dialog templates ("SMNU" word streams) for tests, fuzz
// seeds and fixtures: records are added part by part and the result comes
// out as words (for in-memory ZVDialogStream) or little-endian bytes (for a
// ZVLibBuilder entry).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zvdialogdefs.h"
#include "zvdialogstream.h"

class SmnuWriter {
 public:
  // Starts a record of the type (SMNU_DIALOG or an item type 0-12).
  SmnuWriter& Record(int32_t type) {
    Close();
    mWords.push_back(type);
    mOpen = true;
    return *this;
  }
  // One part: the code and its operands as given.
  SmnuWriter& Part(int32_t code, std::initializer_list<int32_t> operands = {}) {
    mWords.push_back(code);
    mWords.insert(mWords.end(), operands);
    return *this;
  }
  SmnuWriter& Rect(int32_t x, int32_t y, int32_t w, int32_t h) { return Part(SMNU_RECT, {x, y, w, h}); }
  // Raw words (for faulty templates).
  SmnuWriter& Words(std::initializer_list<int32_t> words) {
    mWords.insert(mWords.end(), words);
    return *this;
  }
  // The template with its record and template terminators.
  std::vector<int32_t> ToWords() {
    Close();
    std::vector<int32_t> out = mWords;
    out.push_back(SMNU_END);
    return out;
  }
  std::string ToBytes() { return Bytes(ToWords()); }
  static std::string Bytes(const std::vector<int32_t>& words) {
    std::string out;
    for (int32_t w : words)
      for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((static_cast<uint32_t>(w) >> s) & 0xFF));
    return out;
  }

 private:
  void Close() {
    if (mOpen) mWords.push_back(SMNU_END);
    mOpen = false;
  }

  std::vector<int32_t> mWords;
  bool mOpen = false;
};

// The sample template: a 300 × 200 centred dialog holding a BUTTON
// (FLAG_LEAVE, ID 9000), a CHECK, two RADIO of FAMILY 1 and one of FAMILY 2.
inline SmnuWriter SmnuSampleDialog() {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(-1, -1, 300, 200).Part(SMNU_STYLE, {0}).Part(SMNU_SND_PART_HIGHLIGHT, {0, 1, 77});
  w.Record(0).Rect(10, 10, 80, 20).Part(SMNU_FLAG, {FLAG_LEAVE}).Part(SMNU_ID, {9000}).Part(SMNU_KEY, {'A'});
  w.Record(1).Rect(10, 40, 16, 16).Part(SMNU_ID, {1}).Part(SMNU_SND_PART_HIGHLIGHT, {5, 2});
  w.Record(2).Rect(10, 60, 15, 15).Part(SMNU_ID, {2}).Part(SMNU_SUBTYPE, {1});
  w.Record(2).Rect(10, 80, 15, 15).Part(SMNU_ID, {3}).Part(SMNU_SUBTYPE, {1}).Part(SMNU_KEY_USA, {'B'});
  w.Record(2).Rect(10, 100, -1, 20).Part(SMNU_ID, {4}).Part(SMNU_SUBTYPE, {2});
  return w;
}
