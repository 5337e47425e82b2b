#pragma once
// Reading a line of text off a screen capture by the kit's own font: the
// glyphs of a font's text art (datakit/fonts/*.glyphs: "char" lines, then
// the glyph's rows of `#` ink and `.` empty) are matched against the ink of
// an area, glyph by glyph, so the play check can read the numbers a panel
// shows (the treasury, a reward) rather than guess them from a width.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A glyph's ink cut to its smallest box: rows of '#' and '.'.
using GlyphInk = std::vector<std::string>;

// The glyphs of the text art, by character (only single-byte characters
// are kept). 0 on success; -1 with a message on a malformed text.
int GlyphsRead(const std::string& text, std::map<char, GlyphInk>* glyphs, std::string* error);

// The text of the ink in a width x height area (ink(x, y) true for ink):
// groups of inked columns split by empty columns, each matched whole
// against the glyphs' ink; '?' for a group no glyph matches. Glyphs that
// touch, or one of two separate parts (a '"'), read as '?'.
std::string GlyphsReadInk(const std::map<char, GlyphInk>& glyphs, int32_t width, int32_t height,
                          const std::function<bool(int32_t, int32_t)>& ink);
