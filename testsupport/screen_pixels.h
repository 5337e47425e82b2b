#pragma once
// Reading back what a program showed: a pixel of a picture or of a screen
// capture as 5-6-5 (the play surface's depth), and the points that tell the
// kit's title picture apart (the middle of each of its four quarters).

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

// The pixel at (x, y) as 5-6-5: the title's colours and the screen's read
// back agree there whatever way each was widened again. The surface's
// pixels are in memory order (least significant byte first).
inline uint32_t ScreenPixel565(SDL_Surface* s, int x, int y) {
  uint32_t value = 0;
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  for (int i = 0; i < s->format->BytesPerPixel; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  uint8_t r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return (static_cast<uint32_t>(r >> 3) << 11) | (static_cast<uint32_t>(g >> 2) << 5) | (b >> 3);
}

// The middle of each quarter of a w x h picture: top left, top right,
// bottom left, bottom right.
inline std::vector<std::pair<int, int>> QuarterMiddles(int w, int h) {
  std::vector<std::pair<int, int>> points;
  for (const auto& [qx, qy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) points.emplace_back(w * qx / 4, h * qy / 4);
  return points;
}
