#pragma once
// Packed-run sprite data for tests and benchmarks, written the way the
// blitters read it (see zvblitters.h): a row offset table, then per row the
// runs (16-bit end column, 16-bit count with bit 15 on the row's last run,
// the pixels), in host byte order and without alignment.

#include <cstdint>
#include <cstring>
#include <vector>

struct ZVTestRun {
  uint16_t end;                   // the column past the run's last pixel
  std::vector<uint16_t> pixels;   // 8-bit indexes or 16-bit values
};

// Rows given run by run. An empty row gets one empty run ending at 0.
inline std::vector<uint8_t> ZVTestPackRuns(const std::vector<std::vector<ZVTestRun>>& rows, int bytesPerPixel) {
  std::vector<uint8_t> out(rows.size() * 4);
  auto put16 = [&out](uint16_t v) {
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    out.insert(out.end(), b, b + 2);
  };
  for (size_t y = 0; y < rows.size(); ++y) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + 4 * y, &offset, 4);
    std::vector<ZVTestRun> runs = rows[y];
    if (runs.empty()) runs.push_back({0, {}});
    for (size_t r = 0; r < runs.size(); ++r) {
      put16(runs[r].end);
      put16(static_cast<uint16_t>(runs[r].pixels.size() | (r + 1 == runs.size() ? 0x8000 : 0)));
      for (uint16_t p : runs[r].pixels) {
        if (bytesPerPixel == 1) {
          out.push_back(static_cast<uint8_t>(p));
        } else {
          put16(p);
        }
      }
    }
  }
  return out;
}

// A grid of width × height pixels, row by row; `transparent` marks columns
// no run covers. Each stretch of other pixels becomes one run.
inline std::vector<uint8_t> ZVTestPackGrid(const std::vector<int32_t>& grid, int32_t width, int32_t height,
                                           int bytesPerPixel, int32_t transparent = -1) {
  std::vector<std::vector<ZVTestRun>> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width;) {
      if (grid[static_cast<size_t>(y * width + x)] == transparent) {
        ++x;
        continue;
      }
      ZVTestRun run{0, {}};
      for (; x < width && grid[static_cast<size_t>(y * width + x)] != transparent; ++x)
        run.pixels.push_back(static_cast<uint16_t>(grid[static_cast<size_t>(y * width + x)]));
      run.end = static_cast<uint16_t>(x);
      rows[static_cast<size_t>(y)].push_back(run);
    }
  }
  return ZVTestPackRuns(rows, bytesPerPixel);
}
