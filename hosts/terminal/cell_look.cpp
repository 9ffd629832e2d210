// Cell characters and colours for the terminal (see cell_look.h).
#include "hosts/terminal/cell_look.h"

#include "hosts/core/front_end.h"

namespace {

// What the PC console draws for the bytes 0x01-0x1F: faces, suits, notes,
// arrows and the like (0x00 is an empty cell).
constexpr uint32_t kControlPictures[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint32_t kHousePicture = 0x2302;  // 0x7F

// Console colour index (1 blue, 2 green, 4 red) to curses (1 red, 2 green,
// 4 blue).
short CursesColour(int console) {
  return static_cast<short>(((console & 1) << 2) | (console & 2) | ((console & 4) >> 2));
}

}  // namespace

uint32_t ControlPicture(uint8_t oem) {
  if (oem < 0x20) return kControlPictures[oem];
  return oem == 0x7F ? kHousePicture : 0;
}

void BuildGlyphTable(GlyphTable* table) {
  for (int b = 0; b < 256; ++b) {
    const uint8_t oem = static_cast<uint8_t>(b);
    uint32_t c = ControlPicture(oem);
    if (c == 0) c = HostOemToUnicode(oem);
    table->unicode[b] = c == 0 ? '?' : c;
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
