/*
 * Turns the text of a shape source into a finished picture and checks the finished bytes by
 * reading them back. KitParseShape fills a KitShape from the lines, Render makes a canvas that
 * starts as the empty value, and KitDrawShape runs the drawing operations over it in source order.
 * CompileTile then packs the canvas into a sprite record, while CompileBMP writes it out as a
 * picture file. VerifyTile and VerifyBMP work from the written bytes alone, not from the shape.
 * Every step reports failure by filling the KitDiag and returning false, and the callers stop at
 * the first one.
 */
#include "kitshape.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "bstream.h"
#include "breadstream.h"
#include "glrandom.h"
#include "kitcanvas.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "kitvalues.h"
#include "zvraster.h"
#include "zvfourcc.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpict.h"
#include "zvpictbmp.h"
#include "zvsprite.h"

namespace {

const uint32_t kPALT = ZVMakeID("PALT");
const uint32_t kSPLT = ZVMakeID("SPLT");
const uint32_t kTILE = ZVMakeID("TILE");

// The limit keeps 16-bit fields in range: the widest row is 2048 × 2 = 4096 bytes, which fits the
// header's int16 rowBytes, and a run count of at most 2048 leaves the top bit free for the
// last-run mark in KitPackRuns.
constexpr int32_t kMaxSide = 2048;
// What the transparent blitters skip (zvsprite.h).
constexpr uint32_t kTransparent8 = 255;
constexpr uint32_t kTransparent16 = 0x0101;

// Returns false in every case, so a caller can record the error and leave in one statement. A
// second call overwrites the first message.
bool Fail(KitDiag& diag, const std::string& file, int32_t line, const std::string& what) {
  diag.file = file;
  diag.line = line;
  diag.what = what;
  return false;
}

uint32_t TransparentValue(int32_t depth) { return depth == 8 ? kTransparent8 : kTransparent16; }

// The canvas value of a colour word: an index at 8 bits, 0xRRGGBB at 16.
uint32_t CanvasValue(int32_t depth, uint32_t colour) {
  // The top bit is set here as in RasterColour, so a colour is the same word whether a primitive
  // draws it or it is compared with canvas pixels.
  return depth == 8 ? colour : KitCanvas::Pixel565(colour | 0x80000000u);
}

// The value the raster primitives take for a colour word.
uint32_t RasterColour(int32_t depth, uint32_t colour) { return depth == 8 ? colour : colour | 0x80000000u; }

// Needs low <= high, per channel at 16 bits, which KitParseShape checks. The subtraction is
// unsigned: low 5 and high 3 would ask for a range of 4294967294. An 8-bit pixel takes one draw, a
// 16-bit pixel three, red first. Changing the number or order of draws changes the pixels that
// existing sources produce.
uint32_t NoiseValue(GLRandom& rnd, int32_t depth, uint32_t low, uint32_t high) {
  if (depth == 8) return low + rnd.RandomKnuthN(high - low);
  uint32_t rgb = 0;
  for (int32_t shift = 16; shift >= 0; shift -= 8) {
    const uint32_t lo = (low >> shift) & 0xFF, hi = (high >> shift) & 0xFF;
    rgb |= (lo + rnd.RandomKnuthN(hi - lo)) << shift;
  }
  return KitCanvas::Pixel565(rgb | 0x80000000u);
}

// The palette record a shape names, from the kit.
bool PaletteRecord(const KitShape& shape, const KitSource& src, ZVPalette_Tile_Saved_Ver1& record, KitDiag& diag) {
  // Anything but kOwnPalette is looked up as SPLT, so callers must not come here with kNoPalette.
  // A source without a lookup is reported like a missing record.
  const uint32_t type = shape.palette == KitShape::kOwnPalette ? kPALT : kSPLT;
  const std::string* bytes = src.lookup ? src.lookup->Find(type, shape.paletteID) : nullptr;
  if (!bytes)
    return Fail(diag, src.path, shape.paletteLine,
                std::string(type == kPALT ? "PALT" : "SPLT") + " " + KitIdText(shape.paletteID) +
                    " is not in the kit");
  // The copy below reads a fixed kSize bytes, so a shorter record has to be refused first. A
  // longer one passes, and its tail is ignored.
  if (bytes->size() < ZVPalette_Tile_Saved_Ver1::kSize)
    return Fail(diag, src.path, shape.paletteLine, "palette " + KitIdText(shape.paletteID) + " is too short");
  std::memcpy(record.bytes, bytes->data(), ZVPalette_Tile_Saved_Ver1::kSize);
  return true;
}

// Parses and draws a source; the canvas is made here.
bool Render(const KitSource& src, KitShape& shape, std::unique_ptr<KitCanvas>& canvas, KitDiag& diag) {
  if (!KitParseShape(src, shape, diag)) return false;
  // KitPackRuns and SolidBlock tell empty pixels by comparing them with the key, so the canvas has
  // to start filled with it. A solid shape has no key and starts as 0.
  canvas = std::make_unique<KitCanvas>(shape.width, shape.height, shape.depth,
                                       shape.kind == 1 ? 0 : CanvasValue(shape.depth, shape.key));
  if (!canvas->IsValid()) return Fail(diag, src.path, 1, "no memory for a canvas of that size");
  return KitDrawShape(shape, *canvas, src.path, diag);
}

void PutHost16(std::vector<uint8_t>& out, uint16_t v) {
  uint8_t b[2];
  std::memcpy(b, &v, 2);
  out.insert(out.end(), b, b + 2);
}

// The pixels of solid kinds, host order, rows width × bytes per pixel apart;
// a transparent shape's empty pixels get the blitters' transparent value.
std::vector<uint8_t> SolidBlock(const KitShape& shape, const KitCanvas& canvas) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height) * 2);
  const uint32_t key = CanvasValue(shape.depth, shape.key);
  for (int32_t y = 0; y < shape.height; ++y)
    for (int32_t x = 0; x < shape.width; ++x) {
      uint32_t v = canvas.Pixel(x, y);
      // The comparison is on canvas values, so a pixel drawn in the key colour becomes empty too.
      // KitDrawShape has refused drawn pixels that hold the transparent value, unless the key
      // itself has that value, so no drawn pixel vanishes by accident.
      if (shape.kind == ZVPixSprite::kTransparent && v == key) v = TransparentValue(shape.depth);
      if (shape.depth == 8) {
        out.push_back(static_cast<uint8_t>(v));
      } else {
        PutHost16(out, static_cast<uint16_t>(v));
      }
    }
  return out;
}

