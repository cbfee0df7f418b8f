// Snapshots and other pictures with libpng.
#include "record/png_writer.h"

#include <png.h>

#include "platform/graphics/graphics.h"
#include "record/output_file.h"

namespace tarvel {
namespace {

// What libpng writes into (a file, or bytes in memory), and the first failure's reason.
struct PngSink {
  // A caller sets one of file and bytes and leaves the other null: OnPngWrite looks at bytes first
  // and turns to file only when it is null. Neither is owned here.
  OutputFile* file;
  std::string* bytes;
  std::string why;
};

// libpng's own messages would go to standard error; ours says what failed, once.
void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // Kept only when empty: after a failed file write OnPngWrite has already put the file's own
  // reason here, and its png_error call would otherwise replace it with "write failed".
  if (sink->why.empty()) sink->why = message;
  // libpng requires that an error handler never return; this jump lands in Encode's setjmp branch.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, std::size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (sink->bytes != nullptr) {
    sink->bytes->append(reinterpret_cast<const char*>(data), size);
    return;
  }
  if (!sink->file->Write(data, size)) {
    sink->why = sink->file->error();
    png_error(png, "write failed");
  }
}

// Empty but needed: given a null flush function, libpng falls back on its own, which takes the io
// pointer for a FILE*.
void OnPngFlush(png_structp) {}

// What is written: rows of 8-bit samples, top first, with a palette of 16 or as RGBA.
struct PngImage {
  int width;
  int height;
  const std::uint8_t* pixels;
  const ScreenPalette* colours;  // null: RGBA
  int compression;               // zlib's level
};

// Only C objects live here: a failure leaves by longjmp.
bool Encode(PngSink& sink, const PngImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // Serves both failures: libpng's destroy call does nothing for a null png and accepts a null
    // info.
    png_destroy_write_struct(&png, &info);
    sink.why = "out of memory";
    return false;
  }
  // Set before the calls that write, since OnPngError jumps back here. Neither png nor info is
  // assigned between this point and such a jump, so both still hold good values for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
  const bool indexed = image.colours != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    const ScreenPalette& colours = *image.colours;
    png_color palette[16];
    for (std::size_t k = 0; k < colours.size(); ++k)
      palette[k] = png_color{colours[k].r, colours[k].g, colours[k].b};
    png_set_PLTE(png, info, palette, 16);
  }
  png_set_compression_level(png, image.compression);
  png_write_info(png, info);
  // One byte a pixel for indices, four for RGBA, with no padding between rows: at width 32 the
  // rows start 32 or 128 bytes apart.
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * (indexed ? 1 : 4);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png,
                  const_cast<png_bytep>(image.pixels + static_cast<std::size_t>(y) * row_bytes));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const PngImage& image, std::string& why) {
  const auto file = OutputFile::Create(path, why);
  if (!file) return false;
  PngSink sink{file.get(), nullptr, {}};
  if (!Encode(sink, image)) {
    why = sink.why;
    return false;  // the file goes with its temporary
  }
  // A small picture can still sit whole in OutputFile's buffer when Encode succeeds, so only
  // Commit tells whether it was saved. Commit fills why itself, as Create does.
  return file->Commit(why);
}

}  // namespace

bool WritePicturePng(const std::string& path, const std::uint8_t* pixels,
                     const ScreenPalette& colours, std::string& why) {
  return WritePng(path, PngImage{kScreenWidth, kScreenHeight, pixels, &colours, 3}, why);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::uint8_t* rgba,
                  std::string& why) {
  return WritePng(path, PngImage{width, height, rgba, nullptr, 9}, why);
}

bool EncodeRgbaPng(int width, int height, const std::uint8_t* rgba, std::string& png,
                   std::string& why) {
  // Cleared because OnPngWrite appends. After a failure png may hold the part written so far, so
  // its content counts only when this returns true.
  png.clear();
  PngSink sink{nullptr, &png, {}};
  if (Encode(sink, PngImage{width, height, rgba, nullptr, 9})) return true;
  why = sink.why;
  return false;
}

bool WriteScreenPng(const std::string& path, std::string& why) {
  return WritePicturePng(path, FramePixels(), PaletteWithBackground(), why);
}

bool WriteScreenPng(const std::string& path) {
  std::string why;
  return WriteScreenPng(path, why);
}

}  // namespace tarvel
