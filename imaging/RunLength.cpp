#include "imaging/RunLength.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "imaging/RasterColor.h"

namespace imaging {

namespace {

// Short packets are the rule in photographs: a packet's bytes are moved in 16-byte blocks, or
// in two words for fewer than 16, the last block or word overlapping the one before. Only long
// stretches go through a library call.
using TBlock = uint8_t __attribute__((vector_size(16)));

// Writes n bytes (n >= sizeof(W)) as words of type W: word(i) gives the one for offset i (0,
// sizeof(W), ...), the last one at n - sizeof(W), over the one before.
template <class W, class Word>
inline void PutWords(uint8_t* t, size_t n, Word word) {
  size_t i = 0;
  for (; i + sizeof(W) < n; i += sizeof(W)) {
    const W w = word(i);
    std::memcpy(t + i, &w, sizeof w);
  }
  const W w = word(n - sizeof(W));
  std::memcpy(t + n - sizeof(W), &w, sizeof w);
}

inline void CopyBytes(uint8_t* t, const uint8_t* s, size_t n) {
  auto from = [s]<class W>(W) {
    return [s](size_t i) {
      W w;
      std::memcpy(&w, s + i, sizeof w);
      return w;
    };
  };
  if (n > 256)
    std::memcpy(t, s, n);
  else if (n >= 16)
    PutWords<TBlock>(t, n, from(TBlock{}));
  else if (n >= 8)
    PutWords<uint64_t>(t, n, from(uint64_t()));
  else if (n >= 4)
    PutWords<uint32_t>(t, n, from(uint32_t()));
  else if (n >= 2)
    PutWords<uint16_t>(t, n, from(uint16_t()));
  else if (n == 1)
    *t = *s;
}

// Out of line: inlined into the pixel writers below, the compiler loses track of how small their
// pieces are and warns of a fill of any size.
[[gnu::noinline]] void FillLong(uint8_t* t, uint8_t value, size_t n) { std::memset(t, value, n); }

inline void FillBytes(uint8_t* t, uint8_t value, size_t n) {
  const uint64_t word = 0x0101010101010101ull * value;
  if (n > 256)
    FillLong(t, value, n);
  else if (n >= 16)
    PutWords<TBlock>(t, n, [block = TBlock{} + value](size_t) { return block; });
  else if (n >= 8)
    PutWords<uint64_t>(t, n, [word](size_t) { return word; });
  else if (n >= 4)
    PutWords<uint32_t>(t, n, [word](size_t) { return uint32_t(word); });
  else if (n >= 2)
    PutWords<uint16_t>(t, n, [word](size_t) { return uint16_t(word); });
  else if (n == 1)
    *t = value;
}

// The source and target of one decode, with the bounds every packet is cut to.
class TRunCursor {
 public:
  TRunCursor(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t destSize)
      : source_(source), sourceSize_(sourceSize), dest_(dest), destSize_(destSize) {}

  bool HasSource(size_t count = 1) const { return sourceSize_ - in_ >= count; }
  bool TargetFull() const { return out_ == destSize_; }
  bool Ended() const { return ended_; }
  void MarkEnded() { ended_ = true; }

  // The next source byte or big-endian word; callers check HasSource first.
  uint8_t Byte() { return source_[in_++]; }
  uint16_t WordBE() {
    const uint16_t v = uint16_t((source_[in_] << 8) | source_[in_ + 1]);
    in_ += 2;
    return v;
  }
  void Skip(size_t count) { in_ += count; }

  // One byte into the target when there is room.
  void Put(uint8_t value) {
    if (out_ < destSize_) dest_[out_++] = value;
  }

  // `count` literal units of `unit` bytes: as many whole units as the target has room for are
  // copied, and the source moves past all of them. A source that ends first gives what it holds.
  void Literal(size_t count, size_t unit = 1) {
    // The usual packet: single bytes, all there, all fitting.
    if (unit == 1 && count <= sourceSize_ - in_ && count <= destSize_ - out_) {
      CopyBytes(dest_ + out_, source_ + in_, count);
      in_ += count;
      out_ += count;
      return;
    }
    size_t bytes = count * unit;
    const size_t available = sourceSize_ - in_;
    if (bytes > available) {
      ended_ = true;
      bytes = available - available % unit;
    }
    const size_t room = destSize_ - out_;
    const size_t take = std::min(bytes, room - room % unit);
    // A target of no bytes (a row 0 pixels wide) may have no address at all.
    if (take > 0) std::memcpy(dest_ + out_, source_ + in_, take);
    out_ += take;
    in_ = ended_ ? sourceSize_ : in_ + bytes;
  }

