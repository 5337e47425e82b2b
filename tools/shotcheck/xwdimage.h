#pragma once
// A screen capture in the X window dump form (what `xwd -root` writes and
// what Xvfb keeps in its -fbdir file), read into plain 0xRRGGBB pixels for
// the play check of the kit (tools/play-kit).
//
// The form: a header of 25 big-endian 32-bit words (its own size first,
// the window name after the words), 12 bytes per colour entry, then the
// rows of pixels. Only true-colour Z-format images of 24 or 32 bits per
// pixel are taken, in either byte order; anything else, or a file shorter
// than its header says, is an error code and a message, never a crash.
#include <cstdint>
#include <string>
#include <vector>

struct XwdImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row after row

  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the capture in bytes into image. 0 on success; otherwise -1 and
// error says why (image is then left empty).
int XwdRead(const std::vector<uint8_t>& bytes, XwdImage* image, std::string* error);

// Reads the file at path; -1 with a message also when it cannot be read.
int XwdReadFile(const std::string& path, XwdImage* image, std::string* error);

// Reads only rows firstRow .. firstRow + rowCount - 1 of the capture at
// path (clipped to the image) into image, whose row 0 is then firstRow:
// a watch of a small area of a screen that changes many times a second.
int XwdReadFileRows(const std::string& path, int32_t firstRow, int32_t rowCount, XwdImage* image,
                    std::string* error);

// Writes image as the X server would: bitsPerPixel 24 or 32, msbFirst the
// pixel byte order, red in 0xFF0000, green in 0xFF00, blue in 0xFF. Rows
// are padded to 4 bytes. The tests use it to make their captures.
std::vector<uint8_t> XwdWrite(const XwdImage& image, int32_t bitsPerPixel, bool msbFirst);
