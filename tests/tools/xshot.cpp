// xshot OUT.png: writes the X screen (the root window of $DISPLAY) as an RGB PNG and prints
// the number of distinct colours in it, for the real-window tests.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <unordered_set>
#include <vector>

// Copies the root window into memory, writes it row by row through libpng as 8-bit RGB and counts
// the distinct pixel values on the way. The output file is opened only after the screen has been
// read, so an earlier failure leaves an existing file as it was. Wrong use exits with 2, a failure
// with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xshot OUT.png\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "xshot: cannot open display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, root, &attrs);
  XImage* image = XGetImage(dpy, root, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "xshot: cannot read the screen\n");
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so it has to be set before the first call
  // that writes.
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, file);
  png_set_IHDR(png, info, attrs.width, attrs.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(attrs.width) * 3);
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < attrs.height; ++y) {
    for (int x = 0; x < attrs.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      colours.insert(p);
      // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
      // 0x123456 gives the bytes 0x12, 0x34, 0x56.
      row[3 * x] = static_cast<png_byte>((p & image->red_mask) >> 16);
      row[3 * x + 1] = static_cast<png_byte>((p & image->green_mask) >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p & image->blue_mask);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  XDestroyImage(image);
  XCloseDisplay(dpy);
  std::printf("colours %zu\n", colours.size());
  return 0;
}
