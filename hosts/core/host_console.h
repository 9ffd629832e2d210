// Drawing on the virtual console: cells, text, frames, shadows, the cursor,
// resizing, and the layers that remember what a modal object covers.
// Everything is clipped to the console; nothing outside it is touched.
#pragma once

#include <cstdint>
#include <string_view>

#include "hosts/core/host_state.h"

// OEM characters of the frames and marks the host draws.
inline constexpr unsigned char kBoxH = 0xC4;
inline constexpr unsigned char kBoxV = 0xB3;
inline constexpr unsigned char kBoxTL = 0xDA;
inline constexpr unsigned char kBoxTR = 0xBF;
inline constexpr unsigned char kBoxBL = 0xC0;
inline constexpr unsigned char kBoxBR = 0xD9;
inline constexpr unsigned char kBox2H = 0xCD;
inline constexpr unsigned char kBox2V = 0xBA;
inline constexpr unsigned char kBox2TL = 0xC9;
inline constexpr unsigned char kBox2TR = 0xBB;
inline constexpr unsigned char kBox2BL = 0xC8;
inline constexpr unsigned char kBox2BR = 0xBC;
inline constexpr unsigned char kBoxJoinL = 0xC3;
inline constexpr unsigned char kBoxJoinR = 0xB4;
inline constexpr unsigned char kBox2JoinL = 0xC7;
inline constexpr unsigned char kBox2JoinR = 0xB6;
inline constexpr unsigned char kArrowDown = 0x19;
inline constexpr unsigned char kScrollTrack = 0xB0;
inline constexpr unsigned char kScrollThumb = 0xB2;
inline constexpr unsigned char kRadioMark = 0x07;
inline constexpr unsigned char kCheckMark = 0xFB;

void ConResize(int width, int height);
void ConPut(int x, int y, unsigned char ch, uint8_t attr);
void ConSetAttr(int x, int y, uint8_t attr);
// Writes the text from (x, y) on one row; answers the cells written.
int ConText(int x, int y, std::string_view text, uint8_t attr);
void ConFill(int x1, int y1, int x2, int y2, unsigned char ch, uint8_t attr);
void ConFrame(int x1, int y1, int x2, int y2, bool doubleLine, uint8_t attr);
// The shadow two cells right and one row below a rectangle.
void ConShadow(int x1, int y1, int x2, int y2);
void ConCursor(int x, int y, bool visible);
// Hands the console to the front end.
void ConPresent();

// Opens a layer over the current console and pushes it.
void LayerOpen(HostLayer* layer);
// Restores what the layer last covered and starts covering rect.
void LayerCover(HostLayer* layer, HostSmallRect rect);
// Restores what the layer covered and pops it.
void LayerClose(HostLayer* layer);
