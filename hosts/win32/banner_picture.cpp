// The banner's box, drawn once per text with GDI's wide calls so that the
// arrows and any other character of the UTF-8 text show as themselves.
#include "hosts/win32/banner_picture.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "hosts/common/banner_look.h"
#include "hosts/win32/dib.h"

namespace {

// The one look of every host's banner, unscaled: a game pixel is a pixel here.
constexpr int FONT_HEIGHT = BANNER_LOOK.textPixels;
constexpr int PAD_X = BANNER_LOOK.padX;
constexpr int PAD_Y = BANNER_LOOK.padY;
constexpr int FRAME = BANNER_LOOK.frame;

// GDI takes COLORREFs (red in the low byte).
constexpr COLORREF ColourRef(uint32_t colour)
{
    return RGB(BannerRed(colour), BannerGreen(colour), BannerBlue(colour));
}
constexpr COLORREF FRAME_COLOUR = ColourRef(BANNER_LOOK.frameColour);
constexpr COLORREF TEXT_COLOUR = ColourRef(BANNER_LOOK.ink);
constexpr COLORREF FILL_COLOUR = ColourRef(BANNER_LOOK.fill);

std::wstring Widened(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1)); // without the terminator
    return wide;
}

HFONT MakeFont(const char* face)
{
    // The faces' names are plain ASCII.
    const std::wstring wide(face, face + std::strlen(face));
    return CreateFontW(-FONT_HEIGHT, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, wide.c_str());
}

bool HasEveryGlyph(HDC dc, const std::wstring& text)
{
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    return std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
}

// The first face that has every character of the text, else the first one
// made: a missing glyph shows as a box rather than the banner not at all.
HFONT ChooseFont(HDC dc, const std::wstring& text)
{
    HFONT fallback = nullptr;
    for (const char* face : BANNER_FACES) {
        HFONT font = MakeFont(face);
        if (font == nullptr)
            continue;
        HGDIOBJ previous = SelectObject(dc, font);
        const bool whole = HasEveryGlyph(dc, text);
        SelectObject(dc, previous);
        if (whole) {
            if (fallback != nullptr)
                DeleteObject(fallback);
            return font;
        }
        if (fallback == nullptr)
            fallback = font;
        else
            DeleteObject(font);
    }
    return fallback;
}

void Fill(HDC dc, const RECT& area, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

} // namespace

bool Win32DrawBannerPicture(const char* text, Win32BannerPicture* picture)
{
    *picture = Win32BannerPicture{};
    const std::wstring wide = Widened(text);
    if (wide.empty())
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return false;
    bool drawn = false;
    HFONT font = ChooseFont(dc, wide);
    HGDIOBJ previousFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    if (GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size)) {
        const int width = std::min(static_cast<int>(size.cx) + 2 * PAD_X, WIN32_BANNER_MAX_WIDTH);
        const int height = std::min(static_cast<int>(size.cy) + 2 * PAD_Y, WIN32_BANNER_MAX_HEIGHT);
        BITMAPINFO info = Win32TopDownDib(width, height);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr && bits != nullptr) {
            HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
            Fill(dc, RECT{0, 0, width, height}, FRAME_COLOUR);
            Fill(dc, RECT{FRAME, FRAME, width - FRAME, height - FRAME}, FILL_COLOUR);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, TEXT_COLOUR);
            // Centred; a text wider than the box is cut at its frame.
            const RECT inside{FRAME, FRAME, width - FRAME, height - FRAME};
            ExtTextOutW(dc, (width - static_cast<int>(size.cx)) / 2,
                        (height - static_cast<int>(size.cy)) / 2, ETO_CLIPPED, &inside,
                        wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
            GdiFlush();
            const uint32_t* from = static_cast<const uint32_t*>(bits);
            picture->pixels.assign(from, from + static_cast<size_t>(width) * height);
            for (uint32_t& pixel : picture->pixels)
                pixel &= 0x00FFFFFFu;
            picture->width = width;
            picture->height = height;
            drawn = true;
            SelectObject(dc, previousBitmap);
        }
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
    if (previousFont != nullptr)
        SelectObject(dc, previousFont);
    if (font != nullptr)
        DeleteObject(font);
    DeleteDC(dc);
    return drawn;
}
