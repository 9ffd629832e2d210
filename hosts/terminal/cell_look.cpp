// Cell characters and colours for the terminal (see cell_look.h).
#include "hosts/terminal/cell_look.h"

#include "hosts/core/front_end.h"

namespace {

// Console colour index (1 blue, 2 green, 4 red) to curses (1 red, 2 green,
// 4 blue).
short CursesColour(int console) {
  return static_cast<short>(((console & 1) << 2) | (console & 2) | ((console & 4) >> 2));
}

}  // namespace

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
