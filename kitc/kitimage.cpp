// Images: an ".image" source lists sets, their subsets and the frames of
// each subset, naming "TILE" sprites the kit made before it, and becomes
// an "IMAG" resource through ZVImageBuilder (ZVImage::Serialize).
//
//   set 1000            a set ID (the top byte is the child index)
//   subset 0 0          a subset with its hot spot (none given: 0 0)
//   frame 1000          a frame: one sprite at offset (0, 0), or
//   frame 1000 0 0 1001 4 2    sub-frames: (TILE x y) each, drawn in
//                      their order, so the last lies on top
//   footprint -30 -12 30 4     the ground the unit stands on, in view
//                      pixels from the subset's hot spot (left top right
//                      bottom): the subset's rectangle 0. Without one the
//                      game takes the whole picture, roof and all, for
//                      ground, and a building shuts out far too much land.
//
// A frame names a sprite by a number below 0x1000000: the frame ID keeps 24
// bits of it, so a four-character TILE ID cannot be named.

#include <sstream>

#include "bstream.h"
#include "kitdriver.h"
#include "kitvalues.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvimagebuilder.h"

namespace {

const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");

bool Fail(KitDiag& diag, const std::string& file, int32_t line, const std::string& what) {
  diag = {file, line, what};
  return false;
}

bool Number(const KitSource& src, const KitLine& l, size_t i, int64_t low, int64_t high, const char* what,
            int64_t& v, KitDiag& diag) {
  std::string why;
  return KitParseNumber(l.words[i], low, high, what, v, why) || Fail(diag, src.path, l.line, why);
}

bool CompileImage(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  std::vector<KitLine> lines;
  if (!KitReadLines(src.path, src.text, lines, diag)) return false;
  ZVImageBuilder b;
  std::vector<uint32_t> sets;
  bool haveSubset = false;
  for (const KitLine& l : lines) {
    const std::string& key = l.words[0].text;
    const size_t n = l.words.size() - 1;
    if (key == "set") {
      int64_t id = 0;
      if (n != 1) return Fail(diag, src.path, l.line, "\"set\" takes 1 value");
      if (!Number(src, l, 1, 0, 0xFFFFFFFF, "set ID", id, diag)) return false;
      for (uint32_t s : sets)
        if (s == id) return Fail(diag, src.path, l.line, "set " + l.words[1].text + " twice");
      sets.push_back(static_cast<uint32_t>(id));
      b.Set(static_cast<uint32_t>(id));
      haveSubset = false;
    } else if (key == "subset") {
      int64_t x = 0, y = 0;
      if (sets.empty()) return Fail(diag, src.path, l.line, "a subset comes after its set");
      if (n != 0 && n != 2) return Fail(diag, src.path, l.line, "\"subset\" takes a hot spot or nothing");
      if (n == 2 && (!Number(src, l, 1, -32768, 32767, "hot spot", x, diag) ||
                     !Number(src, l, 2, -32768, 32767, "hot spot", y, diag)))
        return false;
      b.Subset(static_cast<int16_t>(x), static_cast<int16_t>(y));
      haveSubset = true;
    } else if (key == "frame") {
      if (!haveSubset) return Fail(diag, src.path, l.line, "a frame comes after its subset");
      if (n != 1 && (n == 0 || n % 3 != 0))
        return Fail(diag, src.path, l.line, "\"frame\" takes a TILE, or TILE x y for each sub-frame");
      std::vector<ZVImageFrame> column;
      for (size_t i = 1; i <= n; i += 3) {
        const KitWord& w = l.words[i];
        if (w.quoted || w.text.empty() || w.text[0] < '0' || w.text[0] > '9')
          return Fail(diag, src.path, l.line,
                      "frame sprite \"" + w.text + "\": an image names a TILE by a number below 0x1000000");
        uint32_t tile = 0;
        std::string why;
        if (!KitParseId(w, tile, why)) return Fail(diag, src.path, l.line, why);
        if (!src.lookup || !src.lookup->Find(kTILE, tile))
          return Fail(diag, src.path, l.line, "frame names TILE " + w.text + ", which the kit lacks");
        int64_t x = 0, y = 0;
        if (n > 1 && (!Number(src, l, i + 1, -32768, 32767, "offset", x, diag) ||
                      !Number(src, l, i + 2, -32768, 32767, "offset", y, diag)))
          return false;
        column.push_back(ZVImageBuilder::Sprite(tile, static_cast<int16_t>(x), static_cast<int16_t>(y)));
      }
      b.Frame(column);
    } else if (key == "footprint") {
      if (!haveSubset) return Fail(diag, src.path, l.line, "a footprint comes after its subset");
      if (n != 4) return Fail(diag, src.path, l.line, "\"footprint\" takes left, top, right and bottom");
      int64_t v[4] = {};
      for (size_t i = 0; i < 4; ++i)
        if (!Number(src, l, i + 1, -32768, 32767, "footprint edge", v[i], diag)) return false;
      // An empty rectangle would be passed over for the whole picture.
      if (v[2] <= v[0] || v[3] <= v[1])
        return Fail(diag, src.path, l.line, "a footprint's right and bottom lie beyond its left and top");
      ZVImageFrameList* subset = b.CurrentSubset();
      subset->SetHotSpotIndexed(0, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]));
      subset->SetHotSpotIndexed(1, static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]));
    } else {
      return Fail(diag, src.path, l.line, "unknown line \"" + key + "\"");
    }
  }
  if (sets.empty()) return Fail(diag, src.path, lines.empty() ? 1 : lines.back().line, "the image has no set");
  std::ostringstream bytes;
  obstream stream(bytes);
  if (b.Write(stream) != 0) return Fail(diag, src.path, 1, "the image could not be written");
  out.push_back(KitResource{src.type, src.id, src.name, bytes.str()});
  return true;
}

// The image as the "IMAG" translator reads it, and every sprite its frames
// name present in the kit.
bool VerifyImage(const KitResource& res, const KitLookup& kit, KitDiag& diag) {
  ZVMemReadBuf buf(res.bytes.data(), res.bytes.size());
  std::istream is(&buf);
  ibstream in(is);
  ZVImage image;
  if (image.Unserialize(in) != 1) return Fail(diag, "", 0, "the image reader refuses IMAG " + KitIdText(res.id));
  for (int32_t s = 0; s < image.GetSetCount(); ++s) {
    const uint32_t setID = image.GetSetIDIndexed(s);
    for (int32_t sub = 0; sub < image.GetSubSetCount(setID); ++sub) {
      const ZVImageFrameList* list = image.GetFrameList(setID, sub);
      for (int32_t f = 0; list && f < list->GetFrameCount(); ++f)
        for (int32_t r = 0; r < list->GetSubFrameCount(); ++r) {
          const ZVImageFrame* slot = list->GetFrame(f, r);
          if (!slot || ZVImageFrameIsEmpty(slot->frameID) ||
              ZVImageFrameKind(slot->frameID) != kZVImageFrameSprite)
            continue;
          const uint32_t tile = ZVImageFrameResID(slot->frameID);
          if (!kit.Find(kTILE, tile))
            return Fail(diag, "", 0,
                        "IMAG " + KitIdText(res.id) + " names TILE " + std::to_string(tile) + ", which the kit lacks");
        }
    }
  }
  return true;
}

}  // namespace

extern const KitForm kKitFormImage;
const KitForm kKitFormImage = {
    ".image", [](uint32_t type) { return type == kIMAG; }, CompileImage, nullptr, VerifyImage, nullptr,
};