  // The next `unit`-byte value repeated `count` times, cut to the target's room.
  void Run(size_t count, size_t unit = 1) {
    if (!HasSource(unit)) {
      ended_ = true;
      in_ = sourceSize_;
      return;
    }
    const uint8_t* value = source_ + in_;
    in_ += unit;
    const size_t n = std::min(count, unit == 1 ? destSize_ - out_ : (destSize_ - out_) / unit);
    if (n == 0) return;
    uint8_t* t = dest_ + out_;
    out_ += n * unit;
    if (unit == 1) {
      FillBytes(t, *value, n);
      return;
    }
    // Longer pixels: one copy, then the filled part doubles.
    std::memcpy(t, value, unit);
    for (size_t filled = unit, total = n * unit; filled < total;) {
      const size_t step = std::min(filled, total - filled);
      std::memcpy(t + filled, t, step);
      filled += step;
    }
  }

  TDecodeResult Result() const { return {in_, out_, ended_}; }

 private:
  const uint8_t* source_;
  size_t sourceSize_;
  size_t in_ = 0;
  uint8_t* dest_;
  size_t destSize_;
  size_t out_ = 0;
  bool ended_ = false;
};

// Moves a source pointer and its length past what a decode consumed.
void Advance(const uint8_t*& source, size_t& packedSize, const TDecodeResult& r) {
  source += r.Consumed;
  packedSize -= r.Consumed;
}

}  // namespace

// ---- Targa ---------------------------------------------------------------------------------

TTargaRLEDecoder::TTargaRLEDecoder(int colorDepth)
    : pixelBytes_(size_t(std::clamp((colorDepth + 1) / 8, 1, 4))) {}

TDecodeResult TTargaRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize,
                                       uint8_t*& dest, size_t& unpackedSize) {
  const size_t b = pixelBytes_;
  const uint8_t* s = source;
  const size_t available = packedSize;
  const size_t room = unpackedSize / b;  // whole pixels
  size_t in = 0, out = 0;
  bool ended = false;
  while (out < room) {
    if (pending_ == 0) {
      if (in == available) {
        ended = true;
        break;
      }
      const uint8_t h = s[in];
      pendingRun_ = h & 128;
      if (pendingRun_) {
        // A run header counts only with its whole pixel.
        if (available - in - 1 < b) {
          ended = true;
          break;
        }
        std::memcpy(runPixel_, s + in + 1, b);
        in += b;
      }
      ++in;
      pending_ = size_t(h & 127) + 1;
    }
    size_t n = std::min(pending_, room - out);
    uint8_t* t = dest + out * b;
    if (pendingRun_) {
      if (b == 1) {
        FillBytes(t, runPixel_[0], n);
      } else if (n > 0) {
        // One copy, then the filled part doubles.
        std::memcpy(t, runPixel_, b);
        for (size_t filled = b, total = n * b; filled < total;) {
          const size_t step = std::min(filled, total - filled);
          std::memcpy(t + filled, t, step);
          filled += step;
        }
      }
    } else {
      const size_t present = (available - in) / b;
      if (n > present) {
        n = present;
        ended = true;
      }
      CopyBytes(t, s + in, n * b);
      in += n * b;
    }
    out += n;
    pending_ -= n;
    if (ended) break;
  }
  const TDecodeResult r{in, out * b, ended};
  Advance(source, packedSize, r);
  return r;
}

size_t TTargaRLEDecoder::EncodedSizeLimit(size_t count) const {
  // A literal packet costs 1 + d x b bytes for d pixels, a run 1 + b for two or more.
  return count * (pixelBytes_ + 1);
}

void TTargaRLEDecoder::Encode(std::span<const uint8_t> source, std::span<uint8_t> dest,
                              size_t count, size_t& fillLength) {
  const size_t b = pixelBytes_;
  if (source.size() / b < count) throw std::length_error("Targa encoder: source too short");
  if (dest.size() < EncodedSizeLimit(count))
    throw std::length_error("Targa encoder: target too short");
  const uint8_t* s = source.data();
  uint8_t* t = dest.data();
  auto same = [&](size_t i, size_t j) { return std::memcmp(s + i * b, s + j * b, b) == 0; };
  fillLength = 0;
  for (size_t i = 0; i < count;) {
    const size_t remaining = count - i;
    size_t d = 0;
    if (remaining == 1) {
      d = 1;
    } else {
      while (d < remaining - 1 && d < 128 && !same(i + d, i + d + 1)) ++d;
    }
    size_t run = 1;
    while (run < remaining && run < 128 && same(i + run, i)) ++run;
    if (d > 0) {
      t[fillLength++] = uint8_t(d - 1);
      std::memcpy(t + fillLength, s + i * b, d * b);
      fillLength += d * b;
      i += d;
    }
    if (run > 1) {
      t[fillLength++] = uint8_t((run - 1) | 128);
      std::memcpy(t + fillLength, s + i * b, b);
      fillLength += b;
      i += run;
    }
  }
}

