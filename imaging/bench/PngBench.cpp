// Decoding large PNG files from memory: our reader against libpng on the same bytes, in the same
// run.
//
// The pictures are 4000 x 3000 and made at run time (each when a benchmark first asks for it)
// by libpng's writer at its default compression:
//   Photo      a photo-like RGB picture (BenchPictures.h) with libpng's default filter choice,
//              which filters such rows with Paeth almost throughout: what users' photographs
//              cost;
//   PhotoRgba  the same with an alpha ramp, four bytes a pixel;
//   Paeth, Average, Up, Sub   the RGB photo with every row given that one filter;
//   Noise      seeded noise, which deflate stores as it is and the default choice spreads over
//              all five filters: inflate costs least here, the filters and conversion most.
// Each is decoded by TPNGGraphic::LoadFromStream and by libpng (png_set_read_fn over the same
// bytes, png_set_bgr, png_read_image into rows of one buffer): the same work of inflate, CRCs,
// filters and blue-green-red rows.
//
// Pairs are best compared interleaved and repeated on a shared machine, for example
//   imaging_bench --benchmark_filter='Png.*/Photo$' --benchmark_repetitions=9
//   --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "../tests/PngOracle.h"
#include "BenchPictures.h"
#include "imaging/Png.h"

namespace {

constexpr uint32_t kWidth = 4000, kHeight = 3000;

// Encodes 8-bit rows of `channels` samples (3 RGB, 4 RGBA) with libpng's filter mask `filters`,
// 0 for its default choice.
std::vector<uint8_t> Encode(std::vector<uint8_t> pixels, int channels, int filters) {
  pngtest::TLibpngImage image;
  image.Width = kWidth;
  image.Height = kHeight;
  image.ColorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  image.RowBytes = size_t(kWidth) * size_t(channels);
  image.Pixels = std::move(pixels);
  return pngtest::EncodeWithLibpng(image, filters);
}

std::vector<uint8_t> MakePicture(const std::string& name) {
  if (name == "Noise") {
    std::mt19937 random(42);
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (uint8_t& v : rgb) v = uint8_t(random());
    return Encode(std::move(rgb), 3, 0);
  }
  if (name == "PhotoRgba") return Encode(imagingbench::PhotoPixels(kWidth, kHeight, 4), 4, 0);
  static const std::map<std::string, int> filters = {
      {"Photo", 0},
      {"Paeth", PNG_FILTER_PAETH},
      {"Average", PNG_FILTER_AVG},
      {"Up", PNG_FILTER_UP},
      {"Sub", PNG_FILTER_SUB},
  };
  return Encode(imagingbench::PhotoPixels(kWidth, kHeight, 3), 3, filters.at(name));
}

const std::vector<uint8_t>& Picture(const std::string& name) {
  static imagingbench::TPictureCache pictures(MakePicture);
  return pictures.Get(name);
}

void SetCounters(benchmark::State& state, const std::vector<uint8_t>& data) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.counters["file_bytes"] = double(data.size());
}

void PngOurs(benchmark::State& state, const char* picture) {
  const std::vector<uint8_t>& data = Picture(picture);
  for (auto _ : state) {
    imaging::TPNGGraphic g;
    g.LoadFromStream(data.data(), data.size());
    benchmark::DoNotOptimize(g.Bitmap().Bits());
  }
  SetCounters(state, data);
}

void PngLibpng(benchmark::State& state, const char* picture) {
  const std::vector<uint8_t>& data = Picture(picture);
  for (auto _ : state) {
    // A fresh image buffer each time, as the reader makes a fresh bitmap.
    pngtest::TLibpngImage image;
    pngtest::DecodeWithLibpng(data, image, true);
    benchmark::DoNotOptimize(image.Pixels.data());
  }
  SetCounters(state, data);
}

IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Photo);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, PhotoRgba);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Paeth);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Average);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Up);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Sub);
IMAGING_BENCH_PAIR(PngOurs, PngLibpng, Noise);

}  // namespace
