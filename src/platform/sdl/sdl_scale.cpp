// The SDL backend's own scaler: where no renderer serves (no graphics card, or a screen of
// exactly 1024 x 768), the changed rectangles are scaled (aspect kept) into the window's own
// surface: nearest neighbour at the picture's size and above, averaged below.
#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdlbackend {

// The colour table and the scale maps for a window surface of a new size or format. Runs
// when the window is made or resized, never per tick.
void mapSurface(Backend& s, SDL_Surface* surface) {
  if (s.mappedFormat != surface->format->format) {
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint32_t argb = s.toArgb[p];
      s.toSurface[p] = SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    s.mappedFormat = static_cast<SDL_PixelFormatEnum>(surface->format->format);
  }
  // The largest picture of the 4:3 shape that fits, in the middle.
  const int64_t w = surface->w, h = surface->h;
  int64_t pw = w, ph = w * kHeight / kWidth;
  if (ph > h) {
    ph = h;
    pw = h * kWidth / kHeight;
  }
  if (pw < 1) pw = 1;
  if (ph < 1) ph = 1;
  s.picture = SDL_Rect{static_cast<int>((w - pw) / 2), static_cast<int>((h - ph) / 2),
                       static_cast<int>(pw), static_cast<int>(ph)};
  // Each picture pixel shows the back-buffer pixel under its centre.
  s.sourceColumn.resize(static_cast<size_t>(pw));
  for (int64_t x = 0; x < pw; ++x) s.sourceColumn[x] = static_cast<uint16_t>((2 * x + 1) * kWidth / (2 * pw));
  s.sourceRow.resize(static_cast<size_t>(ph));
  for (int64_t y = 0; y < ph; ++y) s.sourceRow[y] = static_cast<uint16_t>((2 * y + 1) * kHeight / (2 * ph));
  int32_t x = 0;
  for (int i = 0; i <= kWidth; ++i) {
    while (x < pw && s.sourceColumn[x] < i) ++x;
    s.firstColumn[i] = x;
  }
  int32_t y = 0;
  for (int i = 0; i <= kHeight; ++i) {
    while (y < ph && s.sourceRow[y] < i) ++y;
    s.firstRow[i] = y;
  }
  s.scaler.resize(static_cast<int>(pw), static_cast<int>(ph));
  s.surfaceMapped = surface;
  s.mappedW = surface->w;
  s.mappedH = surface->h;
}

// The part of the window surface that shows back-buffer rectangle `r` (possibly empty).
SDL_Rect onSurface(const Backend& s, const platform::Rect& r) {
  int x0, x1, y0, y1;
  s.scaler.columnsFor(r.x, r.w, x0, x1);
  s.scaler.rowsFor(r.y, r.h, y0, y1);
  return SDL_Rect{s.picture.x + x0, s.picture.y + y0, x1 - x0, y1 - y0};
}

// Scales the window-surface rectangle `d` (inside the picture) from the back buffer.
template <typename Out>
void scaleInto(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  const int x0 = d.x - s.picture.x;
  const uint16_t* columns = s.sourceColumn.data() + x0;
  int lastSource = -1;
  Out* lastRow = nullptr;
  for (int y = d.y; y < d.y + d.h; ++y) {
    Out* dst = reinterpret_cast<Out*>(static_cast<uint8_t*>(surface->pixels) +
                                      static_cast<size_t>(y) * surface->pitch) + d.x;
    const int source = s.sourceRow[y - s.picture.y];
    if (source == lastSource) {
      // Rows that show the same back-buffer row are copies of the first.
      std::memcpy(dst, lastRow, static_cast<size_t>(d.w) * sizeof(Out));
      continue;
    }
    const uint16_t* src = &s.backBuffer[static_cast<size_t>(source) * kWidth];
    for (int i = 0; i < d.w; ++i) dst[i] = static_cast<Out>(s.toSurface[src[columns[i]]]);
    lastSource = source;
    lastRow = dst;
  }
}

// Scales the window-surface rectangle `d` (inside a picture smaller than the back buffer) by
// averaging.
template <typename Out>
void averageInto(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  const SDL_PixelFormat* f = surface->format;
  Out* origin = reinterpret_cast<Out*>(static_cast<uint8_t*>(surface->pixels) +
                                       static_cast<size_t>(s.picture.y) * surface->pitch) + s.picture.x;
  // What SDL_MapRGB makes of a colour on a surface without a palette.
  const auto pack = [f](uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<Out>(((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
                            ((b >> f->Bloss) << f->Bshift) | f->Amask);
  };
  const int x0 = d.x - s.picture.x, y0 = d.y - s.picture.y;
  s.scaler.paint(s.backBuffer.data(), s.toArgb, origin, surface->pitch / static_cast<long>(sizeof(Out)), x0,
                 x0 + d.w, y0, y0 + d.h, pack);
}

void paintSurface(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  if (d.w <= 0 || d.h <= 0) return;
  const int bytes = surface->format->BytesPerPixel;
  if (s.scaler.averaging() && surface->format->palette == nullptr) {
    if (bytes == 4) averageInto<uint32_t>(s, surface, d);
    else if (bytes == 2) averageInto<uint16_t>(s, surface, d);
    return;
  }
  if (bytes == 4) scaleInto<uint32_t>(s, surface, d);
  else if (bytes == 2) scaleInto<uint16_t>(s, surface, d);
}

}  // namespace sdlbackend
