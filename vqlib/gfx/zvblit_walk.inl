// The packed-run walkers, included once per instruction-set form so that a
// form's pixel operations inline into them: ZV_FORM_TARGET is the form's
// target attribute (empty for the portable and SSE2 forms). Needs
// zvblit_internal.h and <algorithm>; not a header of its own.
//
// Op(pixels, count, step, destination, room) draws count pixels (0 or
// more) taken every step source pixels; room is the number of visible
// pixels left of the destination on its row, which an operation may read
// and write back unchanged.

#ifndef ZV_FORM_TARGET
#error "define ZV_FORM_TARGET before including zvblit_walk.inl"
#endif

// Walks the visible rows. kShift 1 is the half-size form: sprite row
// 2·(firstRow + i), clip edges 2·firstCol and 2·(firstCol + width), and only
// pixels at even sprite columns, drawn at (column - 2·firstCol) / 2.
template <int kShift, int kBpp, class Op>
ZV_FORM_TARGET inline void WalkRuns(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                    int32_t width, uint8_t* dst, int32_t dstRowBytes, const Op& op) {
  if (!data || rows <= 0 || width <= 0) return;
  const int64_t left = static_cast<int64_t>(firstCol) << kShift;
  const int64_t right = (static_cast<int64_t>(firstCol) + width) << kShift;
  for (int32_t i = 0; i < rows; ++i, dst += dstRowBytes) {
    const int64_t spriteRow = (static_cast<int64_t>(firstRow) + i) << kShift;
    const uint8_t* p = data + Load32(data + 4 * spriteRow);
    for (;;) {
      const int64_t end = Load16(p);
      const uint16_t word = Load16(p + 2);
      p += 4;
      const bool last = (word & 0x8000) != 0;
      const int64_t count = word & 0x7FFF;
      if (end < left) {  // wholly left of the visible area
        if (last) break;
        p += count * kBpp;
        continue;
      }
      const int64_t cut = end >= right ? end - right : 0;
      const int64_t visibleEnd = end - cut;
      const int64_t n = count - cut;
      if (n < 0 || (kShift && n <= 0)) break;  // starts past the right edge
      const int64_t start = visibleEnd - n;
      const int64_t from = std::max(start, left);  // first visible column
      const uint8_t* px = p + (from - start) * kBpp;
      if (kShift == 0) {
        op(px, visibleEnd - from, 1, dst + (from - left) * 2, from - left);
      } else {
        const int64_t even = (from + 1) & ~int64_t{1};
        const int64_t drawn = visibleEnd > even ? (visibleEnd - even + 1) / 2 : 0;
        op(px + (even - from) * kBpp, drawn, 2, dst + ((even - left) / 2) * 2, (even - left) / 2);
      }
      if (cut > 0 || last) break;
      p += count * kBpp;
    }
  }
}

// One run header at p, clipped to [left, right) without branches (the
// same result as WalkRuns' steps): the pixels to draw (0 or more), where
// they start in the run and on the row, and whether the row ends after this
// run.
struct Clipped {
  int32_t count;
  int32_t skip;    // pixels of the run before the first drawn one
  int32_t column;  // destination column of the first drawn one
  int32_t runPixels;
  bool stop;
};

// kLeftEdge false: the area starts at column 0, where no run can begin
// left of it (the common, unclipped draw).
template <bool kLeftEdge>
ZV_FORM_TARGET inline Clipped Clip(const uint8_t* p, int32_t left, int32_t right) {
  const int32_t end = Load16(p);
  const int32_t word = Load16(p + 2);
  const int32_t runPixels = word & 0x7FFF;
  const int32_t start = end - runPixels;
  const int32_t cut = end > right ? end - right : 0;
  const int32_t from = kLeftEdge && start < left ? left : start;
  // Negative for a run wholly left of the area (end < left) or starting
  // past its right edge: nothing to draw.
  const int32_t count = end - cut - from;
  Clipped c;
  c.count = count > 0 ? count : 0;
  // Kept inside the run and the row even when nothing is drawn.
  c.skip = std::min(from - start, runPixels);
  c.column = std::min(from - left, right - left);
  c.runPixels = runPixels;
  c.stop = (word & 0x8000) != 0 || cut > 0;
  return c;
}