// Drawing and palette lookup come first, so a bad source fails before any sprite memory is
// allocated.
bool CompileTile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  KitShape shape;
  std::unique_ptr<KitCanvas> canvas;
  if (!Render(src, shape, canvas, diag)) return false;
  // Stays unset for a shape without a palette. It is read again only for kOwnPalette, where
  // PaletteRecord has filled it.
  ZVPalette_Tile_Saved_Ver1 record;
  if (shape.palette != KitShape::kNoPalette && !PaletteRecord(shape, src, record, diag)) return false;

  const int32_t bpp = shape.depth / 8;
  const std::vector<uint8_t> block = shape.kind == ZVPixSprite::kPacked
                                         ? KitPackRuns(*canvas, CanvasValue(shape.depth, shape.key))
                                         : SolidBlock(shape, *canvas);
  // The narrowing casts lose nothing, as the parser bounds the sides to 2048 and the hot spot to
  // -32768..32767.
  TileHdr_Saved h;
  h.kind = static_cast<int16_t>(shape.kind);
  h.width = static_cast<int16_t>(shape.width);
  h.height = static_cast<int16_t>(shape.height);
  h.rowBytes = static_cast<int16_t>(shape.width * bpp);
  // The | binds tighter than the ?:, so a 16-bit sprite gets both flag values and an 8-bit one
  // gets 0.
  h.flags = static_cast<int16_t>(shape.depth == 8 ? 0 : 1 | ZVPixSprite::kLayout565);
  h.hotSpotX = static_cast<int16_t>(shape.hotSpotX);
  h.hotSpotY = static_cast<int16_t>(shape.hotSpotY);
  ZVPixSprite sprite(h);
  void* mem = nullptr;
  // The sprite decides from its header whether it holds its pixels by handle or by plain pointer.
  // The allocation must match, since SetDataPtr takes either as a bare void pointer.
  if (sprite.IsPixelDataHandle()) {
    char** handle = AllocMPHandle(block.size());
    if (handle) std::memcpy(*handle, block.data(), block.size());
    mem = handle;
  } else {
    mem = AllocMPPtr(block.size());
    if (mem) std::memcpy(mem, block.data(), block.size());
  }
  if (!mem) return Fail(diag, src.path, 1, "no memory for the pixels");
  // The size fits int32 even in the worst packed case, 16-bit rows of alternating pixels: 1024
  // runs of 6 bytes plus a 4-byte offset, times 2048 rows, is 12,591,104 bytes.
  sprite.SetDataPtr(mem, static_cast<int32_t>(block.size()));
  // An own palette is copied into the sprite here. A shared one adds no colours: the flag and ID
  // passed to Serialize name it.
  if (shape.palette == KitShape::kOwnPalette) {
    sprite.CreatePalettes(1);
    sprite.GetPalette(0)->Copy(&record);
  }
  std::ostringstream bytes;
  obstream stream(bytes);
  if (!sprite.Serialize(stream, shape.palette == KitShape::kSharedPalette, shape.paletteID))
    return Fail(diag, src.path, 1, "the sprite could not be written");
  out.push_back(KitResource{src.type, src.id, src.name, bytes.str()});
  return true;
}

