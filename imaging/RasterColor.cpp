/*
 * Converts rows of pixel samples between sample schemes, depths and byte orders for TColorManager,
 * and builds palettes from the same settings. The setters record depth, samples per pixel and
 * scheme on each side and mark the state changed. EnsureConverter, called by ConvertRow,
 * SourceBytes and TargetBytes, picks one row function (indexed, grey, RGB/BGR, or
 * CMYK/CIELab/YCbCr to RGB) whenever that state or the public option fields have changed since the
 * last choice. ConvertRow checks span sizes, fills a TRowJob and calls that function. An 8-bit
 * mask, repeating every eight pixels, chooses the pixels converted: source rows hold only covered
 * pixels, while the target keeps a place for every pixel.
 */
#include "imaging/RasterColor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace imaging {

namespace {

// The only sample depths SetDepth accepts; any other value throws.
bool ValidDepth(uint8_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

// Decides whether a pixel has four samples in RGB conversion and keeps optHasAlpha in step with
// the schemes.
bool HasAlpha(TSampleScheme s) { return s == schGrayAlpha || s == schRGBA || s == schBGRA; }
bool IsRgbFamily(TSampleScheme s) {
  return s == schRGB || s == schRGBA || s == schBGR || s == schBGRA;
}
// Red first; when source and target differ here, red and blue change places.
bool IsRgbOrder(TSampleScheme s) { return s == schRGB || s == schRGBA; }

// 16-bit samples are little-endian in memory unless the source says high byte first.
inline uint16_t Load16(const uint8_t* p, bool swap) {
  return swap ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}
inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline uint16_t Swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
// Truncating scale: 65535 gives 255, 32768 gives 127; the product fits in 32 bits.
inline uint8_t Reduce16(uint32_t v) { return uint8_t(v * 255 / 65535); }
// Exact for every 8-bit value: v * 65535 / 255 equals v * 257, so 255 gives 65535 and 1 gives 257.
inline uint16_t Widen8(uint32_t v) { return uint16_t(v * 65535 / 255); }
// Rotates the mask bit right, so 0x01 becomes 0x80 and the mask applies again to the next eight
// pixels.
inline uint8_t RotateBit(uint8_t bit) { return uint8_t((bit >> 1) | (bit << 7)); }

inline uint8_t ClampRound(double v) {
  v = std::nearbyint(v);  // the default rounding mode: halves to the even neighbour
  // Clamps the rounded value into 0 to 255, so -3.2 gives 0 and 300 gives 255.
  return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
}

// Pixels of `count` that `mask` covers.
size_t CoveredPixels(size_t count, uint8_t mask) {
  // Each full group of eight pixels covers popcount(mask); for the rest, 0xFF00 >> rest keeps the
  // mask's top `rest` bits. Count 11 with mask 0xAA: 4 from the full group, then rest 3 keeps 0xA0
  // for 2 more, 6 in all.
  size_t covered = (count / 8) * size_t(std::popcount(mask));
  if (size_t rest = count % 8) covered += size_t(std::popcount(uint8_t(mask & (0xFF00 >> rest))));
  return covered;
}

// ---- indexed -------------------------------------------------------------------------------

// Index bits of a source row, taken from the top bits of each byte down.
struct TIndexReader {
  // Byte holding the next index; it moves on once all eight of its bits are used.
  const uint8_t* Source;
  // Index width; Next assumes it divides 8 (1, 2, 4 or 8).
  unsigned Bits;
  // Bits already taken from the current byte.
  unsigned Used = 0;

  unsigned Next() {
    // With Bits 2 and Used 0 the shift is 6 and the mask 3, giving the byte's top two bits.
    const unsigned index = (*Source >> (8 - Bits - Used)) & ((1u << Bits) - 1);
    Used += Bits;
    if (Used == 8) {
      ++Source;
      Used = 0;
    }
    return index;
  }
};

// Stores the value next() gives for each covered pixel into a target of `bits` a pixel: 1 to 8
// bits from the top bits of each byte down, keeping the byte's other bits; 16 bits low byte
// first.
template <class Next>
void PlaceIndexes(const TRowJob& job, unsigned bits, Next next) {
  // next() runs only for covered pixels, so the source advances through covered pixels alone,
  // while the target advances for every pixel.
  uint8_t* t = job.Target;
  const unsigned max = (1u << bits) - 1;
  unsigned used = 0;
  // Mask bit of the current pixel, starting with the top bit for the first pixel.
  uint8_t bit = 0x80;
  for (size_t i = 0; i < job.Count; ++i) {
    const bool on = job.Mask & bit;
    bit = RotateBit(bit);
    if (bits == 16) {
      // A 16-bit slot is skipped, not cleared, when its pixel is not covered.
      if (on) Store16(t, uint16_t(next()));
      t += 2;
      continue;
    }
    if (on) {
      // Bits 2 with used 2 gives shift 4, so the index goes into bits 5 and 4 and the other bits
      // of the byte keep their value.
      const unsigned shift = 8 - bits - used;
      *t = uint8_t((*t & ~(max << shift)) | (next() << shift));
    }
    used += bits;
    if (used == 8) {
      ++t;
      used = 0;
    }
  }
}

// Neither side 16 bits: copy when nothing changes, else scale index by index.
void ConvertIndexedSmall(const TColorManager& m, const TRowJob& job) {
  const unsigned sb = m.SourceBitsPerSample(), tb = m.TargetBitsPerSample();
  if (sb == tb && job.Mask == 0xFF) {
    // Copies whole bytes, so the last partial byte is overwritten entirely; 5 pixels at 4 bits
    // copy 3 bytes.
    std::memcpy(job.Target, job.Sources[0], (job.Count * sb + 7) / 8);
    return;
  }
  const unsigned smax = (1u << sb) - 1, tmax = (1u << tb) - 1;
  TIndexReader in{job.Sources[0], sb};
  // Index rescaled to the target's range: 4-bit 15 to 1-bit gives 1 and 14 gives 0; 1-bit 1 to
  // 4-bit gives 15.
  PlaceIndexes(job, tb, [&] { return in.Next() * tmax / smax; });
}

void ConvertIndexedFrom16(const TColorManager& m, const TRowJob& job) {
  const bool swap = m.SourceOptions & optSwapBytes;
  const unsigned tmax = (1u << m.TargetBitsPerSample()) - 1;
  const uint8_t* s = job.Sources[0];
  PlaceIndexes(job, m.TargetBitsPerSample(), [&] {
    // Reduced to the target's range by truncation; to 8 bits, 65535 gives 255.
    const unsigned value = Load16(s, swap) * tmax / 65535;
    s += 2;
    return value;
  });
}

void ConvertIndexedTo16(const TColorManager& m, const TRowJob& job) {
  const bool swap = m.SourceOptions & optSwapBytes;
  const unsigned smax = (1u << m.SourceBitsPerSample()) - 1;
  TIndexReader in{job.Sources[0], m.SourceBitsPerSample()};
  PlaceIndexes(job, 16, [&] {
    // The source's swap option also decides the target's byte order here: with it set, the swapped
    // value is stored low byte first, which puts the high byte first in memory.
    const uint16_t value = uint16_t(in.Next() * 65535 / smax);
    return swap ? Swap16(value) : value;
  });
}

void ConvertIndexed16(const TColorManager& m, const TRowJob& job) {
  const bool swap = m.SourceOptions & optSwapBytes;
  const uint8_t* s = job.Sources[0];
  PlaceIndexes(job, 16, [&] {
    // Reads in the source's byte order and stores low byte first, so a swapped source comes out
    // unswapped.
    const uint16_t value = Load16(s, swap);
    s += 2;
    return value;
  });
}

// ---- component steps -------------------------------------------------------------------------

// One colour sample from the source's depth to the target's, with gamma and byte order as set.
// 16-bit target samples are written in memory order (low byte first).
struct TComponentStep {
  // Src16 and Dst16 mark 16-bit source and target samples; Gamma comes from the target options and
  // Swap from the source options.
  bool Src16, Dst16, Gamma, Swap;
  // The manager's 256-entry gamma table, indexed by an 8-bit value.
  const uint8_t* Table;

  // The sample at p as an 8-bit value (reduced from 16 bits), gamma not applied.
  uint8_t Read8(const uint8_t* p) const { return Src16 ? Reduce16(Load16(p, Swap)) : *p; }
  // Writes an 8-bit colour value, through gamma, at the target depth.
  void Write8(uint8_t* t, uint8_t v) const {
    // Gamma is applied at 8-bit precision before widening, so 16-bit targets get only 256 distinct
    // gamma values.
    if (Gamma) v = Table[v];
    if (Dst16)
      Store16(t, Widen8(v));
    else
      *t = v;
  }
  // A colour sample: through the 8-bit path unless both sides are 16 bits (then copied).
  void Colour(const uint8_t* p, uint8_t* t) const {
    // The 16-to-16 copy does not pass through the gamma table.
    if (Src16 && Dst16)
      Store16(t, Load16(p, Swap));
    else
      Write8(t, Read8(p));
  }
  // An alpha sample: rescaled, never through gamma.
  void Alpha(const uint8_t* p, uint8_t* t) const {
    if (Src16 && Dst16)
      Store16(t, Load16(p, Swap));
    else if (Dst16)
      Store16(t, Widen8(*p));
    else
      *t = Read8(p);
  }
};

// Where each channel of a source pixel lies: one pointer per channel, all advancing by Step.
struct TCursor {
  // For a planar row, channels beyond the given planes point at plane 0, so no pointer is left
  // null.
  const uint8_t* Channel[4];
  size_t Step;
};

TCursor MakeCursor(const TRowJob& job, size_t samplesPerPixel, size_t sampleBytes) {
  TCursor c{};
  if (job.Planes == 1) {
    // Interleaved: channel i sits i samples into the pixel, and the step is one whole pixel, e.g.
    // 8 bytes for four 16-bit samples.
    for (size_t i = 0; i < 4; ++i) c.Channel[i] = job.Sources[0] + i * sampleBytes;
    c.Step = samplesPerPixel * sampleBytes;
  } else {
    for (int i = 0; i < 4; ++i) c.Channel[i] = job.Sources[i < job.Planes ? i : 0];
    c.Step = sampleBytes;
  }
  return c;
}

// Calls pixel(sourceOffset, target) for each covered pixel; skipped pixels advance the target
// only.
template <class Pixel>
void ForEachPixel(const TRowJob& job, size_t sourceStep, size_t targetStep, Pixel pixel) {
  uint8_t* t = job.Target;
  size_t offset = 0;
  // With every pixel covered, source and target advance together without testing the mask.
  if (job.Mask == 0xFF) {
    for (size_t i = 0; i < job.Count; ++i, t += targetStep, offset += sourceStep) pixel(offset, t);
    return;
  }
  uint8_t bit = 0x80;
  for (size_t i = 0; i < job.Count; ++i, t += targetStep) {
    const bool on = job.Mask & bit;
    bit = RotateBit(bit);
    if (!on) continue;
    pixel(offset, t);
    // The source offset moves only after a covered pixel, matching sources that hold covered
    // pixels alone.
    offset += sourceStep;
  }
}

TComponentStep StepOf(const TColorManager& m) {
  // Built once per row, so a gamma table changed by SetGamma takes effect on the next row without
  // choosing again.
  return {m.SourceBitsPerSample() == 16, m.TargetBitsPerSample() == 16,
          bool(m.TargetOptions & optGamma), bool(m.SourceOptions & optSwapBytes),
          m.GammaTable().data()};
}

// ---- grey ----------------------------------------------------------------------------------

void ConvertGray(const TColorManager& m, const TRowJob& job) {
  const TComponentStep step = StepOf(m);
  const size_t sampleBytes = step.Src16 ? 2 : 1;
  // A grey-alpha source skips its alpha sample; the target gets the grey sample only.
  const size_t sourceStep = (m.SourceColorScheme() == schGrayAlpha ? 2 : 1) * sampleBytes;
  const uint8_t* s = job.Sources[0];
  // Plain byte copy for 8-bit grey with no gamma and every pixel covered.
  if (!step.Src16 && !step.Dst16 && !step.Gamma && sourceStep == 1 && job.Mask == 0xFF) {
    std::memcpy(job.Target, s, job.Count);
    return;
  }
  ForEachPixel(job, sourceStep, step.Dst16 ? 2 : 1,
               [&](size_t offset, uint8_t* t) { step.Colour(s + offset, t); });
}

// ---- RGB and BGR ---------------------------------------------------------------------------

// Red and blue change places pixel by pixel: what every processor can run, and the few pixels
// the block loop below leaves.
template <bool Alpha>
void SwapRedBluePixels(const uint8_t* s, uint8_t* t, size_t count) {
  constexpr size_t bytes = Alpha ? 4 : 3;
  for (size_t i = 0; i < count; ++i, s += bytes, t += bytes) {
    // Red is saved first so that source and target may be the same buffer.
    const uint8_t r = s[0];
    t[1] = s[1];
    t[0] = s[2];
    t[2] = r;
    if constexpr (Alpha) t[3] = s[3];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// With SSSE3 (every x86-64 processor of the last fifteen years) one byte shuffle turns five
// 3-byte pixels, or four 4-byte ones, at a time. A 3-byte step reads and writes 16 bytes, one
// beyond its five pixels, which the next step writes again; the loop keeps a sixth pixel in the
// row for it. The pixels left at the end are turned by one more step that ends with them (or
// a pixel short of them, which then goes alone), unless source and target overlap.
__attribute__((target("ssse3"))) inline void ShuffleBlock(const uint8_t* s, uint8_t* t,
                                                          __m128i order) {
  // Unaligned 16-byte load and store, so rows need no particular alignment.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t),
                   _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order));
}

template <bool Alpha>
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(const uint8_t* s, uint8_t* t,
                                                       size_t count) {
  // step is the number of whole pixels each shuffle turns; reach is the number of pixels its 16
  // bytes touch (five 3-byte pixels plus one byte of a sixth).
  constexpr size_t bytes = Alpha ? 4 : 3, step = Alpha ? 4 : 5, reach = Alpha ? 4 : 6;
  const __m128i order = Alpha ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
                              : _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  // For 13 three-byte pixels, blocks start at pixels 0 and 5, and the loop stops with i at 10.
  for (; i + reach <= count; i += step) ShuffleBlock(s + i * bytes, t + i * bytes, order);
  if (i == count) return;
  // The final block turns again pixels an earlier block already turned; in place that would swap
  // them back, so it is used only when the buffers do not overlap.
  const bool apart = s + count * bytes <= t || t + count * bytes <= s;
  // With 13 pixels the final block starts at pixel 7, and pixel 12, whose first byte that block
  // only copies, then goes alone; a single leftover pixel skips the block.
  if (count >= reach && apart && count - i > 1) {
    const size_t last = count - reach;
    ShuffleBlock(s + last * bytes, t + last * bytes, order);
    i = Alpha ? count : count - 1;
  }
  SwapRedBluePixels<Alpha>(s + i * bytes, t + i * bytes, count - i);
}

bool HasSsse3() {
  // The processor is asked once, on the first call, and the answer is kept for later calls.
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

void ConvertRgb(const TColorManager& m, const TRowJob& job) {
  const TComponentStep step = StepOf(m);
  const bool reverse = IsRgbOrder(m.SourceColorScheme()) != IsRgbOrder(m.TargetColorScheme());
  const bool sourceAlpha = HasAlpha(m.SourceColorScheme());
  const bool targetAlpha = HasAlpha(m.TargetColorScheme());
  // Alpha is copied only when both sides have it; a target alpha with no source alpha is left as
  // it was.
  const bool carry = sourceAlpha && targetAlpha;
  const size_t sampleBytes = step.Src16 ? 2 : 1, targetBytes = step.Dst16 ? 2 : 1;
  const size_t sourceSamples = sourceAlpha ? 4 : 3, targetSamples = targetAlpha ? 4 : 3;
  const size_t targetStep = targetSamples * targetBytes;

  // The common case of every RGB reader: 8-bit interleaved rows, no gamma, every pixel.
  if (!step.Src16 && !step.Dst16 && !step.Gamma && job.Planes == 1 && job.Mask == 0xFF) {
    const uint8_t* s = job.Sources[0];
    uint8_t* t = job.Target;
    // Same pixel size with red and blue changing places: handed to the fastest available swap
    // routine.
    if (reverse && sourceSamples == targetSamples && carry == sourceAlpha) {
      SwapRedBlueFor(carry)(s, t, job.Count);
    } else if (reverse) {
      // Pixel sizes differ: a source alpha is dropped, or the target's alpha byte is left
      // untouched.
      for (size_t i = 0; i < job.Count; ++i, s += sourceSamples, t += targetSamples) {
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
      }
    } else if (sourceSamples == targetSamples && carry == sourceAlpha) {
      std::memcpy(t, s, job.Count * sourceSamples);
    } else {
      for (size_t i = 0; i < job.Count; ++i, s += sourceSamples, t += targetSamples) {
        t[0] = s[0];
        t[1] = s[1];
        t[2] = s[2];
        if (carry) t[3] = s[3];
      }
    }
    return;
  }

  const TCursor c = MakeCursor(job, sourceSamples, sampleBytes);
  // Where the source's first and third channels land in the target pixel.
  const size_t place0 = reverse ? 2 : 0, place2 = reverse ? 0 : 2;
  ForEachPixel(job, c.Step, targetStep, [&](size_t offset, uint8_t* t) {
    step.Colour(c.Channel[0] + offset, t + place0 * targetBytes);
    step.Colour(c.Channel[1] + offset, t + targetBytes);
    step.Colour(c.Channel[2] + offset, t + place2 * targetBytes);
    if (carry) step.Alpha(c.Channel[3] + offset, t + 3 * targetBytes);
  });
}

// ---- CMYK, CIELab, YCbCr -------------------------------------------------------------------

// Runs a formula that makes red, green and blue from three or four 8-bit samples (16-bit
// samples are reduced first) and stores them in the target's order, through gamma.
template <class Formula>
void ConvertByFormula(const TColorManager& m, const TRowJob& job, size_t samples,
                      Formula formula) {
  const TComponentStep step = StepOf(m);
  const bool rgbTarget = IsRgbOrder(m.TargetColorScheme());
  const size_t targetBytes = step.Dst16 ? 2 : 1;
  const size_t targetStep = (HasAlpha(m.TargetColorScheme()) ? 4 : 3) * targetBytes;
  const TCursor c = MakeCursor(job, samples, step.Src16 ? 2 : 1);
  ForEachPixel(job, c.Step, targetStep, [&](size_t offset, uint8_t* t) {
    // Zeroed so a three-sample formula never sees an unset fourth value.
    uint8_t v[4] = {};
    for (size_t i = 0; i < samples; ++i) v[i] = step.Read8(c.Channel[i] + offset);
    uint8_t r, g, b;
    formula(v, r, g, b);
    // The formula's results go into the target's order through gamma; a target alpha sample is not
    // written.
    step.Write8(t, rgbTarget ? r : b);
    step.Write8(t + targetBytes, g);
    step.Write8(t + 2 * targetBytes, rgbTarget ? b : r);
  });
}

void ConvertCmyk(const TColorManager& m, const TRowJob& job) {
  ConvertByFormula(m, job, 4, [](const uint8_t* v, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int k = v[3];
    auto ink = [k](int x) {
      // The integer form of 255 - (x·(255-k)/255 + k): all zeros gives white 255, k 255 gives 0,
      // and x 128 with k 64 gives 255 - (128 - 32 + 64) = 95; the clamp keeps the result in 0 to
      // 255.
      const int value = 255 - (x - x * k / 255 + k);
      return uint8_t(std::clamp(value, 0, 255));
    };
    r = ink(v[0]);
    g = ink(v[1]);
    b = ink(v[2]);
  });
}

void ConvertLab(const TColorManager& m, const TRowJob& job) {
  // With optLabScaled, L runs 0 to 255 and maps onto 0 to 100 (255 gives 100).
  const bool scaled = m.SourceOptions & optLabScaled;
  // With optLabOffset, a and b are unsigned with 128 as zero; without it they are signed bytes.
  const bool offset = m.SourceOptions & optLabOffset;
  ConvertByFormula(m, job, 3, [=](const uint8_t* v, uint8_t& r, uint8_t& g, uint8_t& b) {
    const double L = scaled ? v[0] / 2.55 : double(v[0]);
    const double a = offset ? double(int(v[1]) - 128) : double(int8_t(v[1]));
    const double bb = offset ? double(int(v[2]) - 128) : double(int8_t(v[2]));
    const double fy = (L + 16) / 116;
    double X, Y, Z;
    // Above this lightness the cube of the inverse CIE function applies, below it the linear
    // segment.
    if (L >= 7.9996) {
      const double tx = a / 500 + fy, tz = fy - bb / 200;
      X = tx * tx * tx;
      Y = fy * fy * fy;
      Z = tz * tz * tz;
    } else {
      Y = L / 903.3;
      X = a / 3893.5 + Y;
      Z = Y - bb / 1557.4;
    }
    // Worked example: L 100 with a and b zero gives X = Y = Z = 1, and blue 255, green 255 and red
    // 254.7, which rounds to 255: white.
    b = ClampRound(255 * (0.099 * X - 0.198 * Y + 1.099 * Z));
    g = ClampRound(255 * (-0.952 * X + 1.893 * Y + 0.059 * Z));
    r = ClampRound(255 * (2.998 * X - 1.458 * Y - 0.541 * Z));
  });
}

// The Photo-CD colour space.
void ConvertYCbCr(const TColorManager& m, const TRowJob& job) {
  ConvertByFormula(m, job, 3, [](const uint8_t* v, uint8_t& r, uint8_t& g, uint8_t& b) {
    const double y = 1.3584 * v[0];
    // Chroma centred on 156 and 137: (0, 156, 137) gives black, and luma 188 gives about 255 on
    // all three.
    const double c1 = int(v[1]) - 156, c2 = int(v[2]) - 137;
    b = ClampRound(y + 2.2179 * c1);
    g = ClampRound(y - 0.9271435 * c2 - 0.4302726 * c1);
    r = ClampRound(y + 1.8215 * c2);
  });
}

}  // namespace

// Where every RGB picture spends its load.
TSwapRedBlue SwapRedBlueFor(bool alpha) {
#if defined(__x86_64__) || defined(__i386__)
  // SSSE3 shuffles when the processor has them, else the pixel loop.
  if (HasSsse3()) return alpha ? SwapRedBlueSsse3<true> : SwapRedBlueSsse3<false>;
#endif
  return alpha ? SwapRedBluePixels<true> : SwapRedBluePixels<false>;
}

// ---- the manager ---------------------------------------------------------------------------

TColorManager::TColorManager() { SetGamma(1.0f, 2.2f); }

// The setters of both sides share their rules: a changed value sets Changed; one sample a pixel
// and the indexed scheme go together.
void TColorManager::SetDepth(uint8_t& field, uint8_t bits) {
  // The field is left unchanged when the depth is rejected.
  if (!ValidDepth(bits)) throw EColorConversionError(SBadColorDepth);
  // Setting an unchanged value keeps the chosen converter.
  if (bits != field) {
    field = bits;
    changed_ = true;
  }
}

void TColorManager::SetSamples(uint8_t& field, TSampleScheme& scheme, uint8_t samples) {
  if (samples != 1 && samples != 3 && samples != 4) throw EColorConversionError(SBadSampleCount);
  if (samples != field) {
    field = samples;
    changed_ = true;
    // One sample forces the indexed scheme; three or four samples leave the scheme as it was.
    if (samples == 1) scheme = schIndexed;
  }
}

void TColorManager::SetScheme(TSampleScheme& field, uint8_t& samples, TSampleScheme scheme) {
  if (scheme != field) {
    field = scheme;
    changed_ = true;
    // The indexed scheme forces one sample; other schemes leave the sample count as it was.
    if (scheme == schIndexed) samples = 1;
  }
}

void TColorManager::SetSourceBitsPerSample(uint8_t bits) { SetDepth(sourceBits_, bits); }
void TColorManager::SetTargetBitsPerSample(uint8_t bits) { SetDepth(targetBits_, bits); }
void TColorManager::SetSourceSamplesPerPixel(uint8_t samples) {
  SetSamples(sourceSamples_, sourceScheme_, samples);
}
void TColorManager::SetTargetSamplesPerPixel(uint8_t samples) {
  SetSamples(targetSamples_, targetScheme_, samples);
}
void TColorManager::SetSourceColorScheme(TSampleScheme scheme) {
  SetScheme(sourceScheme_, sourceSamples_, scheme);
}
void TColorManager::SetTargetColorScheme(TSampleScheme scheme) {
  SetScheme(targetScheme_, targetSamples_, scheme);
}

void TColorManager::SetGamma(float mainGamma, float displayGamma) {
  // A zero or negative gamma falls back to 1.0 and 2.2, the constructor's defaults.
  mainGamma_ = mainGamma > 0 ? mainGamma : 1.0f;
  displayGamma_ = displayGamma > 0 ? displayGamma : 2.2f;
  const double exponent = 1.0 / (double(mainGamma_) * double(displayGamma_));
  // The table maps 0 to 0 and 255 to 255; with the default exponent 1/2.2, entry 128 becomes 186.
  for (int i = 0; i < 256; ++i) gammaTable_[i] = ClampRound(255 * std::pow(i / 255.0, exponent));
}

std::optional<TPixelFormat> TColorManager::PixelFormatFor(bool target) const {
  const unsigned s = target ? targetSamples_ : sourceSamples_;
  const unsigned b = target ? targetBits_ : sourceBits_;
  switch (s) {
    case 1:
      // Depths 5 to 7 for one sample reach no case and give no format.
      if (b == 1) return platform::pf1bit;
      if (b >= 2 && b <= 4) return platform::pf4bit;
      if (b >= 8 && b <= 16) return platform::pf8bit;
      return std::nullopt;
    case 3:
      // Three samples of 1 to 5 bits map to 15-bit pixels, anything deeper to 24-bit pixels.
      return b >= 1 && b <= 5 ? platform::pf15bit : platform::pf24bit;
    case 4:
      if (b < 8) return std::nullopt;
      return platform::pf32bit;
    default:
      return std::nullopt;
  }
}

void TColorManager::ChooseConverter() {
  // Cleared first, so a scheme pair with no converter leaves it null for EnsureConverter to
  // report.
  rowConverter_ = nullptr;
  family_ = TFamily::None;
  const bool sourceIndexed = sourceScheme_ == schIndexed || sourceScheme_ == schGrayAlpha;
  // An indexed or grey-alpha source needs an indexed target, and any other source a non-indexed
  // one; otherwise this throws.
  if (sourceIndexed != (targetScheme_ == schIndexed))
    throw EColorConversionError(SIndexedNotSupported);
  // optHasAlpha follows the schemes and is set before the snapshot below, so it does not trigger
  // another choice by itself.
  SourceOptions = HasAlpha(sourceScheme_) ? SourceOptions | optHasAlpha
                                          : SourceOptions & ~optHasAlpha;
  TargetOptions = HasAlpha(targetScheme_) ? TargetOptions | optHasAlpha
                                          : TargetOptions & ~optHasAlpha;

  // Colour and grey converters take 8- and 16-bit samples only.
  const bool wholeBytes = (sourceBits_ == 8 || sourceBits_ == 16) &&
                          (targetBits_ == 8 || targetBits_ == 16);
  switch (sourceScheme_) {
    case schIndexed:
      family_ = TFamily::Indexed;
      // Each indexed converter covers one pairing of 16-bit and smaller depths.
      if (sourceBits_ == 16 && targetBits_ == 16)
        rowConverter_ = ConvertIndexed16;
      else if (sourceBits_ == 16)
        rowConverter_ = ConvertIndexedFrom16;
      else if (targetBits_ == 16)
        rowConverter_ = ConvertIndexedTo16;
      else
        rowConverter_ = ConvertIndexedSmall;
      break;
    case schGray:
    case schGrayAlpha:
      if (wholeBytes) {
        family_ = TFamily::Gray;
        rowConverter_ = ConvertGray;
      }
      break;
    case schRGB:
    case schRGBA:
    case schBGR:
    case schBGRA:
      // RGB and BGR sources convert only to an RGB-family target; otherwise no converter is set.
      if (wholeBytes && IsRgbFamily(targetScheme_)) {
        family_ = TFamily::Color;
        rowConverter_ = ConvertRgb;
      }
      break;
    case schCMYK:
    case schCIELab:
    case schYCbCr:
      if (wholeBytes && IsRgbFamily(targetScheme_)) {
        family_ = TFamily::Color;
        rowConverter_ = sourceScheme_ == schCMYK    ? ConvertCmyk
                        : sourceScheme_ == schCIELab ? ConvertLab
                                                     : ConvertYCbCr;
      }
      break;
    default:
      break;
  }
  // Snapshot of the public option fields, so EnsureConverter can tell when they are edited
  // directly.
  chosenSourceOptions_ = SourceOptions;
  chosenTargetOptions_ = TargetOptions;
  changed_ = false;
}

void TColorManager::EnsureConverter() {
  // The choice is made lazily, on the first use after any change.
  if (changed_ || SourceOptions != chosenSourceOptions_ || TargetOptions != chosenTargetOptions_)
    ChooseConverter();
  // Thrown each call while no converter fits the settings.
  if (!rowConverter_) throw EColorConversionError(SNoConversionMethod);
}

size_t TColorManager::SourceSamplesOfScheme() const {
  switch (sourceScheme_) {
    case schIndexed:
    case schGray:
      return 1;
    case schGrayAlpha:
      return 2;
    case schRGBA:
    case schBGRA:
    case schCMYK:
      return 4;
    default:
      // RGB, BGR, CIELab and YCbCr have three samples.
      return 3;
  }
}

size_t TColorManager::PlanesRead() const {
  // Indexed and grey rows are always read as one interleaved plane.
  if (family_ != TFamily::Color) return 1;
  if (sourceScheme_ == schCMYK) return 4;
  // An alpha plane is read only when both sides carry alpha.
  if (IsRgbFamily(sourceScheme_) && HasAlpha(sourceScheme_) && HasAlpha(targetScheme_)) return 4;
  return 3;
}

size_t TColorManager::SourceBytes(size_t count, uint8_t mask, size_t planes) {
  EnsureConverter();
  const size_t covered = CoveredPixels(count, mask);
  // Covered indexes packed: 16 covered 4-bit pixels need 8 bytes.
  if (family_ == TFamily::Indexed) return (covered * sourceBits_ + 7) / 8;
  const size_t sampleBytes = sourceBits_ / 8;
  // Grey and colour families take only 8- or 16-bit samples, so this division is exact; a 16-bit
  // grey-alpha pixel needs 4 bytes.
  if (family_ == TFamily::Gray) return covered * SourceSamplesOfScheme() * sampleBytes;
  // A planar row holds one sample a pixel per plane; an interleaved row holds all the scheme's
  // samples.
  return covered * sampleBytes * (planes > 1 ? 1 : SourceSamplesOfScheme());
}

size_t TColorManager::TargetBytes(size_t count) {
  EnsureConverter();
  // Counts every pixel, covered or not, since skipped pixels keep their place in the target.
  if (family_ == TFamily::Indexed) return (count * targetBits_ + 7) / 8;
  const size_t sampleBytes = targetBits_ / 8;
  // A grey target holds one sample a pixel.
  if (family_ == TFamily::Gray) return count * sampleBytes;
  return count * sampleBytes * (HasAlpha(targetScheme_) ? 4 : 3);
}

void TColorManager::ConvertRow(std::initializer_list<std::span<const uint8_t>> sources,
                               std::span<uint8_t> target, size_t count, uint8_t mask) {
  ConvertRow(std::span<const std::span<const uint8_t>>(sources.begin(), sources.size()), target,
             count, mask);
}

void TColorManager::ConvertRow(std::span<const std::span<const uint8_t>> sources,
                               std::span<uint8_t> target, size_t count, uint8_t mask) {
  EnsureConverter();
  if (sources.empty() || sources.size() > 4)
    throw std::length_error("ConvertRow takes one to four source rows");
  // More than one span means planar rows, and there must be at least as many as PlanesRead; spans
  // beyond that are not read.
  if (sources.size() > 1 && sources.size() < PlanesRead())
    throw std::length_error("ConvertRow is given fewer planes than the scheme has channels");
  // A single span is read as one interleaved row.
  const size_t planes = sources.size() > 1 ? PlanesRead() : 1;
  const size_t need = SourceBytes(count, mask, planes);
  // Each plane read must hold the bytes of every covered pixel.
  for (size_t i = 0; i < planes; ++i)
    if (sources[i].size() < need) throw std::length_error("ConvertRow source row is too short");
  if (target.size() < TargetBytes(count))
    throw std::length_error("ConvertRow target row is too short");
  // A zero count returns only after the size checks, so empty calls still throw on bad settings.
  if (count == 0) return;
  TRowJob job;
  for (size_t i = 0; i < planes; ++i) job.Sources[i] = sources[i].data();
  job.Planes = int(planes);
  job.Target = target.data();
  job.Count = count;
  job.Mask = mask;
  rowConverter_(*this, job);
}

std::vector<TColor> TColorManager::MakeGrayPalette(bool reversed) const {
  // Depth times samples, so an 8-bit or deeper target yields 256 entries.
  const unsigned bits = unsigned(targetBits_) * targetSamples_;
  const size_t n = bits >= 8 ? 256 : size_t(1) << bits;
  // Grey step between entries: 1 bit gives 255, 2 bits 85, 4 bits 17, 8 bits and more 1.
  const unsigned step = unsigned(255 / (n - 1));
  const bool gamma = TargetOptions & optGamma;
  std::vector<TColor> palette(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t g = uint8_t(i * step);
    // Gamma applies after the step, so the table's ends stay 0 and 255.
    if (gamma) g = gammaTable_[g];
    // Reversed fills from the end, so entry 0 is white.
    palette[reversed ? n - 1 - i : i] = platform::RGB(g, g, g);
  }
  return palette;
}

std::vector<TColor> TColorManager::MakePalette(
    std::initializer_list<std::span<const uint8_t>> data, int layout, size_t colorCount,
    bool blueFirst) const {
  return MakePalette(std::span<const std::span<const uint8_t>>(data.begin(), data.size()), layout,
                     colorCount, blueFirst);
}

std::vector<TColor> TColorManager::MakePalette(std::span<const std::span<const uint8_t>> data,
                                               int layout, size_t colorCount,
                                               bool blueFirst) const {
  if (layout < 0 || layout > 7) throw std::length_error("MakePalette: unknown layout");
  const size_t n = std::min<size_t>(colorCount, 256);
  const bool wide = layout >= 4;
  // Bit 2 of the layout selects 16-bit entries, and its low two bits the shape.
  const int shape = layout & 3;  // 0 triples, 1 quadruples, 2 and 3 planes
  const size_t sampleBytes = wide ? 2 : 1;
  const bool planar = shape >= 2;
  const size_t spans = planar ? 3 : 1;
  // Layout 5 (16-bit quadruples) with 16 colours needs 16 × 2 × 4 = 128 bytes; a quadruple's
  // fourth sample is never read.
  const size_t need = planar ? n * sampleBytes : n * sampleBytes * (shape == 1 ? 4 : 3);
  if (data.size() < spans) throw std::length_error("MakePalette: too few data spans");
  for (size_t i = 0; i < spans; ++i)
    if (data[i].size() < need) throw std::length_error("MakePalette: palette data too short");

  const bool gamma = TargetOptions & optGamma;
  // Byte order comes from the source options and gamma from the target options, as in row
  // conversion.
  const bool swap = SourceOptions & optSwapBytes;
  auto value = [&](const uint8_t* p) {
    uint8_t v = wide ? Reduce16(Load16(p, swap)) : *p;
    return gamma ? gammaTable_[v] : v;
  };
  std::vector<TColor> palette(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t r, g, b;
    if (planar) {
      // Planar palettes are always red, green, blue in spans 0, 1 and 2; blueFirst applies only to
      // interleaved entries.
      r = value(data[0].data() + i * sampleBytes);
      g = value(data[1].data() + i * sampleBytes);
      b = value(data[2].data() + i * sampleBytes);
    } else {
      const uint8_t* p = data[0].data() + i * sampleBytes * (shape == 1 ? 4 : 3);
      const uint8_t first = value(p), second = value(p + sampleBytes),
                    third = value(p + 2 * sampleBytes);
      r = blueFirst ? third : first;
      g = second;
      b = blueFirst ? first : third;
    }
    palette[i] = platform::RGB(r, g, b);
  }
  return palette;
}

void WidenIndexes2To4(std::span<const uint8_t> source, std::span<uint8_t> target, size_t count,
                      uint8_t mask) {
  // The source holds only the covered pixels' 2-bit indexes; the target holds four bits for every
  // pixel.
  if (source.size() < (CoveredPixels(count, mask) + 3) / 4 || target.size() < (count + 1) / 2)
    throw std::length_error("WidenIndexes2To4: row too short");
  uint8_t bit = 0x80;
  for (size_t i = 0, k = 0; i < count; ++i) {
    const bool on = mask & bit;
    bit = RotateBit(bit);
    if (!on) continue;
    // The k-th covered index, read from the top bits of each byte down; k % 4 = 0 gives shift 6.
    const unsigned index = (source[k / 4] >> (6 - 2 * (k % 4))) & 3;
    ++k;
    uint8_t& t = target[i / 2];
    // The index is stored unscaled, so 3 stays 3, into the high nibble for even pixels and the low
    // nibble for odd ones, keeping the other nibble.
    t = i % 2 ? uint8_t((t & 0xF0) | index) : uint8_t((t & 0x0F) | (index << 4));
  }
}

}  // namespace imaging
