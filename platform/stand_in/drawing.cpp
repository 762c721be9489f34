// drawing: the stock brushes, and fills and ellipses into a client area held
// in memory, clipped to it.
#include <algorithm>
#include <cstddef>

#include "stand_in.h"

void Framebuffer::resize(int new_width, int new_height, std::uint32_t colour)
{
    width = std::max(new_width, 0);
    height = std::max(new_height, 0);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
}

std::uint32_t Framebuffer::at(int x, int y) const
{
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

namespace {

void put(Framebuffer& target, int x, int y, std::uint32_t colour)
{
    if (x >= 0 && y >= 0 && x < target.width && y < target.height) {
        target.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) +
                      static_cast<std::size_t>(x)] = colour;
    }
}

// Keeps what of a rectangle lies inside the framebuffer, to be shown later.
void note_change(HDC context, int left, int top, int right, int bottom)
{
    const RECT inside = {std::max(left, 0),
                         std::max(top, 0),
                         std::min(right, context->target->width),
                         std::min(bottom, context->target->height)};
    if (inside.left < inside.right && inside.top < inside.bottom) {
        context->changed.push_back(inside);
    }
}

// Whether the centre of pixel (x, y) lies inside the ellipse inscribed in the
// rectangle, whose right and bottom edges lie outside it.
bool inside_ellipse(int x, int y, int left, int top, int right, int bottom)
{
    const double half_width = (right - left) / 2.0;
    const double half_height = (bottom - top) / 2.0;
    const double dx = (x + 0.5 - (left + half_width)) / half_width;
    const double dy = (y + 0.5 - (top + half_height)) / half_height;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

namespace stand_in {

HBRUSH stock_brush(int which)
{
    static BrushObject brushes[] = {{0xFFFFFF}, {0xC0C0C0}, {0x808080}, {0x404040}, {0x000000}};
    if (which < 0 || which > BLACK_BRUSH) {
        return nullptr;
    }
    return &brushes[which];
}

std::string brush_name(HBRUSH brush)
{
    const char* names[] = {"white", "light gray", "gray", "dark gray", "black"};
    for (int which = WHITE_BRUSH; which <= BLACK_BRUSH; ++which) {
        if (brush == stock_brush(which)) {
            return std::string(names[which]) + " brush";
        }
    }
    return brush == nullptr ? "no brush" : "a brush of its own";
}

}  // namespace stand_in

HGDIOBJ WINAPI GetStockObject(int which) { return stand_in::stock_brush(which); }

HGDIOBJ WINAPI SelectObject(HDC context, HGDIOBJ object)
{
    if (context == nullptr || object == nullptr) {
        return nullptr;
    }
    if (stand_in::watching()) {
        stand_in::log_call("SelectObject " + stand_in::brush_name(static_cast<HBRUSH>(object)));
    }
    HBRUSH before = context->brush;
    context->brush = static_cast<HBRUSH>(object);
    return before;
}

int WINAPI FillRect(HDC context, const RECT* rectangle, HBRUSH brush)
{
    if (context == nullptr || rectangle == nullptr || brush == nullptr) {
        return 0;
    }
    if (stand_in::watching()) {
        stand_in::log_call("FillRect " + std::to_string(rectangle->left) + " " +
                           std::to_string(rectangle->top) + " " + std::to_string(rectangle->right) +
                           " " + std::to_string(rectangle->bottom) + " " +
                           stand_in::brush_name(brush));
    }
    Framebuffer& target = *context->target;
    const int left = std::max<int>(rectangle->left, 0);
    const int right = std::min<int>(rectangle->right, target.width);
    for (int y = std::max<int>(rectangle->top, 0);
         y < std::min<int>(rectangle->bottom, target.height);
         ++y) {
        for (int x = left; x < right; ++x) {
            put(target, x, y, brush->colour);
        }
    }
    note_change(context, rectangle->left, rectangle->top, rectangle->right, rectangle->bottom);
    return 1;
}

// The ellipse row by row: the pixels of each row whose centres lie inside it.
// The outline is every pixel of the ellipse with a neighbour outside it.
BOOL WINAPI Ellipse(HDC context, int left, int top, int right, int bottom)
{
    if (context == nullptr || right <= left || bottom <= top) {
        return FALSE;
    }
    if (stand_in::watching()) {
        stand_in::log_call("Ellipse " + std::to_string(left) + " " + std::to_string(top) + " " +
                           std::to_string(right) + " " + std::to_string(bottom) + " " +
                           stand_in::brush_name(context->brush));
    }
    struct Span {
        int first = 0;
        int end = 0;  // one past the last pixel; equal to first when the row is empty
        bool holds(int x) const { return x >= first && x < end; }
    };
    // One span for each row, and an empty one above and below the ellipse.
    const int rows = bottom - top + 2;
    std::vector<Span> spans(static_cast<std::size_t>(rows));
    for (int y = top; y < bottom; ++y) {
        Span& span = spans[static_cast<std::size_t>(y - top + 1)];
        int x = left;
        while (x < right && !inside_ellipse(x, y, left, top, right, bottom)) {
            ++x;
        }
        span.first = x;
        // The ellipse is symmetric about its middle.
        span.end = x < right ? right - (x - left) : x;
    }
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y - top + 1);
        const Span& span = spans[row];
        for (int x = span.first; x < span.end; ++x) {
            const bool on_edge = x == span.first || x == span.end - 1 || !spans[row - 1].holds(x) ||
                                 !spans[row + 1].holds(x);
            if (on_edge) {
                put(*context->target, x, y, black);
            } else if (context->brush != nullptr) {
                put(*context->target, x, y, context->brush->colour);
            }
        }
    }
    note_change(context, left, top, right, bottom);
    return TRUE;
}