// ---- PackBits ------------------------------------------------------------------------------

namespace {

// Where each byte of a PackBits stream goes: rows of a bitmap one after the other, pixels of P
// bytes with their first three bytes reversed when P is 3 or 4. A packet is checked against the
// row once and written in bulk: whole pixels by the colour manager's swap or by a block fill,
// only the bytes of a pixel split between two packets one by one.
template <size_t P>
class TRowWriter {
 public:
  TRowWriter(uint8_t* target, size_t stride, size_t rowBytes, size_t rows)
      : row_(target), stride_(stride), rowBytes_(rowBytes), room_(rows * rowBytes) {}

  size_t Room() const { return room_; }

  // `count` bytes, no more than Room().
  void Literal(const uint8_t* s, size_t count) {
    Put(count, [&](uint8_t* t, size_t n) {
      if constexpr (P == 1) {
        CopyBytes(t, s, n);
      } else {
        Pixels(t, n, [&](size_t i) { return s[i]; },
               [&](uint8_t* to, size_t from, size_t pixels) { swap_(s + from, to, pixels); });
      }
      s += n;
    });
  }

  // `count` copies of `value`, no more than Room().
  void Run(uint8_t value, size_t count) {
    Put(count, [&](uint8_t* t, size_t n) {
      // Whole pixels of one byte value read the same either way round.
      if (P == 1 || (phase_ == 0 && Phase(n) == 0)) {
        FillBytes(t, value, n);
        return;
      }
      Pixels(t, n, [&](size_t) { return value; },
             [&](uint8_t* to, size_t, size_t pixels) { FillBytes(to, value, pixels * P); });
    });
  }

 private:
  // Splits `count` bytes at the ends of rows: write(t, n) writes n bytes of one row, from
  // column_ on, at t. A packet inside the row, the usual one, is written at once.
  template <class Write>
  void Put(size_t count, Write write) {
    room_ -= count;
    if (count < rowBytes_ - column_) [[likely]] {
      write(row_ + column_, count);
      column_ += count;
      phase_ = Phase(phase_ + count);
      return;
    }
    while (count > 0) {
      const size_t n = std::min(count, rowBytes_ - column_);
      write(row_ + column_, n);
      count -= n;
      column_ += n;
      phase_ = Phase(phase_ + n);
      if (column_ == rowBytes_) {
        row_ += stride_;
        column_ = 0;
        phase_ = 0;
      }
    }
  }

  // Writes n bytes of a row from column_ on, at t: byte(i) gives the i-th alone, whole(to, i,
  // pixels) writes whole pixels from the i-th byte on at `to`. The bytes of a pixel begun
  // before column_ or left for the next packet go one by one, each to its place.
  template <class Byte, class Whole>
  void Pixels(uint8_t* t, size_t n, Byte byte, Whole whole) const {
    size_t i = 0;
    if (const size_t k = phase_) {
      uint8_t* pixel = t - k;
      for (; i < n && k + i < P; ++i) pixel[Place(k + i)] = byte(i);
      if (i == n) return;
    }
    const size_t rest = Phase(n - i), pixels = (n - i - rest) / P;
    whole(t + i, i, pixels);
    for (size_t k = 0, start = n - rest; k < rest; ++k) t[start + Place(k)] = byte(start + k);
  }
  // Where the k-th byte of a pixel goes.
  static constexpr size_t Place(size_t k) { return k < 3 ? 2 - k : k; }
  // Where in its pixel byte n of a row lies: a table for 3-byte pixels, as packets are short.
  static size_t Phase(size_t n) {
    if constexpr (P == 3) return n < kThirds.size() ? kThirds[n] : n % 3;
    return n % P;
  }
  static constexpr std::array<uint8_t, 256> kThirds = [] {
    std::array<uint8_t, 256> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i % 3);
    return t;
  }();

  uint8_t* row_;
  size_t stride_, rowBytes_, column_ = 0, phase_ = 0, room_;
  const TSwapRedBlue swap_ = P == 1 ? nullptr : SwapRedBlueFor(P == 4);
};

