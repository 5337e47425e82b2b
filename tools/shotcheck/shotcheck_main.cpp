// shotcheck: answers the questions the play check of the kit asks about
// screen captures (tools/play-kit), so the check needs no image tools.
//
//   shotcheck count FILE X Y W H LOW-HIGH     pixels of the area in the
//                                             colour range: "<in> <all>"
//   shotcheck where FILE X Y W H LOW-HIGH [X Y W H]
//       the middle of the first thing in range (scanning rows from the top,
//       outside the second area when given): the pixels in range within
//       kThingRadius of the first one found, "<x> <y> <in>", or "-1 -1 0"
//   shotcheck span FILE X Y W H LOW-HIGH
//       the smallest box around the area's pixels in range: "<x> <y> <w> <h>",
//       "0 0 0 0" when there are none
//   shotcheck diff FILE1 FILE2 X Y W H [LOW-HIGH]
//       pixels that differ, only those in range in either capture when a
//       range is given: "<n>"
//   shotcheck watch FILE X Y W H LOW-HIGH SECONDS
//       rereads the area's rows of FILE (Xvfb's -fbdir screen) until
//       SECONDS pass, printing the count in range each time it changes:
//       "<in>" per line
//   shotcheck text FILE X Y W H LOW-HIGH GLYPHS
//       the text whose ink is the area's pixels in range, read glyph by
//       glyph with the font's text art GLYPHS ('?' for ink no glyph
//       matches): "<text>", empty when there is no ink
//
// A colour range is two RRGGBB hex colours, the lowest and the highest
// value of each channel (202020-40FF40: any pixel whose red and blue lie in
// 0x20..0x40). The area is clipped to the image. Status 0 when answered, 2
// on bad words or an unreadable capture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "glyphtext.h"
#include "xwdimage.h"

namespace {

struct Area {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the end
};

struct Range {
  uint32_t low = 0, high = 0;
  bool Holds(uint32_t rgb) const {
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t v = rgb >> shift & 0xFF;
      if (v < (low >> shift & 0xFF) || v > (high >> shift & 0xFF)) return false;
    }
    return true;
  }
};

bool ParseInt(const char* text, int32_t* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -100000 || v > 100000) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseArea(char** words, Area* area) {
  int32_t x, y, w, h;
  if (!ParseInt(words[0], &x) || !ParseInt(words[1], &y) || !ParseInt(words[2], &w) || !ParseInt(words[3], &h) ||
      w < 0 || h < 0)
    return false;
  *area = {x, y, x + w, y + h};
  return true;
}

bool ParseRange(const char* text, Range* range) {
  auto hex = [](const char* p, uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 6; ++i) {
      const char c = p[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      *v = *v << 4 | static_cast<uint32_t>(d);
    }
    return true;
  };
  return std::strlen(text) == 13 && text[6] == '-' && hex(text, &range->low) && hex(text + 7, &range->high);
}

Area Clip(Area a, const XwdImage& image) {
  a.x0 = std::max(a.x0, 0), a.y0 = std::max(a.y0, 0);
  a.x1 = std::min(a.x1, image.width), a.y1 = std::min(a.y1, image.height);
  return a;
}

// Half the size of a unit on screen: pixels this near the first one found
// belong to the same thing.
constexpr int32_t kThingRadius = 20;

bool Inside(const Area& a, int32_t x, int32_t y) { return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1; }

// Pixels of the area in range, and the sums of their coordinates.
struct Census {
  int64_t in = 0, all = 0, sumX = 0, sumY = 0;
};

Census Count(const XwdImage& image, Area area, Range range) {
  Census c;
  area = Clip(area, image);
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) {
      ++c.all;
      if (range.Holds(image.At(x, y))) ++c.in, c.sumX += x, c.sumY += y;
    }
  return c;
}

