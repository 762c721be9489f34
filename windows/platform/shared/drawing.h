// drawing: the device context and the brush drawing that both stand-ins share:
// a client area held as pixels in memory, and rectangles and ellipses drawn into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window_services.h"

// Colours are 0xRRGGBB, red in the high byte.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

// The pixels of one client area, row by row from the top-left corner.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void resize(int new_width, int new_height, std::uint32_t colour);
    void fill(std::uint32_t colour);
    std::uint32_t at(int x, int y) const;
};

struct BrushObject {
    std::uint32_t colour;
};

// A device context for a client area: its pixels, the current brush and the
// areas changed since it was fetched. The pen is always black, 1 pixel wide.
struct DeviceContext {
    HWND window = nullptr;
    Framebuffer* target = nullptr;
    HBRUSH brush = nullptr;
    std::vector<RECT> changed;
};

HBRUSH stock_brush(int which);
std::string brush_name(HBRUSH brush);  // "white brush", "gray brush", ...

// Where the drawing calls are written down, if anywhere: the in-memory
// stand-in writes them down for tests, the real one leaves this empty.
using DrawingRecorder = void (*)(const std::string& call);
extern DrawingRecorder drawing_recorder;
