#pragma once
// libpng as the outside oracle of the PNG tests and the rival of the benchmark: encodes rows in
// memory with a chosen set of row filters, and decodes bytes from memory into rows. Only tests
// and benchmarks link it.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace pngtest {

using Bytes = std::vector<uint8_t>;

struct TLibpngImage {
  uint32_t Width = 0, Height = 0;
  int Depth = 8, ColorType = 0;
  bool Interlaced = false;
  size_t RowBytes = 0;
  Bytes Pixels;  // rows one after the other, as the file's samples (16-bit ones high byte first)
};

namespace detail {
[[noreturn]] inline void Fail(png_structp, png_const_charp message) {
  throw std::runtime_error(message);
}
inline void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
inline void Flush(png_structp) {}

struct TMemory {
  const Bytes* Data;
  size_t Position = 0;
};
inline void ReadMemory(png_structp png, png_bytep data, png_size_t size) {
  auto* m = static_cast<TMemory*>(png_get_io_ptr(png));
  if (size > m->Data->size() - m->Position) png_error(png, "read past the end");
  std::memcpy(data, m->Data->data() + m->Position, size);
  m->Position += size;
}
}  // namespace detail

// Encodes `image` (rows of image.RowBytes bytes as the file stores them). `filters` is a mask of
// PNG_FILTER_NONE ... PNG_FILTER_PAETH that libpng chooses each row's filter from (one bit forces
// that filter), or 0 for libpng's default choice.
inline Bytes EncodeWithLibpng(const TLibpngImage& image, int filters = 0) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  try {
    png_set_write_fn(png, &out, detail::Append, detail::Flush);
    if (filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, image.Width, image.Height, image.Depth, image.ColorType,
                 image.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(image.Height);
    for (uint32_t y = 0; y < image.Height; ++y)
      rows[y] = const_cast<png_bytep>(image.Pixels.data() + size_t(y) * image.RowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes a file into rows one after the other: as stored, or (`bgr`) with red and blue swapped
// as a bitmap holds them. `image` is reused, so a caller that decodes again keeps its buffer.
inline void DecodeWithLibpng(const Bytes& data, TLibpngImage& image, bool bgr = false) {
  detail::TMemory memory{&data};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  try {
    png_set_read_fn(png, &memory, detail::ReadMemory);
    png_read_info(png, info);
    if (bgr) png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.Width = png_get_image_width(png, info);
    image.Height = png_get_image_height(png, info);
    image.Depth = png_get_bit_depth(png, info);
    image.ColorType = png_get_color_type(png, info);
    image.Interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    image.RowBytes = png_get_rowbytes(png, info);
    image.Pixels.resize(image.RowBytes * image.Height);
    std::vector<png_bytep> rows(image.Height);
    for (uint32_t y = 0; y < image.Height; ++y)
      rows[y] = image.Pixels.data() + size_t(y) * image.RowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace pngtest