bool CompileBMP(const KitSource& src, std::string& out, KitDiag& diag) {
  KitShape shape;
  std::unique_ptr<KitCanvas> canvas;
  if (!Render(src, shape, canvas, diag)) return false;
  if (shape.kind != ZVPixSprite::kSolid)
    return Fail(diag, src.path, shape.kindLine, "a picture file is a solid shape: it has no empty pixels");
  // The parser lets depth 8 through only with a palette, so PaletteRecord can be called without a
  // test for kNoPalette. Own and shared palettes end up the same here, as the offport's colours.
  if (shape.depth == 8) {
    ZVPalette_Tile_Saved_Ver1 record;
    if (!PaletteRecord(shape, src, record, diag)) return false;
    canvas->Offport().SetPalette(new ZVPalette(&record));
  }
  std::ostringstream bytes;
  obstream stream(bytes);
  if (ZVPict_BMP_Write(stream, &canvas->Offport()) != 0)
    return Fail(diag, src.path, 1, "the picture could not be written");
  out = bytes.str();
  return true;
}

// A TILE as the translator reads it: the header, the pixel block (checked
// by the sprite's reader) and the palette it names.
bool VerifyTile(const KitResource& res, const KitLookup& kit, KitDiag& diag) {
  ZVMemReadBuf buf(res.bytes.data(), res.bytes.size());
  std::istream is(&buf);
  ibstream in(is);
  ZVPixSprite sprite(ZVPixSprite::kSolid);
  // The length is tested first because the sprite reader and the later h.Read both expect a whole
  // header in the bytes.
  if (res.bytes.size() < static_cast<size_t>(kZVTileHeaderSize) ||
      !sprite.Unserialize(in, static_cast<int32_t>(res.bytes.size())) || !sprite.IsPixelDataLoaded())
    return Fail(diag, "", 0, "the sprite reader refuses TILE " + KitIdText(res.id));
  // The header is read a second time, straight from the bytes, to get the palette reference that a
  // shared-palette sprite names.
  ZVTileHeader h;
  h.Read(reinterpret_cast<const uint8_t*>(res.bytes.data()));
  if ((sprite.GetFlags() & ZVPixSprite::kFlagSharedPalette) && !kit.Find(kSPLT, h.paletteRef))
    return Fail(diag, "", 0, "TILE " + KitIdText(res.id) + " names SPLT " + KitIdText(h.paletteRef) +
                                 ", which the kit lacks");
  // An 8-bit sprite that shares no palette must carry exactly one of its own. 16-bit sprites need
  // none.
  if (sprite.PixDepth() == 8 && !(sprite.GetFlags() & ZVPixSprite::kFlagSharedPalette) &&
      sprite.GetPaletteCount() != 1)
    return Fail(diag, "", 0, "TILE " + KitIdText(res.id) + " has no palette");
  return true;
}

