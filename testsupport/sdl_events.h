#pragma once
// SDL events pushed into SDL's own queue, as a player's keyboard and mouse
// would put them there, for tests of the event pump under the dummy
// drivers.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

inline void PushSDLKey(SDLKey sym, uint16_t unicode, SDLMod mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.keysym.unicode = unicode;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// type: SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP.
inline void PushSDLButton(uint8_t type, uint8_t button, uint16_t x, uint16_t y) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}
