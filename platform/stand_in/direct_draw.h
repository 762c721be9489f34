// direct_draw: the full-screen drawing service that colour_flash calls (an
// object for the display, surfaces that flip, colour fills), under the names
// it is known by, for systems without it. Only what the program needs is here.
#pragma once

#include "win32.h"

using HRESULT = std::int32_t;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

struct IUnknown;

// The identifier asked of DirectDrawCreateEx for the interface below.
extern const IID IID_IDirectDraw7;

#define DD_OK 0
#define DDERR_GENERIC (static_cast<HRESULT>(0x80004005u))

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
using LPDDSCAPS2 = DDSCAPS2*;

// What the program asks of a surface. The members it does not set are kept as
// reserved words, so that the record has its full size of 124 bytes.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD reserved[20];
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
using LPDDSURFACEDESC2 = DDSURFACEDESC2*;
static_assert(sizeof(DDSURFACEDESC2) == 124);

// The effects of a Blt; colour_flash uses only the fill colour (100 bytes in all).
struct DDBLTFX {
    DWORD dwSize;
    DWORD reserved_before[19];
    DWORD dwFillColor;
    DWORD reserved_after[4];
};
using LPDDBLTFX = DDBLTFX*;
static_assert(sizeof(DDBLTFX) == 100);

#define DDSD_CAPS 0x00000001L
#define DDSD_BACKBUFFERCOUNT 0x00000020L

#define DDSCAPS_BACKBUFFER 0x00000004L
#define DDSCAPS_COMPLEX 0x00000008L
#define DDSCAPS_FLIP 0x00000010L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L

#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_EXCLUSIVE 0x00000010L

#define DDBLT_COLORFILL 0x00000400L

struct IDirectDrawSurface7;
using LPDIRECTDRAWSURFACE7 = IDirectDrawSurface7*;

struct IDirectDrawSurface7 {
    virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached) = 0;
    virtual HRESULT Blt(LPRECT target_area, LPDIRECTDRAWSURFACE7 source, LPRECT source_area,
                        DWORD flags, LPDDBLTFX effects) = 0;
    virtual HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) = 0;

protected:
    ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel,
                                   DWORD refresh_rate, DWORD flags) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                  IUnknown* outer) = 0;

protected:
    ~IDirectDraw7() = default;
};
using LPDIRECTDRAW7 = IDirectDraw7*;

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* direct_draw, REFIID interface_id,
                                  IUnknown* outer);
