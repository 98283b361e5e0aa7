// Where the 6 x 10 bitmap font and the large latitude/longitude digits go,
// free of X: the page drawing copies the glyphs and digits to these places.
#pragma once

#include <array>
#include <vector>

// A glyph cell of the font.
constexpr int GLYPH_WIDTH = 6;
constexpr int GLYPH_HEIGHT = 10;

// The x of the first glyph cell in font_strip that shows byte `c` after
// upper-casing.
int glyphOffset(unsigned char c);

// One glyph of a text line: where it goes and which font cell it is.
struct GlyphPlacement {
    int x;        // destination x in the icon pixmap
    int source_x; // x of the 6 x 10 cell in font_strip
};

// The glyphs that the page drawing puts down for `text` starting at x: at
// most those that start left of x = 60.
std::vector<GlyphPlacement> layoutText(const char *text, int x);

// The x that centres a value of n characters on a 10-glyph value line.
int centeredTextX(int n);

// One digit cell of the position read-out: the digit_rects entry copied to
// the digit_positions corner.
struct DigitCell {
    int position;
    int rect;
};

// The 11 cells that show (lat, long) in degrees, in drawing order.
std::array<DigitCell, 11> positionCells(double lat, double lon);