template <size_t P>
TDecodeResult DecodePackbits(const uint8_t* s, size_t size, TRowWriter<P>& w) {
  size_t in = 0;
  bool ended = false;
  const size_t wanted = w.Room();
  while (in < size && w.Room() > 0) {
    const int n = int8_t(s[in++]);
    if (n >= 0) {
      size_t count = size_t(n) + 1;
      if (count > size - in) {
        count = size - in;
        ended = true;
      }
      w.Literal(s + in, std::min(count, w.Room()));
      in += count;
    } else if (n != -128) {
      if (in == size) {
        ended = true;
        break;
      }
      w.Run(s[in++], std::min(size_t(1 - n), w.Room()));
    }
  }
  return {in, wanted - w.Room(), ended};
}

}  // namespace

TDecodeResult TPackbitsRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize,
                                          uint8_t*& dest, size_t& unpackedSize) {
  TRowWriter<1> w(dest, unpackedSize, unpackedSize, 1);
  return DecodePackbits(source, packedSize, w);
}

TDecodeResult TPackbitsRLEDecoder::DecodeRows(std::span<const uint8_t> source, uint8_t* target,
                                              size_t stride, size_t rowBytes, size_t rows,
                                              size_t pixelBytes) {
  if (rowBytes == 0 || rows == 0) return {};
  auto decode = [&]<size_t P>() {
    TRowWriter<P> w(target, stride, rowBytes, rows);
    return DecodePackbits(source.data(), source.size(), w);
  };
  switch (pixelBytes) {
    case 3: return decode.template operator()<3>();
    case 4: return decode.template operator()<4>();
    default: return decode.template operator()<1>();
  }
}

// ---- PCX -----------------------------------------------------------------------------------

TDecodeResult TPCXRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize, uint8_t*& dest,
                                     size_t& unpackedSize) {
  TRunCursor c(source, packedSize, dest, unpackedSize);
  while (!c.TargetFull()) {
    if (!c.HasSource()) {
      c.MarkEnded();
      break;
    }
    const uint8_t b = c.Byte();
    if ((b & 0xC0) == 0xC0)
      c.Run(b & 63);
    else
      c.Put(b);
  }
  return c.Result();
}

// ---- SGI -----------------------------------------------------------------------------------

TSGIRLEDecoder::TSGIRLEDecoder(int sampleSize) : sampleSize_(sampleSize == 2 ? 2 : 1) {}

TDecodeResult TSGIRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize, uint8_t*& dest,
                                     size_t& unpackedSize) {
  const size_t ss = sampleSize_;
  TRunCursor c(source, packedSize, dest, unpackedSize);
  while (!c.TargetFull()) {
    if (!c.HasSource(ss)) {
      c.MarkEnded();
      break;
    }
    const unsigned counter = ss == 1 ? c.Byte() : c.WordBE();
    const size_t n = counter & 127;
    if (n == 0) break;
    if (counter & 128)
      c.Literal(n, ss);
    else
      c.Run(n, ss);
    if (c.Ended()) break;
  }
  return c.Result();
}

// ---- Dr. Halo ------------------------------------------------------------------------------

TDecodeResult TCUTRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize, uint8_t*& dest,
                                     size_t& unpackedSize) {
  TRunCursor c(source, packedSize, dest, unpackedSize);
  if (!c.HasSource(2)) {
    c.Skip(packedSize);
    c.MarkEnded();
  } else {
    c.Skip(2);
    // A full target still reads on to the line's end, so the next line starts after it.
    for (;;) {
      if (!c.HasSource()) {
        c.MarkEnded();
        break;
      }
      const uint8_t h = c.Byte();
      if (h == 0) break;
      if (h & 128)
        c.Run(h & 127);
      else
        c.Literal(h & 127);
      if (c.Ended()) break;
    }
  }
  const TDecodeResult r = c.Result();
  Advance(source, packedSize, r);
  return r;
}

// ---- Paint Shop Pro ------------------------------------------------------------------------

TDecodeResult TPSPRLEDecoder::Decode(const uint8_t*& source, size_t& packedSize, uint8_t*& dest,
                                     size_t& unpackedSize) {
  TRunCursor c(source, packedSize, dest, unpackedSize);
  while (c.HasSource() && !c.TargetFull()) {
    const uint8_t h = c.Byte();
    if (h < 128)
      c.Literal(h);
    else
      c.Run(h - 128u);
  }
  return c.Result();
}

// ---- RLA -----------------------------------------------------------------------------------

TDecodeResult TRLADecoder::Decode(const uint8_t*& source, size_t& packedSize, uint8_t*& dest,
                                  size_t& unpackedSize) {
  TRunCursor c(source, packedSize, dest, unpackedSize);
  while (c.HasSource() && !c.TargetFull()) {
    const int n = int8_t(c.Byte());
    if (n >= 0)
      c.Run(size_t(n) + 1);
    else
      c.Literal(size_t(-n));
  }
  return c.Result();
}

}  // namespace imaging