// The file through the project's BMP reader and SDL_LoadBMP: both must
// give the same size, pixels and (8-bit) palette.
bool VerifyBMP(const std::string& path, const std::string& bytes, KitDiag& diag) {
  // Declared first and so destroyed last, after the picture and its offport.
  KitMemoryOffports memory;
  BReadStreamSource source{kBRSMemory, bytes.data(), static_cast<int32_t>(bytes.size())};
  ZVPictStdReader reader;
  BReadStream* stream = BReadStream::Open(&source, kBRSDescriptor);
  const int32_t err = stream ? ZVPict_BMP_Read(*stream, &reader) : kZVBMPErrOpen;
  // The stream is closed whether or not the read worked. If it never opened, err holds the open
  // error and no picture is claimed.
  if (stream) stream->Close(false);
  std::unique_ptr<ZVPict> pict(err == 0 ? reader.ClaimPicture() : nullptr);
  ZVOffport* o = pict ? pict->GetOffport() : nullptr;
  if (!o || !o->GetBasePtr()) return Fail(diag, path, 0, "the BMP reader refuses the picture");
  // The final 1 makes SDL close the memory stream itself, also when loading fails.
  SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!s) return Fail(diag, path, 0, "SDL_LoadBMP refuses the picture");
  // Size and pixel width must agree before any row is compared, or memcmp could run past the
  // shorter row. Once same is false, the loops below do not start.
  bool same = s->w == o->GetWidth() && s->h == o->GetHeight();
  const int32_t bpp = o->BytesPerPixel();
  same = same && s->format->BytesPerPixel == bpp;
  // Rows are compared one at a time over w × bpp bytes, because each side may pad its rows
  // differently.
  for (int32_t y = 0; same && y < s->h; ++y)
    same = std::memcmp(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                       o->GetSurfacePtr(0, y), static_cast<size_t>(s->w) * static_cast<size_t>(bpp)) == 0;
  if (same && bpp == 1) {
    const ZVPalette* p = o->GetPalette();
    same = p && s->format->palette && s->format->palette->ncolors == 256;
    for (int32_t i = 0; same && i < 256; ++i) {
      // The mask drops the top byte, leaving 0xRRGGBB to match the value built from SDL's
      // channels: 0x12, 0x34, 0x56 gives 0x123456.
      const uint32_t rgb = p->IndexToRGB(i) & 0xFFFFFF;
      const SDL_Color& c = s->format->palette->colors[i];
      same = rgb == (static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
    }
  }
  // Freed before the verdict, so a mismatch does not leak the surface.
  SDL_FreeSurface(s);
  if (!same) return Fail(diag, path, 0, "the BMP reader and SDL_LoadBMP read the picture differently");
  return true;
}

}  // namespace

// ---- the source

