// win32: the window, message, timer and drawing services that the window
// programs call, under the names they are known by, for systems without them.
// Written from what the programs need; only those names are here.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using ATOM = WORD;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

// Declared but not defined here, so the handles below are pointers that programs can pass around
// but not look into. Being distinct types, a window handle given where a device context is
// expected does not compile.
struct WindowObject;
struct ProgramInstance;
struct DeviceContext;
struct BrushObject;
struct IconObject;
struct CursorObject;
struct MenuObject;
using HWND = WindowObject*;
using HINSTANCE = ProgramInstance*;
using HDC = DeviceContext*;
using HBRUSH = BrushObject*;
using HICON = IconObject*;
using HCURSOR = CursorObject*;
using HMENU = MenuObject*;
using HGDIOBJ = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct POINT {
    LONG x;
    LONG y;
};

// The right and bottom edges lie just outside the area: left 10 and right 30 cover the pixels 10
// to 29, and the width is simply right - left. FillRect and Ellipse both count this way.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// Messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113

// Class styles: repaint the whole client area when the width or height changes.
#define CS_VREDRAW 0x0001
// One bit each, so that a class can ask for both with |, giving 3.
#define CS_HREDRAW 0x0002

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_VISIBLE 0x10000000L
// Comes to 0x00CF0000. WS_OVERLAPPED is zero and adds no bit, so its presence cannot be tested
// with &.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_LEFT 0x00000000L
// The lowest int, -2147483648, which no sensible position or size can be mistaken for. The cast is
// needed because the literal is unsigned.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// Resources known by number.
#define MAKEINTRESOURCEA(number) (reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(number)))
// A number dressed as a string pointer: whoever receives it must compare the pointer value and
// never read characters through it.
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Stock objects.
#define WHITE_BRUSH 0
// These numbers index the brush table in stock_brush() and the names in brush_name(), so they must
// stay consecutive from 0 and in the same order as both.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
// Also the upper bound in stock_brush() and in the loop of brush_name(); a brush added after it
// must move that bound.
#define BLACK_BRUSH 4

// Message boxes: buttons, icons and the button that closed the box.
#define MB_OK 0x00000000L
// Buttons and icon use different bits and are combined with |: OK and Cancel with the information
// icon is 0x41.
#define MB_OKCANCEL 0x00000001L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2

#define SW_SHOWNORMAL 1

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* window_class);
HWND WINAPI CreateWindowExA(DWORD extended_style, LPCSTR class_name, LPCSTR title, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID creation_data);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exit_code);
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC context);
BOOL WINAPI GetClientRect(HWND window, LPRECT rectangle);
// Gives 0 when any argument is null, otherwise 1, even if the rectangle lies wholly outside the
// client area and nothing is painted.
int WINAPI FillRect(HDC context, const RECT* rectangle, HBRUSH brush);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// Gives null for a number outside 0 to 4. The brushes are static, so the same number gives the
// same pointer each time and there is nothing to release.
HGDIOBJ WINAPI GetStockObject(int which);
// Gives back the brush selected before, so that it can be restored. Null means either a null
// argument or that no brush had been selected yet. The object is taken to be a brush without a
// check, as HGDIOBJ carries no type.
HGDIOBJ WINAPI SelectObject(HDC context, HGDIOBJ object);
// Fills with the selected brush inside a black outline one pixel wide; with no brush selected only
// the outline is drawn. An empty or reversed rectangle gives FALSE.
BOOL WINAPI Ellipse(HDC context, int left, int top, int right, int bottom);

// The programs' entry point; the stand-in's main() calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
