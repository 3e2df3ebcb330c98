/*
 * Identifies the bitmap a button shows by copying both its client area and each candidate bitmap
 * into 32-bit pixel arrays and comparing them whole. ButtonPicture repaints and polls, and
 * ShownPicture tries the candidates in order. Both sides of the comparison go through Pixels, so
 * they share one format and row order.
 */
#include "pictures.h"

#include <cstdint>
#include <vector>

namespace korvane::dialogs {
namespace {

// The pixels of a w x h area of dc, as 32-bit words without their unused byte.
std::vector<uint32_t> Pixels(HDC dc, int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height asks for top-down rows, so the word at y * w + x is the pixel (x, y).
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP target = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> out;
  if (!target) return out;
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, target);
  ::BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  ::GdiFlush();
  // GDI may batch the blit, so the bits are read only after the flush. They belong to target and
  // must be copied out before it is deleted.
  const auto* p = static_cast<const uint32_t*>(bits);
  out.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
  for (uint32_t& v : out) v &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(target);
  return out;
}

std::vector<uint32_t> BitmapPixels(const wchar_t* name, int& w, int& h) {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(L"chromvale.dll"), name, IMAGE_BITMAP,
                                                     0, 0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS));
  if (!bitmap) return {};
  BITMAP size{};
  ::GetObjectW(bitmap, sizeof size, &size);
  w = size.bmWidth;
  h = size.bmHeight;
  HDC screen = ::GetDC(nullptr);
  HDC source = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  std::vector<uint32_t> out = Pixels(source, w, h);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(bitmap);
  return out;
}

std::string ShownPicture(HWND button) {
  for (const wchar_t* name : {L"IIU", L"IID", L"IIF", L"IIX"}) {
    int w = 0, h = 0;
    const std::vector<uint32_t> want = BitmapPixels(name, w, h);
    if (want.empty()) continue;
    RECT r{};
    ::GetClientRect(button, &r);
    // The client area starts at 0,0, so right and bottom are its size. The first bitmap that loads
    // decides: a different size ends the search.
    if (r.right != w || r.bottom != h) return "a button of another size";
    HDC dc = ::GetDC(button);
    const std::vector<uint32_t> shown = Pixels(dc, w, h);
    ::ReleaseDC(button, dc);
    if (shown == want) return Narrow(name);
  }
  return "none";
}

}  // namespace

std::string ButtonPicture(HWND button, const std::string& want) {
  std::string shown;
  // Up to 50 tries, 20 ms apart. On a timeout the caller gets the last picture seen, which a
  // failed check can then print.
  for (int waited = 0; waited < 1000; waited += 20) {
    ::RedrawWindow(button, nullptr, nullptr, RDW_UPDATENOW);
    shown = ShownPicture(button);
    if (shown == want) break;
    Pause(20);
  }
  return shown;
}

}  // namespace korvane::dialogs
