#pragma once
// What the decode benchmarks share: the pictures they make when a case first asks for one, a
// photo-like picture among them, and the pairing of our decode with the outside library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace imagingbench {

// Files by name, each made by `make` the first time a case asks for it, so a filtered run
// makes only what it decodes.
class TPictureCache {
 public:
  explicit TPictureCache(std::function<std::vector<uint8_t>(const std::string&)> make)
      : make_(std::move(make)) {}

  const std::vector<uint8_t>& Get(const std::string& name) {
    const std::lock_guard<std::mutex> guard(lock_);
    auto it = pictures_.find(name);
    if (it == pictures_.end()) it = pictures_.emplace(name, make_(name)).first;
    return it->second;
  }

 private:
  std::function<std::vector<uint8_t>(const std::string&)> make_;
  std::mutex lock_;
  std::map<std::string, std::vector<uint8_t>> pictures_;
};

// Our decode and the outside library's of the same picture, next to each other in the list.
#define IMAGING_BENCH_PAIR(ours, theirs, picture)                             \
  BENCHMARK_CAPTURE(ours, picture, #picture)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(theirs, picture, #picture)->Unit(benchmark::kMillisecond)

// A photo-like picture: smooth light and colour gradients over the whole frame with a little
// sensor noise on every sample, the content users' photographs bring. Its rows are what the
// outside encoders find worth filtering (PNG) and leave as long literal stretches with the odd
// run (PackBits). Rows are 8-bit RGB, or RGBA with a soft alpha ramp.
inline std::vector<uint8_t> PhotoPixels(uint32_t width, uint32_t height, int channels) {
  // Each channel is a column wave plus a row wave plus their product (a texture that is no plain
  // sum of rows and columns), so the picture costs only small tables to make. Gradients of a
  // level or two a pixel against a noise of one level are what makes Paeth the encoders' pick.
  auto wave = [](uint32_t n, double period, double phase, double amplitude) {
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(i * 6.2832 / period + phase);
    return v;
  };
  const std::vector<double> columns[4] = {wave(width, 240, 0.3, 60), wave(width, 170, 1.1, 48),
                                          wave(width, 310, 2.0, 54), wave(width, 4000, 0.0, 40)};
  const std::vector<double> rows[4] = {wave(height, 160, 0.7, 50), wave(height, 120, 2.4, 45),
                                       wave(height, 210, 0.1, 50), wave(height, 3000, 1.5, 30)};
  const double base[4] = {130, 120, 115, 190};
  std::mt19937 random(2024);
  std::vector<uint8_t> pixels(size_t(width) * height * size_t(channels));
  uint8_t* p = pixels.data();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const double texture = columns[c][(x * 7 + y) % width] * rows[c][(y * 3) % height] / 120;
        // Noise of -1..1 on colour; alpha stays smooth.
        const int noise = c < 3 ? int(random() % 3) - 1 : 0;
        const long v = std::lround(base[c] + columns[c][x] + rows[c][y] + texture) + noise;
        *p++ = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return pixels;
}

}  // namespace imagingbench
