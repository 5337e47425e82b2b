// Screen captures of the play check: any bytes give a picture or an error,
// never a fault; a picture that reads is written back and reads the same.
#include <cstdint>
#include <string>
#include <vector>

#include "xwdimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  const std::vector<uint8_t> bytes(data, data + size);
  XwdImage image;
  std::string error;
  if (XwdRead(bytes, &image, &error) != 0) {
    if (error.empty() || !image.pixels.empty()) __builtin_trap();
    return 0;
  }
  if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) __builtin_trap();
  for (uint32_t p : image.pixels)
    if (p > 0xFFFFFFu) __builtin_trap();
  XwdImage back;
  if (XwdRead(XwdWrite(image, 32, true), &back, &error) != 0) __builtin_trap();
  if (back.width != image.width || back.height != image.height || back.pixels != image.pixels) __builtin_trap();
  return 0;
}
