// Cell characters and colours for the terminal (see cell_look.h).
#include "hosts/terminal/cell_look.h"

#include "hosts/core/front_end.h"

namespace {

// Console colour index (1 blue, 2 green, 4 red) to curses (1 red, 2 green,
// 4 blue).
short CursesColour(int console) {
  return static_cast<short>(((console & 1) << 2) | (console & 2) | ((console & 4) >> 2));
}

// The box-drawing block (U+2500-U+256C) as the line glyph each character
// looks most like: its light, heavy and double forms alike.
struct LineRange {
  uint32_t first, last;
  LineGlyph glyph;
};
constexpr LineRange kLineRanges[] = {
    {0x2500, 0x2501, kHorizontal}, {0x2502, 0x2503, kVertical},
    {0x250C, 0x250F, kUpperLeft},  {0x2510, 0x2513, kUpperRight},
    {0x2514, 0x2517, kLowerLeft},  {0x2518, 0x251B, kLowerRight},
    {0x251C, 0x2523, kLeftTee},    {0x2524, 0x252B, kRightTee},
    {0x252C, 0x2533, kTopTee},     {0x2534, 0x253B, kBottomTee},
    {0x253C, 0x254B, kCross},      {0x2550, 0x2550, kHorizontal},
    {0x2551, 0x2551, kVertical},   {0x2552, 0x2554, kUpperLeft},
    {0x2555, 0x2557, kUpperRight}, {0x2558, 0x255A, kLowerLeft},
    {0x255B, 0x255D, kLowerRight}, {0x255E, 0x2560, kLeftTee},
    {0x2561, 0x2563, kRightTee},   {0x2564, 0x2566, kTopTee},
    {0x2567, 0x2569, kBottomTee},  {0x256A, 0x256C, kCross},
    {0x2591, 0x2593, kShade},      {0x2580, 0x2590, kBlock},
};

}  // namespace

LineGlyph LineGlyphOf(uint32_t unicode) {
  for (const LineRange& r : kLineRanges) {
    if (unicode >= r.first && unicode <= r.last) return r.glyph;
  }
  return kNoLineGlyph;
}

void BuildGlyphTable(GlyphTable* table) {
  for (int b = 0; b < 256; ++b) {
    const uint32_t c = HostOemToUnicode(static_cast<unsigned char>(b));
    table->unicode[b] = c == 0 ? ' ' : c;  // an empty cell
  }
}

CellColour ColourOfAttribute(uint8_t attribute, int colours) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  CellColour colour{};
  if (colours >= 16) {
    colour.foreground = static_cast<short>(CursesColour(foreground & 7) + (foreground & 8));
    colour.background = static_cast<short>(CursesColour(background & 7) + (background & 8));
  } else {
    colour.foreground = CursesColour(foreground & 7);
    colour.background = CursesColour(background & 7);
    colour.bold = (foreground & 8) != 0;
  }
  return colour;
}

uint8_t VisibleAttribute(uint8_t attribute, int colours) {
  return colours >= 16 ? attribute : static_cast<uint8_t>(attribute & 0x7F);
}
