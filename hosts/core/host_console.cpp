// The virtual console's cells and the layers of modal objects over it; a
// resize keeps the cells that still fit and blanks the new ones.
#include "hosts/core/host_console.h"

#include <algorithm>

#include "hosts/core/colours.h"

namespace {

HostCell Blank() { return HostCell{' ', kColScreen}; }

void ResizeCells(std::vector<HostCell>* cells, int oldW, int oldH, int w, int h) {
  std::vector<HostCell> next(static_cast<size_t>(w) * h, Blank());
  for (int y = 0; y < std::min(oldH, h); ++y)
    for (int x = 0; x < std::min(oldW, w); ++x)
      next[static_cast<size_t>(y) * w + x] = (*cells)[static_cast<size_t>(y) * oldW + x];
  cells->swap(next);
}

bool Inside(int x, int y) {
  const HostConsole& c = Host().console;
  return x >= 0 && y >= 0 && x < c.width && y < c.height;
}

HostCell& Cell(int x, int y) {
  HostConsole& c = Host().console;
  return c.cells[static_cast<size_t>(y) * c.width + x];
}

}  // namespace

void ConResize(int width, int height) {
  HostState& host = Host();
  width = std::max(width, 1);
  height = std::max(height, 1);
  ResizeCells(&host.cells, host.console.width, host.console.height, width, height);
  for (HostLayer* layer : host.layers) {
    ResizeCells(&layer->saved, layer->savedWidth, layer->savedHeight, width, height);
    layer->savedWidth = width;
    layer->savedHeight = height;
  }
  host.console.width = width;
  host.console.height = height;
  host.console.cells = host.cells.data();
}

void ConPut(int x, int y, unsigned char ch, uint8_t attr) {
  if (Inside(x, y)) Cell(x, y) = HostCell{ch, attr};
}

void ConSetAttr(int x, int y, uint8_t attr) {
  if (Inside(x, y)) Cell(x, y).Attributes = attr;
}

int ConText(int x, int y, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    ConPut(x + static_cast<int>(i), y, static_cast<unsigned char>(text[i]), attr);
  return static_cast<int>(text.size());
}

void ConFill(int x1, int y1, int x2, int y2, unsigned char ch, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) ConPut(x, y, ch, attr);
}

void ConFrame(int x1, int y1, int x2, int y2, bool d, uint8_t attr) {
  const unsigned char h = d ? kBox2H : kBoxH, v = d ? kBox2V : kBoxV;
  if (x1 == x2) {  // a vertical rule
    ConFill(x1, y1, x1, y2, v, attr);
    return;
  }
  if (y1 == y2) {  // a horizontal rule
    ConFill(x1, y1, x2, y1, h, attr);
    return;
  }
  ConFill(x1 + 1, y1, x2 - 1, y1, h, attr);
  ConFill(x1 + 1, y2, x2 - 1, y2, h, attr);
  ConFill(x1, y1 + 1, x1, y2 - 1, v, attr);
  ConFill(x2, y1 + 1, x2, y2 - 1, v, attr);
  ConPut(x1, y1, d ? kBox2TL : kBoxTL, attr);
  ConPut(x2, y1, d ? kBox2TR : kBoxTR, attr);
  ConPut(x1, y2, d ? kBox2BL : kBoxBL, attr);
  ConPut(x2, y2, d ? kBox2BR : kBoxBR, attr);
}

void ConShadow(int x1, int y1, int x2, int y2) {
  for (int y = y1 + 1; y <= y2 + 1; ++y)
    for (int x = x2 + 1; x <= x2 + 2; ++x) ConSetAttr(x, y, kColShadow);
  for (int x = x1 + 2; x <= x2; ++x) ConSetAttr(x, y2 + 1, kColShadow);
}

void ConCursor(int x, int y, bool visible) {
  HostConsole& c = Host().console;
  c.cursorX = x;
  c.cursorY = y;
  c.cursorVisible = visible;
}

void ConPresent() {
  HostState& host = Host();
  if (host.installed && host.frontEnd.present)
    host.frontEnd.present(host.frontEnd.context, &host.console);
}

void LayerOpen(HostLayer* layer) {
  HostState& host = Host();
  layer->saved = host.cells;
  layer->savedWidth = host.console.width;
  layer->savedHeight = host.console.height;
  layer->drawn = HostSmallRect{0, 0, -1, -1};
  host.layers.push_back(layer);
}

void LayerCover(HostLayer* layer, HostSmallRect rect) {
  const HostSmallRect& old = layer->drawn;
  for (int y = old.Top; y <= old.Bottom; ++y)
    for (int x = old.Left; x <= old.Right; ++x)
      if (Inside(x, y) && x < layer->savedWidth && y < layer->savedHeight)
        Cell(x, y) = layer->saved[static_cast<size_t>(y) * layer->savedWidth + x];
  layer->drawn = rect;
}

void LayerClose(HostLayer* layer) {
  LayerCover(layer, HostSmallRect{0, 0, -1, -1});
  std::vector<HostLayer*>& layers = Host().layers;
  layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
}