// Full-size 8-bit runs, taken two at a time, the second read from a safe
// place when the first ended the row, so the usual one or two runs of a
// row need no unpredictable branch when the operation has none either.
// Same pixels as WalkRuns<0, 1>.
template <bool kLeftEdge, class Op>
ZV_FORM_TARGET inline void PairedRuns(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                      int32_t width, uint8_t* dst, int32_t dstRowBytes, const Op& op) {
  const int32_t left = firstCol, right = firstCol + width;
  for (int32_t i = 0; i < rows; ++i, dst += dstRowBytes) {
    const uint8_t* p = data + Load32(data + 4 * (static_cast<int64_t>(firstRow) + i));
    for (;;) {
      const Clipped a = Clip<kLeftEdge>(p, left, right);
      op(p + 4 + a.skip, a.count, 1, dst + a.column * 2, a.column);
      // The second run's header: the next one, or this one again (drawing
      // nothing) when the row ended, so no byte past the row is read.
      const uint8_t* q = a.stop ? p : p + 4 + a.runPixels;
      Clipped b = Clip<kLeftEdge>(q, left, right);
      if (a.stop) b.count = 0;
      op(q + 4 + b.skip, b.count, 1, dst + b.column * 2, b.column);
      if (a.stop || b.stop) break;
      p = q + 4 + b.runPixels;
    }
  }
}

// Full-size 8-bit runs one at a time, each clipped as PairedRuns clips.
// For operations that branch on the count anyway (the SSE2 and AVX2 ones),
// the row's end is one more such branch: taking runs two at a time then
// costs more than it saves (measured on AMD Zen 3, plain copy a tenth
// faster this way). Same pixels as WalkRuns<0, 1>.
template <bool kLeftEdge, class Op>
ZV_FORM_TARGET inline void SingleRuns(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                      int32_t width, uint8_t* dst, int32_t dstRowBytes, const Op& op) {
  if (rows <= 0) return;
  const int32_t left = firstCol, right = firstCol + width;
  const uint8_t* offsets = data + 4 * static_cast<int64_t>(firstRow);
  // The next row's first run is read before this row is drawn: the row
  // offset and the run header are two loads one after the other, which
  // otherwise wait behind this row's pixels (a seventh faster on ragged
  // sprites, measured on AMD Zen 3).
  const uint8_t* p = data + Load32(offsets);
  Clipped a = Clip<kLeftEdge>(p, left, right);
  for (int32_t i = 0; i < rows; ++i, dst += dstRowBytes) {
    const uint8_t* next = data + Load32(offsets + 4 * static_cast<int64_t>(std::min(i + 1, rows - 1)));
    const Clipped nextFirst = Clip<kLeftEdge>(next, left, right);
    for (;;) {
      op(p + 4 + a.skip, a.count, 1, dst + a.column * 2, a.column);
      if (a.stop) break;
      p += 4 + a.runPixels;
      a = Clip<kLeftEdge>(p, left, right);
    }
    p = next;
    a = nextFirst;
  }
}

// The walk for full size (kShift 0) or half size (1); kPaired takes
// full-size runs two at a time, for operations that draw any count
// without a branch (the AVX-512 masked copy).
template <int kShift, class Op, bool kPaired = false>
ZV_FORM_TARGET inline void Walk816(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                   int32_t width, uint8_t* dst, int32_t dstRowBytes, const Op& op) {
  // Names in parentheses: this form's walkers, not another form's that
  // argument lookup would find through the operation's type.
  if (kShift) {
    (WalkRuns<1, 1>)(data, firstRow, firstCol, rows, width, dst, dstRowBytes, op);
  } else if (kPaired && firstCol == 0) {
    (PairedRuns<false>)(data, firstRow, 0, rows, width, dst, dstRowBytes, op);
  } else if (kPaired) {
    (PairedRuns<true>)(data, firstRow, firstCol, rows, width, dst, dstRowBytes, op);
  } else if (firstCol == 0) {
    (SingleRuns<false>)(data, firstRow, 0, rows, width, dst, dstRowBytes, op);
  } else {
    (SingleRuns<true>)(data, firstRow, firstCol, rows, width, dst, dstRowBytes, op);
  }
}

// Colours through the span operation for ordinary runs; shadow runs (first
// drawn index above 246) change the brightness of what lies beneath with
// tables[(index + 1) & 7].
template <class Span>
struct ColoursOrShadow {
  Span span;
  uint16_t* const* tables;
  ZV_FORM_TARGET void operator()(const uint8_t* s, int64_t n, int step, uint8_t* d, int64_t room) const {
    if (n <= 0) return;
    if (s[0] <= kLastColourIndex) {
      span(s, n, step, d, room);
      return;
    }
    if (!tables[0] || !tables[7]) return;
    for (; n > 0; --n, s += step, d += 2) Store16(d, ChangeBrightness(Load16(d), tables[(*s + 1) & 7]));
  }
};