namespace {

// Reads one line's numbers after its keyword.
class LineReader {
 public:
  LineReader(const std::string& file, const KitLine& line, KitDiag& diag) : file_(file), line_(line), diag_(diag) {}
  // Call this before Number, which indexes the words without checking that they exist. The count
  // leaves out the keyword: "size 8 8" has three words and n is 2.
  bool Count(size_t n) {
    if (line_.words.size() == n + 1) return true;
    return Fail(diag_, file_, line_.line,
                "\"" + line_.words[0].text + "\" takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
  }
  bool Number(size_t i, int64_t low, int64_t high, const char* what, int32_t& out) {
    int64_t v = 0;
    if (!Number64(i, low, high, what, v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // Values are parsed as 64-bit, so a seed up to 0xFFFFFFFF passes the range check before it is
  // narrowed. The bounds given must fit the output type.
  bool Number(size_t i, int64_t low, int64_t high, const char* what, uint32_t& out) {
    int64_t v = 0;
    if (!Number64(i, low, high, what, v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }

 private:
  bool Number64(size_t i, int64_t low, int64_t high, const char* what, int64_t& v) {
    std::string why;
    if (KitParseNumber(line_.words[i], low, high, what, v, why)) return true;
    return Fail(diag_, file_, line_.line, why);
  }
  const std::string& file_;
  const KitLine& line_;
  KitDiag& diag_;
};

// Coordinates reach the raster primitives as 16-bit values.
constexpr int64_t kCoordLow = -32768, kCoordHigh = 32767;

// Three coordinates mean centre and radius: the parser knows a radius by that count alone, so a
// new operation with three plain coordinates would need another test.
struct OpSyntax {
  const char* keyword;
  KitShapeOp::Kind kind;
  size_t coords;  // values before the colour
};
const OpSyntax kOps[] = {
    {"fill", KitShapeOp::kFill, 0},   {"rect", KitShapeOp::kRect, 4},     {"frame", KitShapeOp::kFrame, 4},
    {"line", KitShapeOp::kLine, 4},   {"circle", KitShapeOp::kCircle, 3}, {"disc", KitShapeOp::kDisc, 3},
    {"noise", KitShapeOp::kNoise, 4},
};

}  // namespace

// Resets the shape, then takes the lines in order. Since size and depth are at least 1 when given,
// a zero width or depth means not yet seen. Depth must precede kind, and all settings must precede
// the first drawing line, because colour ranges and the canvas depend on them. Without a kind line
// the shape stays solid.
bool KitParseShape(const KitSource& src, KitShape& shape, KitDiag& diag) {
  shape = KitShape();
  std::vector<KitLine> lines;
  if (!KitReadLines(src.path, src.text, lines, diag)) return false;
  bool seenKind = false, seenHotSpot = false;
  for (const KitLine& l : lines) {
    const std::string& key = l.words[0].text;
    LineReader r(src.path, l, diag);
    const OpSyntax* syntax = nullptr;
    for (const OpSyntax& o : kOps)
      if (key == o.keyword) syntax = &o;
    if (syntax) {
      if (!shape.width || !shape.depth) return Fail(diag, src.path, l.line, "size and depth come before drawing");
      KitShapeOp op;
      op.kind = syntax->kind;
      op.line = l.line;
      const int64_t colourHigh = shape.depth == 8 ? 255 : 0xFFFFFF;
      const bool noise = op.kind == KitShapeOp::kNoise;
      // A plain operation ends in one colour, noise in a seed and two colours: "rect" takes 4 + 1
      // = 5 values, "noise" 4 + 3 = 7.
      if (!r.Count(syntax->coords + (noise ? 3 : 1))) return false;
      for (size_t i = 0; i < syntax->coords; ++i) {
        const bool radius = i == 2 && syntax->coords == 3;
        if (!r.Number(i + 1, radius ? 0 : kCoordLow, kCoordHigh, radius ? "radius" : "coordinate", op.v[i]))
          return false;
      }
      // Index of the first word after the coordinates. For rect that is word 5, the colour. For
      // noise, word 5 is the seed, 6 the low colour and 7 the high one.
      size_t at = syntax->coords + 1;
      // Seed 0 would take the time of day: the same source would not give
      // the same bytes.
      if (noise && !r.Number(at++, 1, 0xFFFFFFFF, "seed", op.seed)) return false;
      if (!r.Number(at++, 0, colourHigh, "colour", op.colour)) return false;
      if (noise) {
        if (!r.Number(at, 0, colourHigh, "colour", op.high)) return false;
        // Each channel is compared by itself, as NoiseValue draws each by itself. Low 0x100020
        // with high 0x200010 is in order as a whole number but is refused, because blue 0x20 is
        // above 0x10.
        for (int32_t shift = 0; shift < (shape.depth == 8 ? 8 : 24); shift += 8)
          if (((op.colour >> shift) & 0xFF) > ((op.high >> shift) & 0xFF))
            return Fail(diag, src.path, l.line, "the noise's low colour is above its high colour");
      }
      shape.ops.push_back(op);
      continue;
    }
    if (!shape.ops.empty()) return Fail(diag, src.path, l.line, "\"" + key + "\" comes before the drawing");
    if (key == "size") {
      if (shape.width) return Fail(diag, src.path, l.line, "a second size");
      if (!r.Count(2) || !r.Number(1, 1, kMaxSide, "width", shape.width) ||
          !r.Number(2, 1, kMaxSide, "height", shape.height))
        return false;
    } else if (key == "depth") {
      if (shape.depth) return Fail(diag, src.path, l.line, "a second depth");
      // The word count is tested before Number touches word 1. Number has already filled the diag
      // when it fails, so only the missing word needs a message here.
      if (l.words.size() < 2 || !r.Number(1, 8, 16, "depth", shape.depth)) {
        if (l.words.size() < 2) Fail(diag, src.path, l.line, "depth is 8 or 16");
        return false;
      }
      // The range check lets 9 to 15 through, so the branches below refuse them.
      if (shape.depth == 16) {
        if (!r.Count(1)) return false;
      } else if (shape.depth != 8) {
        return Fail(diag, src.path, l.line, "depth is 8 or 16");
      } else {
        if (l.words.size() != 4 || (l.words[2].text != "palette" && l.words[2].text != "splt"))
          return Fail(diag, src.path, l.line, "depth 8 names its palette: \"palette ID\" or \"splt ID\"");
        shape.palette = l.words[2].text == "palette" ? KitShape::kOwnPalette : KitShape::kSharedPalette;
        shape.paletteLine = l.line;
        std::string why;
        if (!KitParseId(l.words[3], shape.paletteID, why)) return Fail(diag, src.path, l.line, why);
      }
    } else if (key == "kind") {
      if (seenKind) return Fail(diag, src.path, l.line, "a second kind");
      // The depth sets the range of the key colour: up to 255 or up to 0xFFFFFF.
      if (!shape.depth) return Fail(diag, src.path, l.line, "depth comes before kind");
      seenKind = true;
      shape.kindLine = l.line;
      // A bare "kind" line gives an empty string, which falls through to the error at the end of
      // the branch.
      const std::string kind = l.words.size() > 1 ? l.words[1].text : "";
      if (kind == "solid") {
        if (!r.Count(1)) return false;
        shape.kind = ZVPixSprite::kSolid;
      } else if (kind == "transparent" || kind == "packed") {
        shape.kind = kind == "packed" ? ZVPixSprite::kPacked : ZVPixSprite::kTransparent;
        if (!r.Count(2) || !r.Number(2, 0, shape.depth == 8 ? 255 : 0xFFFFFF, "colour", shape.key)) return false;
      } else {
        return Fail(diag, src.path, l.line, "kind is solid, transparent or packed");
      }
    } else if (key == "hotspot") {
      if (seenHotSpot) return Fail(diag, src.path, l.line, "a second hot spot");
      seenHotSpot = true;
      if (!r.Count(2) || !r.Number(1, kCoordLow, kCoordHigh, "hot spot", shape.hotSpotX) ||
          !r.Number(2, kCoordLow, kCoordHigh, "hot spot", shape.hotSpotY))
        return false;
    } else {
      return Fail(diag, src.path, l.line, "unknown line \"" + key + "\"");
    }
  }
  if (!shape.width) return Fail(diag, src.path, lines.empty() ? 1 : lines.back().line, "the shape has no size");
  if (!shape.depth) return Fail(diag, src.path, lines.empty() ? 1 : lines.back().line, "the shape has no depth");
  return true;
}

// Later operations paint over earlier ones. The primitives take no canvas argument, so the given
// canvas must already be the one they draw on; noise writes to it directly.
bool KitDrawShape(const KitShape& shape, KitCanvas& canvas, const std::string& file, KitDiag& diag) {
  const int32_t depth = shape.depth;
  // If the key is itself the transparent value, drawing that value simply makes pixels empty and
  // is allowed. With "transparent 0" at depth 8, drawing 255 is refused; with "transparent 255" it
  // clears pixels. Packed shapes store only runs, so no value is special to them.
  const bool marksEmpty = shape.kind == ZVPixSprite::kTransparent &&
                          CanvasValue(depth, shape.key) != TransparentValue(depth);
  for (const KitShapeOp& op : shape.ops) {
    const int32_t* v = op.v;
    // Canvas values are compared, not colour words, because several 0xRRGGBB words share one 5-6-5
    // value. Noise is left out here, as its values are known only once drawn.
    if (op.kind != KitShapeOp::kNoise && marksEmpty && CanvasValue(depth, op.colour) == TransparentValue(depth))
      return Fail(diag, file, op.line, "this colour is the transparent value: it would draw nothing");
    const uint32_t c = RasterColour(depth, op.colour);
    switch (op.kind) {
      case KitShapeOp::kFill:
        DRect(0, 0, shape.width, shape.height, c);
        break;
      case KitShapeOp::kRect:
        DRect(v[0], v[1], v[2], v[3], c);
        break;
      case KitShapeOp::kFrame:
        DFrameRect(v[0], v[1], v[2], v[3], c);
        break;
      case KitShapeOp::kLine:
        DLine(v[0], v[1], v[2], v[3], c);
        break;
      case KitShapeOp::kCircle:
        // The circle calls are passed Y before X, the reverse of the source's order.
        DCircle(v[1], v[0], v[2], c);
        break;
      case KitShapeOp::kDisc:
        DFCircle(v[1], v[0], v[2], c);
        break;
      case KitShapeOp::kNoise: {
        // Each noise operation seeds its own generator, so adding or removing another one does not
        // change its pixels.
        GLRandom rnd;
        rnd.Seed(op.seed);
        // Clipping comes before the draws, so pixels off the canvas use up no random numbers. On a
        // canvas 8 wide, left -2 and right 4 fill x 0 to 3, and the first draw goes to x 0.
        // Reversed edges leave nothing to loop over.
        const int32_t left = std::max(v[0], 0), top = std::max(v[1], 0);
        const int32_t right = std::min(v[2], shape.width), bottom = std::min(v[3], shape.height);
        for (int32_t y = top; y < bottom; ++y)
          for (int32_t x = left; x < right; ++x) {
            const uint32_t value = NoiseValue(rnd, depth, op.colour, op.high);
            if (marksEmpty && value == TransparentValue(depth))
              return Fail(diag, file, op.line, "the noise gives the transparent value: it would draw nothing");
            canvas.SetPixel(x, y, value);
          }
        break;
      }
    }
  }
  return true;
}

std::vector<uint8_t> KitPackRuns(const KitCanvas& canvas, uint32_t key) {
  const int32_t width = canvas.GetWidth(), height = canvas.GetHeight();
  const bool wide = canvas.GetDepth() == 16;
  // The block opens with one 4-byte offset per row, filled in as the rows are reached.
  std::vector<uint8_t> out(4 * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // Offsets count from the start of the block, table included. With two 8-bit rows, the first
    // offset is 8; if that row holds one run of 3 pixels, the second is 8 + 4 + 3 = 15. Offsets
    // and run headers can thus fall on odd addresses, so they are copied bytewise.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + 4 * static_cast<size_t>(y), &offset, 4);
    size_t lastRun = out.size();
    bool any = false;
    for (int32_t x = 0; x < width;) {
      if (canvas.Pixel(x, y) == key) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end < width && canvas.Pixel(end, y) != key) ++end;
      lastRun = out.size();
      // A run stores its exclusive end column, then its length, then the pixels. Pixels at x 2 to
      // 4 give end 5 and count 3, so the start is end minus count.
      PutHost16(out, static_cast<uint16_t>(end));
      PutHost16(out, static_cast<uint16_t>(end - x));
      for (; x < end; ++x) {
        if (wide) {
          PutHost16(out, static_cast<uint16_t>(canvas.Pixel(x, y)));
        } else {
          out.push_back(static_cast<uint8_t>(canvas.Pixel(x, y)));
        }
      }
      any = true;
    }
    // Every row needs at least one run header, as the mark that ends the row is kept there.
    if (!any) {
      lastRun = out.size();
      PutHost16(out, 0);
      PutHost16(out, 0);
    }
    // Only after the row is finished is its last run known, so its count is read back and marked
    // with the top bit: 3 becomes 0x8003. Readers must mask that bit off to get the length.
    uint16_t count;
    std::memcpy(&count, out.data() + lastRun + 2, 2);
    count = static_cast<uint16_t>(count | 0x8000);
    std::memcpy(out.data() + lastRun + 2, &count, 2);
  }
  return out;
}

// The members are set by position, so their order must follow KitForm. The predicate accepts TILE
// and no other resource type.
const KitForm kKitFormShape = {
    ".shape", [](uint32_t type) { return type == kTILE; }, CompileTile, CompileBMP, VerifyTile, VerifyBMP,
};
