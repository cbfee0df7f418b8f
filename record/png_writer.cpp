// Snapshots with libpng.
#include "record/png_writer.h"

#include <png.h>

#include <cstdio>

#include "platform/graphics/graphics.h"

namespace tarvel {

bool WriteScreenPng(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  const ScreenPalette colours = DisplayedPalette();
  for (std::size_t k = 0; k < colours.size(); ++k)
    palette[k] = png_color{colours[k].r, colours[k].g, colours[k].b};
  png_set_PLTE(png, info, palette, 16);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  const std::uint8_t* pixels = FramePixels();
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * kScreenWidth));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace tarvel