bool Load(const char* path, XwdImage* image) {
  std::string error;
  if (XwdReadFile(path, image, &error) == 0) return true;
  std::fprintf(stderr, "shotcheck: %s: %s\n", path, error.c_str());
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: shotcheck count FILE X Y W H LOW-HIGH\n"
               "       shotcheck where FILE X Y W H LOW-HIGH [X Y W H]\n"
               "       shotcheck span FILE X Y W H LOW-HIGH\n"
               "       shotcheck diff FILE1 FILE2 X Y W H [LOW-HIGH]\n"
               "       shotcheck watch FILE X Y W H LOW-HIGH SECONDS\n"
               "       shotcheck text FILE X Y W H LOW-HIGH GLYPHS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Area area;
  Range range;
  XwdImage image;
  if (command == "count" && argc == 8) {
    if (!ParseArea(argv + 3, &area) || !ParseRange(argv[7], &range)) return Usage();
    if (!Load(argv[2], &image)) return 2;
    const Census c = Count(image, area, range);
    std::printf("%lld %lld\n", static_cast<long long>(c.in), static_cast<long long>(c.all));
    return 0;
  }
  if (command == "where" && (argc == 8 || argc == 12)) {
    Area outside{0, 0, 0, 0};
    if (!ParseArea(argv + 3, &area) || !ParseRange(argv[7], &range) || (argc == 12 && !ParseArea(argv + 8, &outside)))
      return Usage();
    if (!Load(argv[2], &image)) return 2;
    area = Clip(area, image);
    auto wanted = [&](int32_t x, int32_t y) { return !Inside(outside, x, y) && range.Holds(image.At(x, y)); };
    int32_t firstX = -1, firstY = -1;
    for (int32_t y = area.y0; y < area.y1 && firstX < 0; ++y)
      for (int32_t x = area.x0; x < area.x1 && firstX < 0; ++x)
        if (wanted(x, y)) firstX = x, firstY = y;
    if (firstX < 0) {
      std::printf("-1 -1 0\n");
      return 0;
    }
    Census c;
    const Area near = Clip({firstX - kThingRadius, firstY, firstX + kThingRadius + 1, firstY + 2 * kThingRadius + 1}, image);
    for (int32_t y = near.y0; y < near.y1; ++y)
      for (int32_t x = near.x0; x < near.x1; ++x)
        if (Inside(area, x, y) && wanted(x, y)) ++c.in, c.sumX += x, c.sumY += y;
    std::printf("%lld %lld %lld\n", static_cast<long long>(c.sumX / c.in), static_cast<long long>(c.sumY / c.in),
                static_cast<long long>(c.in));
    return 0;
  }
  if (command == "span" && argc == 8) {
    if (!ParseArea(argv + 3, &area) || !ParseRange(argv[7], &range)) return Usage();
    if (!Load(argv[2], &image)) return 2;
    area = Clip(area, image);
    Area box{area.x1, area.y1, area.x0, area.y0};
    for (int32_t y = area.y0; y < area.y1; ++y)
      for (int32_t x = area.x0; x < area.x1; ++x)
        if (range.Holds(image.At(x, y)))
          box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    if (box.x0 >= box.x1) box = {};
    std::printf("%d %d %d %d\n", box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    return 0;
  }
  if (command == "diff" && (argc == 8 || argc == 9)) {
    XwdImage other;
    range = {0x000000, 0xFFFFFF};
    if (!ParseArea(argv + 4, &area) || (argc == 9 && !ParseRange(argv[8], &range))) return Usage();
    if (!Load(argv[2], &image) || !Load(argv[3], &other)) return 2;
    if (image.width != other.width || image.height != other.height) {
      std::fprintf(stderr, "shotcheck: the captures differ in size\n");
      return 2;
    }
    area = Clip(area, image);
    int64_t differ = 0;
    for (int32_t y = area.y0; y < area.y1; ++y)
      for (int32_t x = area.x0; x < area.x1; ++x) {
        const uint32_t a = image.At(x, y), b = other.At(x, y);
        differ += a != b && (range.Holds(a) || range.Holds(b));
      }
    std::printf("%lld\n", static_cast<long long>(differ));
    return 0;
  }
  if (command == "text" && argc == 9) {
    if (!ParseArea(argv + 3, &area) || !ParseRange(argv[7], &range)) return Usage();
    std::ifstream in(argv[8], std::ios::binary);
    const std::string art((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<char, GlyphInk> glyphs;
    std::string error;
    if (!in.good() && !in.eof()) error = "cannot be read";
    if (error.empty() && GlyphsRead(art, &glyphs, &error) == 0 && glyphs.empty()) error = "holds no glyph";
    if (!error.empty()) {
      std::fprintf(stderr, "shotcheck: %s: %s\n", argv[8], error.c_str());
      return 2;
    }
    if (!Load(argv[2], &image)) return 2;
    area = Clip(area, image);
    const std::string text =
        GlyphsReadInk(glyphs, std::max(area.x1 - area.x0, 0), std::max(area.y1 - area.y0, 0),
                      [&](int32_t x, int32_t y) { return range.Holds(image.At(area.x0 + x, area.y0 + y)); });
    std::printf("%s\n", text.c_str());
    return 0;
  }
  if (command == "watch" && argc == 9) {
    int32_t seconds;
    if (!ParseArea(argv + 3, &area) || !ParseRange(argv[7], &range) || !ParseInt(argv[8], &seconds) || seconds < 0)
      return Usage();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int64_t last = -1;
    std::string error;
    while (std::chrono::steady_clock::now() < end) {
      // The server writes the file as it draws; a read may catch a half-drawn
      // frame, which only shows as one more line.
      if (XwdReadFileRows(argv[2], area.y0, area.y1 - area.y0, &image, &error) == 0) {
        const int64_t in = Count(image, {area.x0, 0, area.x1, area.y1 - area.y0}, range).in;
        if (in != last) {
          std::printf("%lld\n", static_cast<long long>(in));
          std::fflush(stdout);
          last = in;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
  }
  return Usage();
}
