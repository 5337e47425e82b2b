// Writes seeds for fuzz_footprint with the image writer (ZVImageBuilder):
// a unit whose set 8 has 8 directions with rectangles, a footprint polygon
// and destination polygons; one whose footprint lies only in set 208; one
// drawn only (sprites in sets 8, 208 and 64, no rectangles or polygons);
// and one with a two-point polygon and one whose bounds are far too large.
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "zvimagebuilder.h"

namespace {

using B = ZVImageBuilder;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void Subset(B& b, ZVLRect rect, std::initializer_list<ZVImagePoint> kind0, std::initializer_list<ZVImagePoint> kind1) {
  b.Subset().Frame({B::Sprite(1), B::Sprite(2, 1, -1)});
  *b.CurrentSubset()->GetRect(0) = rect;
  for (ZVImagePoint p : kind0) b.CurrentSubset()->GetPointArray(0)->Append(p);
  for (ZVImagePoint p : kind1) b.CurrentSubset()->GetPointArray(1)->Append(p);
}

std::string Directions() {
  B b;
  b.Set(8);
  for (int32_t d = 0; d < 8; ++d)
    Subset(b, {-16 - d, -8, 16, 8 + d}, {{-16, 0}, {0, -8}, {16, 0}, {0, 8}}, {{d, d}, {d + 9, d}, {d, d + 9}});
  b.Set(64).Subset().Frame({B::Sprite(0)});
  return b.ToBytes();
}

std::string Fallback() {
  B b;
  b.Set(8).Subset();
  b.Set(208);
  Subset(b, {-20, 0, 33, 17}, {{10, 10}, {40, 10}, {10, 40}}, {{0, 0}, {5, 0}, {0, 5}});
  return b.ToBytes();
}

std::string DrawnOnly() {
  B b;
  b.Set(8).Subset().Frame({B::Sprite(3, -2, -4)});
  b.Set(208).Subset().Frame({B::Sprite(2)});
  b.Set(64).Subset(4, 4).Frame({B::Sprite(1), B::Sprite(0)});
  return b.ToBytes();
}

std::string Odd() {
  B b;
  b.Set(8);
  Subset(b, {}, {{0, 0}, {40, 40}}, {{-100000, -100000}, {100000, -100000}, {0, 100000}});
  Subset(b, {}, {{-100000, -100000}, {100000, -100000}, {0, 100000}}, {});
  return b.ToBytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  Write(folder + "/directions", Directions());
  Write(folder + "/fallback", Fallback());
  Write(folder + "/drawn_only", DrawnOnly());
  Write(folder + "/odd", Odd());
  return 0;
}
