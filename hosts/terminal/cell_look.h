// How one console cell looks on the terminal: the OEM byte as the Unicode
// character the console shows for it (the host's OEM code page, with control
// bytes as the console's pictures and 0 as an empty cell), and the attribute
// byte as curses colours for terminals with 16 or 8 colours (bright
// foregrounds as bold on 8; bright backgrounds then dim).
#pragma once

#include <cstdint>

struct GlyphTable {
  uint32_t unicode[256];
};

// Builds the table from the host's OEM code page (HostOemToUnicode).
void BuildGlyphTable(GlyphTable* table);

// Line-drawing and block characters a terminal without Unicode can still
// draw (curses' alternate character set); double lines become single ones.
enum LineGlyph : int {
  kNoLineGlyph, kHorizontal, kVertical, kUpperLeft, kUpperRight, kLowerLeft, kLowerRight,
  kLeftTee, kRightTee, kTopTee, kBottomTee, kCross, kShade, kBlock,
};
LineGlyph LineGlyphOf(uint32_t unicode);

struct CellColour {
  short foreground;  // curses colour number
  short background;
  bool bold;         // a bright foreground on a terminal of 8 colours
};

// The console attribute (low nibble foreground, high nibble background; bit 0
// blue, 1 green, 2 red, 3 bright) for a terminal with `colours` colours.
CellColour ColourOfAttribute(uint8_t attribute, int colours);
// The attribute with what the terminal cannot show removed: on 8 colours only
// the low three bits of each nibble and the foreground's brightness differ,
// so attributes that look the same share one colour pair.
uint8_t VisibleAttribute(uint8_t attribute, int colours);
