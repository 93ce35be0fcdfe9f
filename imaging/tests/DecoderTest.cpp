/*
 * Tests the imaging decoders through their shared Decode call, which takes the source pointer and
 * packed size by reference plus the target pointer and size, and reports Produced, Consumed and
 * SourceEnded. The decoders covered are the run-length ones (Targa, PackBits, PCX, SGI, Dr. Halo,
 * Paint Shop Pro, RLA), the CCITT fax ones and the zlib-based LZ77 one. DecodeAll runs one Decode
 * on exact-size copies and records everything the call leaves behind. Results are checked against
 * hand-made packet tables, against the plain decode, against zlib's own compress, and against
 * Targa encode/decode round trips. Decoders keep packet state between calls, so DecodeInit resets
 * them, and TLZ77Decoder needs DecodeInit before it has a stream and DecodeEnd after.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "TestSupport.h"
#include "imaging/RasterCompression.h"

using namespace imaging;
using Bytes = std::vector<uint8_t>;

namespace {

// Everything one Decode call leaves behind. SourceLeft is the packed size after the call and
// SourceMoved is how far the source pointer advanced; both are kept because only some decoders
// update them.
struct TOutcome {
  Bytes Out;  // the whole target after the decode
  TDecodeResult Result;
  size_t SourceLeft;
  size_t SourceMoved;
};

// Decodes from a copy of `packed` into a target of exactly `targetSize` bytes (both on the heap
// at their exact sizes, so the address sanitizer sees any step outside them).
TOutcome DecodeAll(TDecoder& d, const Bytes& packed, size_t targetSize, uint8_t fill = 0xEE) {
  auto source = std::make_unique<uint8_t[]>(packed.size());
  std::copy(packed.begin(), packed.end(), source.get());
  auto target = std::make_unique<uint8_t[]>(targetSize);
  // A recognisable fill lets tests tell bytes the decoder wrote from bytes it never reached.
  std::fill_n(target.get(), targetSize, fill);
  // Decode may move these pointers and lower these sizes through its references, so it gets locals
  // rather than the buffers' own addresses.
  const uint8_t* s = source.get();
  size_t packedSize = packed.size();
  uint8_t* t = target.get();
  size_t unpackedSize = targetSize;
  TOutcome o;
  o.Result = d.Decode(s, packedSize, t, unpackedSize);
  o.Out.assign(target.get(), target.get() + targetSize);
  o.SourceLeft = packedSize;
  // Pointer difference after the call; for example, a Targa decoder that reads a whole 4-byte
  // packet gives 4.
  o.SourceMoved = size_t(s - source.get());
  return o;
}

// The prefix of the target that the decoder reports as written, cut at Result.Produced.
Bytes Produced(const TOutcome& o) {
  return Bytes(o.Out.begin(), o.Out.begin() + std::ptrdiff_t(o.Result.Produced));
}

// Bits written as text ("1011 0010"), padded with zeros to whole bytes.
Bytes BitString(const std::string& text) {
  // Bits go in most significant first; for example, "1011 0010" gives the byte 0xB2.
  Bytes out;
  int n = 0;
  uint8_t current = 0;
  for (char c : text) {
    // Spaces and any other characters are skipped, so codes can be written in groups.
    if (c != '0' && c != '1') continue;
    current = uint8_t((current << 1) | (c - '0'));
    if (++n == 8) {
      out.push_back(current);
      current = 0;
      n = 0;
    }
  }
  // A partial last byte is shifted up so its bits lead and the rest are zero; for example, "1011"
  // gives 0xB0.
  if (n) out.push_back(uint8_t(current << (8 - n)));
  return out;
}

}  // namespace

// ---- run-length ------------------------------------------------------------------------------

TEST(RunLengthDecoders, DecodeTheirPackets) {
  // Make builds a fresh decoder per case so no open packet carries over from the case before;
  // Consumed is the expected Result.Consumed.
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TDecoder>()> Make;
    Bytes Packed;
    size_t TargetSize;
    Bytes Expected;
    size_t Consumed;
  };
  // For Targa a header's high bit selects a run and its low seven bits plus one give the pixel
  // count, so 0x82 repeats one 3-byte pixel three times.
  auto targa24 = [] { return std::make_unique<TTargaRLEDecoder>(24); };
  auto packbits = [] { return std::make_unique<TPackbitsRLEDecoder>(); };
  auto pcx = [] { return std::make_unique<TPCXRLEDecoder>(); };
  auto sgi2 = [] { return std::make_unique<TSGIRLEDecoder>(2); };
  // In the case where the run is longer than the target, 0x85 asks for 6 pixels (18 bytes) but the
  // 6-byte target holds 2, so only the header and one pixel (4 bytes) count as consumed. In the
  // PCX cases, 0xC3 repeats the next byte three times, and 0xC1 0xC5 writes a lone 0xC5.
  const std::vector<Case> cases = {
      {"Targa run: 82 + one pixel gives 3 pixels", targa24, {0x82, 1, 2, 3}, 9,
       {1, 2, 3, 1, 2, 3, 1, 2, 3}, 4},
      {"Targa literal: 01 + two pixels", targa24, {0x01, 1, 2, 3, 4, 5, 6}, 6,
       {1, 2, 3, 4, 5, 6}, 7},
      {"Targa 16-bit pixels", [] { return std::make_unique<TTargaRLEDecoder>(16); },
       {0x81, 0x34, 0x12, 0x00, 0x78, 0x56}, 6, {0x34, 0x12, 0x34, 0x12, 0x78, 0x56}, 6},
      {"Targa 32-bit run", [] { return std::make_unique<TTargaRLEDecoder>(32); },
       {0x83, 1, 2, 3, 4}, 16, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, 5},
      {"Targa run longer than the target stops with the target", targa24,
       {0x85, 9, 8, 7, 0x00, 1}, 6, {9, 8, 7, 9, 8, 7}, 4},
      // Apple's PackBits example (Technical Note TN1023).
      {"PackBits example", packbits,
       {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA, 0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7,
        0xAA},
       24,
       {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0x22,
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
       15},
      {"PackBits 80 gives nothing and consumes one byte", packbits, {0x80}, 4, {}, 1},
      {"PCX run and plain bytes", pcx, {0xC3, 7, 0x05, 0xC1, 0xC5}, 5, {7, 7, 7, 5, 0xC5}, 5},
      {"PCX C0 with a value gives nothing", pcx, {0xC0, 9, 4}, 1, {4}, 3},
      {"PCX run cut to the bytes still wanted", pcx, {0xC9, 1, 2}, 4, {1, 1, 1, 1}, 2},
      {"SGI 1-byte samples", [] { return std::make_unique<TSGIRLEDecoder>(1); },
       {0x82, 5, 6, 0x03, 9, 0x00, 0x81, 1}, 8, {5, 6, 9, 9, 9}, 6},
      {"SGI 2-byte literal and run", sgi2,
       {0x00, 0x82, 0x12, 0x34, 0x56, 0x78, 0x00, 0x02, 0xAB, 0xCD, 0x00, 0x00}, 8,
       {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD, 0xAB, 0xCD}, 10},
      {"Dr. Halo line", [] { return std::make_unique<TCUTRLEDecoder>(); },
       {0x07, 0x00, 0x83, 4, 0x02, 5, 6, 0x00, 0x99}, 5, {4, 4, 4, 5, 6}, 8},
      {"Paint Shop Pro", [] { return std::make_unique<TPSPRLEDecoder>(); },
       {0x02, 1, 2, 0x83, 9, 0x80, 3}, 6, {1, 2, 9, 9, 9}, 7},
      {"RLA", [] { return std::make_unique<TRLADecoder>(); }, {0x02, 7, 0xFE, 1, 2}, 5,
       {7, 7, 7, 1, 2}, 5},
  };
  // Each case gets a new decoder and a new 0xEE-filled target of exactly TargetSize bytes.
  for (const Case& c : cases) {
    auto d = c.Make();
    TOutcome o = DecodeAll(*d, c.Packed, c.TargetSize);
    EXPECT_EQ(Produced(o), c.Expected) << c.Name;
    EXPECT_EQ(o.Result.Consumed, c.Consumed) << c.Name;
    // No case's source runs out inside a packet, so SourceEnded stays false throughout.
    EXPECT_FALSE(o.Result.SourceEnded) << c.Name;
    // Bytes after what was produced stay as they were.
    for (size_t i = o.Result.Produced; i < c.TargetSize; ++i) EXPECT_EQ(o.Out[i], 0xEE) << c.Name;
  }
}

// Decode receives the source pointer and size by reference, but only some decoders move them;
// callers of the others must use Result.Consumed instead.
TEST(RunLengthDecoders, OnlyTargaAndDrHaloAdvanceTheirSource) {
  TTargaRLEDecoder targa(8);
  TOutcome o = DecodeAll(targa, {0x81, 5, 0x00, 6}, 3);
  EXPECT_EQ(o.SourceMoved, 4u);
  EXPECT_EQ(o.SourceLeft, 0u);
  TCUTRLEDecoder cut;
  // The Dr. Halo decoder steps past five of the six bytes, so the pointer moves 5 and the size
  // drops to 1.
  o = DecodeAll(cut, {2, 0, 0x81, 3, 0, 0x55}, 1);
  EXPECT_EQ(o.SourceMoved, 5u);
  EXPECT_EQ(o.SourceLeft, 1u);
  TPackbitsRLEDecoder packbits;
  // PackBits leaves both the pointer and the size untouched even though it decoded a packet.
  o = DecodeAll(packbits, {0x00, 1}, 1);
  EXPECT_EQ(o.SourceMoved, 0u);
  EXPECT_EQ(o.SourceLeft, 2u);
}

// Packets may cross rows: decoding a picture row by row through one decoder gives what one
// decode of the whole picture gives.
TEST(RunLengthDecoders, TargaPacketsGoOnIntoTheNextRow) {
  // Rows of 3 pixels, 8 bits: a run of 5, a literal of 4 (crossing into row 3), a run of 3
  // filling the rest.
  const Bytes packed{0x84, 7, 0x03, 1, 2, 3, 4, 0x80, 9, 0x81, 6};
  // A run of 5 sevens, the literal 1 2 3 4, a run of one 9, then a run of two 6s: four rows of
  // three pixels.
  const Bytes whole{7, 7, 7, 7, 7, 1, 2, 3, 4, 9, 6, 6};
  // One decoder serves all four rows, so a packet left open at a row's end finishes in the next
  // call.
  TTargaRLEDecoder d(8);
  // The pointer and size are shared across the loop; Targa advances them, so each call starts
  // where the last one stopped.
  const uint8_t* s = packed.data();
  size_t left = packed.size();
  Bytes rows;
  for (int row = 0; row < 4; ++row) {
    uint8_t out[3] = {};
    uint8_t* t = out;
    size_t room = 3;
    const TDecodeResult r = d.Decode(s, left, t, room);
    // ASSERT stops the loop on a short row instead of comparing misaligned rows later.
    ASSERT_EQ(r.Produced, 3u) << row;
    EXPECT_FALSE(r.SourceEnded) << row;
    rows.insert(rows.end(), out, out + 3);
  }
  EXPECT_EQ(rows, whole);
  // All 11 packed bytes are used by the end of the fourth row.
  EXPECT_EQ(left, 0u);

  // DecodeInit forgets a packet left open.
  TTargaRLEDecoder again(8);
  // The run of 5 writes 2 pixels into the 2-byte target and stays open with 3 pixels owed.
  TOutcome o = DecodeAll(again, {0x84, 7}, 2);
  again.DecodeInit();
  // After DecodeInit, 0x00 is read as a header (a literal of one) and gives 5; without the reset,
  // the leftover run would give 7.
  o = DecodeAll(again, {0x00, 5}, 1);
  EXPECT_EQ(Produced(o), Bytes{5});

  // A source that ends inside a literal packet says so.
  TTargaRLEDecoder cut(24);
  // The header promises a literal of 3 pixels (9 bytes) but only 5 bytes follow, so one whole
  // pixel is produced and the partial one is not counted.
  o = DecodeAll(cut, {0x02, 1, 2, 3, 4, 5}, 9);
  EXPECT_TRUE(o.Result.SourceEnded);
  EXPECT_EQ(Produced(o), (Bytes{1, 2, 3}));
}

// Every decoder, given its packed sample cut at each length and a target one byte short of
// the full output, stays inside both (the asan preset checks) and gives a prefix of the full
// output.
TEST(RunLengthDecoders, StopAtTheEndOfTheirSourceAndTarget) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TDecoder>()> Make;
    Bytes Packed;
    // Full is the length of the complete output, which the first decode of each case must reach.
    size_t Full;
  };
  const std::vector<Case> cases = {
      {"Targa 24", [] { return std::make_unique<TTargaRLEDecoder>(24); },
       {0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}, 12},
      {"PackBits", [] { return std::make_unique<TPackbitsRLEDecoder>(); },
       {0x02, 1, 2, 3, 0xFD, 4, 0x01, 5, 6}, 9},
      {"PCX", [] { return std::make_unique<TPCXRLEDecoder>(); }, {0xC4, 1, 2, 0xC3, 3}, 8},
      {"SGI 1", [] { return std::make_unique<TSGIRLEDecoder>(1); },
       {0x83, 1, 2, 3, 0x04, 4, 0x00}, 7},
      {"SGI 2", [] { return std::make_unique<TSGIRLEDecoder>(2); },
       {0x00, 0x82, 1, 2, 3, 4, 0x00, 0x03, 5, 6, 0x00, 0x00}, 10},
      {"Dr. Halo", [] { return std::make_unique<TCUTRLEDecoder>(); },
       {9, 0, 0x84, 1, 0x03, 2, 3, 4, 0x00}, 7},
      {"Paint Shop Pro", [] { return std::make_unique<TPSPRLEDecoder>(); },
       {0x03, 1, 2, 3, 0x84, 4}, 7},
      {"RLA", [] { return std::make_unique<TRLADecoder>(); }, {0xFD, 1, 2, 3, 0x03, 4}, 7},
  };
  for (const Case& c : cases) {
    auto full = c.Make();
    // The reference comes from the whole source and an exact target, using its own decoder.
    const Bytes whole = Produced(DecodeAll(*full, c.Packed, c.Full));
    ASSERT_EQ(whole.size(), c.Full) << c.Name;
    // Every cut from empty to whole, each with a target one byte short and one exact.
    for (size_t cut = 0; cut <= c.Packed.size(); ++cut) {
      for (size_t target : {c.Full - 1, c.Full}) {
        auto d = c.Make();
        const Bytes packed(c.Packed.begin(), c.Packed.begin() + std::ptrdiff_t(cut));
        TOutcome o = DecodeAll(*d, packed, target);
        const Bytes out = Produced(o);
        ASSERT_LE(out.size(), target) << c.Name;
        // Stopping early never changes earlier bytes: the output is always a prefix of the
        // reference.
        EXPECT_EQ(out, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(out.size())))
            << c.Name << " cut at " << cut;
        EXPECT_LE(o.Result.Consumed, cut) << c.Name;
        if (cut == 0) {
          EXPECT_TRUE(out.empty()) << c.Name;
        }
        // When the source was cut and even a full-size target stays short, the decoder must either
        // flag SourceEnded or have consumed every byte it was given.
        if (cut < c.Packed.size() && target == c.Full && out.size() < c.Full) {
          EXPECT_TRUE(o.Result.SourceEnded || o.Result.Consumed == cut) << c.Name << " " << cut;
        }
      }
    }
  }
}

// PackBits straight into bitmap rows, the stream running on from one row into the next: rows of
// 6 bytes (two 3-byte pixels, or 6 grey bytes) 8 bytes apart, or of two 4-byte pixels with
// nothing between. Pixels come out blue first; the bytes between rows and everything the data
// does not reach keep their 0xEE.
TEST(PackbitsRows, RunsAndLiteralsCrossRowsAndTurnTheirPixels) {
  // Marks bytes the decoder must not touch.
  constexpr uint8_t E = 0xEE;
  struct Case {
    const char* Name;
    Bytes Packed;
    // RowBytes is the number of data bytes per row; PixelBytes is 1, 3 or 4, and 3- and 4-byte
    // pixels get their first three bytes reversed.
    size_t RowBytes, Rows, PixelBytes;
    Bytes Expected;  // both rows with their padding
    size_t Produced;
    bool SourceEnded;
  };
  // In the first case, row 2's literal 1 2 3 4 5 6 arrives as 3 2 1 6 5 4. With 4-byte pixels, 1 2
  // 3 4 becomes 3 2 1 4, so alpha keeps its place.
  const std::vector<Case> cases = {
      {"a run ends exactly at the row's end", {0xFB, 9, 0x05, 1, 2, 3, 4, 5, 6}, 6, 2, 3,
       {9, 9, 9, 9, 9, 9, E, E, 3, 2, 1, 6, 5, 4, E, E}, 12, false},
      {"a run goes one byte past the row's end", {0xFA, 5, 0x04, 1, 2, 3, 4, 6}, 6, 2, 3,
       {5, 5, 5, 5, 5, 5, E, E, 2, 1, 5, 6, 4, 3, E, E}, 12, false},
      // R G | B R G (run) | B, R G B (row 2) | -128 | a run of 4 cut to the 3 bytes left.
      {"packets start inside pixels and cross rows",
       {0x01, 10, 11, 0xFE, 12, 0x03, 13, 14, 15, 16, 0x80, 0xFD, 17}, 6, 2, 3,
       {12, 11, 10, 13, 12, 12, E, E, 16, 15, 14, 17, 17, 17, E, E}, 12, false},
      {"4-byte pixels keep alpha last", {0x05, 1, 2, 3, 4, 5, 6, 0xFC, 7, 0x04, 8, 9, 10, 11, 12},
       8, 2, 4, {3, 2, 1, 4, 7, 6, 5, 7, 7, 7, 7, 8, 11, 10, 9, 12}, 16, false},
      {"bytes as they come", {0xFC, 1, 0x00, 2, 0xFB, 3}, 6, 2, 1,
       {1, 1, 1, 1, 1, 2, E, E, 3, 3, 3, 3, 3, 3, E, E}, 12, false},
      // The second literal promises 4 bytes and has 2: the pixel they begin gets those two in
      // their places, the rest stays.
      {"a source that ends inside a pixel", {0x02, 1, 2, 3, 0x03, 4, 5}, 6, 2, 3,
       {3, 2, 1, E, 5, 4, E, E, E, E, E, E, E, E, E, E}, 5, true},
      {"a run without its byte", {0x02, 1, 2, 3, 0xFE}, 6, 2, 3,
       {3, 2, 1, E, E, E, E, E, E, E, E, E, E, E, E, E}, 3, true},
  };
  for (const Case& c : cases) {
    // Rows are 8 bytes apart for 6-byte rows of 1- or 3-byte pixels and packed tight for 4-byte
    // pixels; for example, RowBytes 6 gives stride 8 and a 16-byte target for two rows.
    const size_t stride = c.RowBytes + (c.PixelBytes == 4 ? 0 : 2);
    auto target = std::make_unique<uint8_t[]>(stride * c.Rows);
    std::fill_n(target.get(), stride * c.Rows, E);
    auto source = std::make_unique<uint8_t[]>(c.Packed.size());
    std::copy(c.Packed.begin(), c.Packed.end(), source.get());
    TPackbitsRLEDecoder d;
    const TDecodeResult r = d.DecodeRows({source.get(), c.Packed.size()}, target.get(), stride,
                                         c.RowBytes, c.Rows, c.PixelBytes);
    EXPECT_EQ(Bytes(target.get(), target.get() + stride * c.Rows), c.Expected) << c.Name;
    // Produced counts decoded bytes only, not padding: two 6-byte rows give 12.
    EXPECT_EQ(r.Produced, c.Produced) << c.Name;
    EXPECT_EQ(r.SourceEnded, c.SourceEnded) << c.Name;
  }
}

// Random streams into rows of every shape: each byte lands where the plain decode's byte of the
// same place in the stream belongs, its pixel turned; nothing else is written (the asan preset
// checks the exact-size buffers).
TEST(PackbitsRows, PutEveryByteOfThePlainDecodeInItsPlace) {
  // A fixed seed makes any failing trial repeat.
  std::mt19937 random(60);
  for (int trial = 0; trial < 600; ++trial) {
    // Pixel size cycles through 1, 3 and 4 with the trial number.
    const size_t pixelBytes = std::array<size_t, 3>{1, 3, 4}[trial % 3];
    // Rows hold 1 to 9 whole pixels, there are 1 to 5 rows, and 0 to 2 padding bytes sit between
    // rows.
    const size_t rowBytes = pixelBytes * (1 + random() % 9), rows = 1 + random() % 5;
    const size_t stride = rowBytes + random() % 3;
    Bytes packed;
    // Random PackBits: a header below 128 is followed by header+1 literal bytes, 128 by nothing,
    // and any other header by one run byte. Generation stops at twice the picture size, and
    // literal bytes stop at three times it.
    while (packed.size() < 2 * rows * rowBytes) {
      const uint8_t header = uint8_t(random());
      packed.push_back(header);
      if (header < 128)
        for (int i = 0; i <= header && packed.size() < 3 * rows * rowBytes; ++i)
          packed.push_back(uint8_t(random()));
      else if (header != 128)
        packed.push_back(uint8_t(random()));
    }
    // A random cut, from empty to whole, so streams often end inside a packet or a pixel.
    packed.resize(random() % (packed.size() + 1));

    TPackbitsRLEDecoder plain;
    // The plain decode into a contiguous target gives the reference bytes in stream order.
    const TOutcome flat = DecodeAll(plain, packed, rows * rowBytes);
    // The buffer ends right after the last row's data, so the exact-size target below has no room
    // past it.
    Bytes expected((rows - 1) * stride + rowBytes, 0xEE);
    for (size_t i = 0; i < flat.Result.Produced; ++i) {
      // Worked example with 3-byte pixels, 6-byte rows and stride 8: stream byte 6 is row 1,
      // column 0, k 0, place 2, so it lands at 8 + 2 = 10; byte 7 (k 1, place 1) lands at 9.
      const size_t column = i % rowBytes, k = column % pixelBytes;
      const size_t place = pixelBytes == 1 || k == 3 ? k : 2 - k;
      expected[i / rowBytes * stride + column - k + place] = flat.Out[i];
    }

    auto source = std::make_unique<uint8_t[]>(packed.size());
    std::copy(packed.begin(), packed.end(), source.get());
    auto target = std::make_unique<uint8_t[]>(expected.size());
    std::fill_n(target.get(), expected.size(), 0xEE);
    TPackbitsRLEDecoder d;
    const TDecodeResult r =
        d.DecodeRows({source.get(), packed.size()}, target.get(), stride, rowBytes, rows, pixelBytes);
    ASSERT_EQ(Bytes(target.get(), target.get() + expected.size()), expected)
        << "trial " << trial << ": " << pixelBytes << "-byte pixels, rows of " << rowBytes;
    // Placing bytes into rows must not change the counts the plain decode reports.
    EXPECT_EQ(r.Produced, flat.Result.Produced) << trial;
    EXPECT_EQ(r.Consumed, flat.Result.Consumed) << trial;
    EXPECT_EQ(r.SourceEnded, flat.Result.SourceEnded) << trial;
  }
}

// Encode packs count pixels into a buffer sized in advance and sets fill to the number of bytes
// written.
TEST(TargaEncoder, PacksLiteralStretchesAndRuns) {
  TTargaRLEDecoder codec(24);
  const Bytes A{1, 2, 3}, B{4, 5, 6};
  Bytes pixels;
  for (const Bytes* p : {&A, &B, &B, &B}) pixels.insert(pixels.end(), p->begin(), p->end());
  Bytes packed(codec.EncodedSizeLimit(4));
  // The preset 99 shows that Encode sets fill rather than adding to it.
  size_t fill = 99;
  codec.Encode(pixels, packed, 4, fill);
  EXPECT_EQ(fill, 8u);
  packed.resize(fill);
  // A pixel that differs from the next becomes a literal of one (0x00), and the three equal B
  // pixels become a run of three (0x82).
  EXPECT_EQ(packed, (Bytes{0x00, 1, 2, 3, 0x82, 4, 5, 6}));

  // 200 equal pixels: a run of 128 and one of 72.
  TTargaRLEDecoder gray(8);
  Bytes same(200, 7), out(gray.EncodedSizeLimit(200));
  gray.Encode(same, out, 200, fill);
  out.resize(fill);
  // Run headers are 0x80 plus count minus one, so 128 pixels give 0xFF and the remaining 72 give
  // 0xC7.
  EXPECT_EQ(out, (Bytes{0xFF, 7, 0xC7, 7}));

  // A lone last pixel is a literal of one.
  Bytes two{1, 2}, small(gray.EncodedSizeLimit(2));
  gray.Encode(two, small, 2, fill);
  small.resize(fill);
  EXPECT_EQ(small, (Bytes{0x00, 1, 0x00, 2}));

  // An output buffer one byte under EncodedSizeLimit is refused with length_error.
  Bytes tooSmall(gray.EncodedSizeLimit(200) - 1);
  EXPECT_THROW(gray.Encode(same, tooSmall, 200, fill), std::length_error);
  EXPECT_THROW(gray.Encode(same, out, 201, fill), std::length_error);

  // The other decoders write nothing.
  TPackbitsRLEDecoder packbits;
  // A nonzero preset shows the non-Targa Encode sets fill back to zero.
  fill = 5;
  packbits.Encode(same, out, 200, fill);
  EXPECT_EQ(fill, 0u);
}

TEST(TargaEncoder, DecodingGivesEveryRowBack) {
  std::mt19937 random(20240611);
  // The same checks run at every depth; PixelBytes() gives the bytes per pixel at that depth.
  for (int depth : {8, 15, 16, 24, 32}) {
    TTargaRLEDecoder codec(depth);
    const size_t b = codec.PixelBytes();
    for (int trial = 0; trial < 40; ++trial) {
      // Up to 700 pixels, so runs and literals longer than one 128-pixel packet appear.
      const size_t count = 1 + random() % 700;
      // Few distinct pixels, so that runs of every length appear among the literals.
      Bytes pixels(count * b);
      const unsigned kinds = 1 + random() % 4;
      for (size_t i = 0; i < count;) {
        // Stretches of 1 to 3 or of 1 to 300 equal pixels mix short literals with long runs.
        const size_t len = 1 + random() % (random() % 2 ? 3 : 300);
        const uint8_t v = uint8_t(random() % kinds);
        for (size_t k = 0; k < len && i < count; ++k, ++i)
          for (size_t j = 0; j < b; ++j) pixels[i * b + j] = uint8_t(v * 37 + j);
      }
      Bytes packed(codec.EncodedSizeLimit(count));
      size_t fill = 0;
      codec.Encode(pixels, packed, count, fill);
      packed.resize(fill);
      TOutcome o = DecodeAll(codec, packed, count * b);
      ASSERT_EQ(o.Out, pixels) << depth << " bits, trial " << trial;
      // The decoder must consume exactly the bytes the encoder wrote.
      ASSERT_EQ(o.Result.Consumed, fill);
    }
  }
}

// ---- CCITT ---------------------------------------------------------------------------------

TEST(CcittDecoder, WritesRunsIntoRowsThatEachStartWhite) {
  // Expected holds rows of 1-bit pixels, white 0 and black 1, most significant bit first, with
  // each row padded to whole bytes; for example, white 4 and black 6 in a row of 10 gives 0000
  // 1111 11 padded, that is 0x0F 0xC0.
  struct Case {
    const char* Name;
    bool Fax3;
    uint32_t Width;
    std::string Bits;
    size_t Rows;
    Bytes Expected;
  };
  const std::vector<Case> cases = {
      {"white 4, black 6 in a row of 10", true, 10, "1011 0010", 1, {0x0F, 0xC0}},
      {"the second row starts white", true, 10, "1011 0010 1011 0010", 2,
       {0x0F, 0xC0, 0x0F, 0xC0}},
      {"end of line before each row starts no extra row", true, 10,
       "000000000001 1011 0010 000000000001 1011 0010", 2, {0x0F, 0xC0, 0x0F, 0xC0}},
      {"fill bits before an end of line", true, 10,
       "0000 000000000001 1011 0010 00000000 000000000001 1011 0010", 2,
       {0x0F, 0xC0, 0x0F, 0xC0}},
      {"end of line inside a row moves to the next row", true, 10,
       "0111 000000000001 1011 0010", 2, {0x00, 0x00, 0x0F, 0xC0}},
      {"a black run longer than the row is cut", true, 10,
       "1011 0000001000 1000 11", 2, {0x0F, 0xC0, 0x18, 0x00}},
      {"white 0 starts a row with black", true, 8, "00110101 11 0111 0011", 1, {0xCF}},
      {"make-up plus terminating run", true, 80, "11011 0111 0011", 1,
       {0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0}},
      {"group 3 rows are not byte-aligned", true, 5, "000111 011 000111 011", 2, {0x78, 0x78}},
      {"modified Huffman rows start on a byte", false, 5, "000111 011 0000000 000111 011", 2,
       {0x78, 0x78}},
      {"modified Huffman drops the rest of a row's byte", false, 4, "1011 1111 0111 1100", 2,
       {0x00, 0x30}},
      {"bits running out leave the rest white", true, 10, "1011", 2, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TDecoder> d;
    // The first two arguments are the options value and whether source bits come lowest first, as
    // the swapped-bits test shows; Width is the row length in pixels.
    if (c.Fax3)
      d = std::make_unique<TCCITTFax3Decoder>(0, false, c.Width);
    else
      d = std::make_unique<TCCITTMHDecoder>(0, false, c.Width);
    // The target holds exactly the expected rows, so a decoder writing past them steps outside the
    // buffer.
    TOutcome o = DecodeAll(*d, BitString(c.Bits), c.Expected.size());
    EXPECT_EQ(o.Out, c.Expected) << c.Name;
    // The CCITT decoders leave the caller's source pointer where it was.
    EXPECT_EQ(o.SourceMoved, 0u);
  }
}

TEST(CcittDecoder, Run2560IsAMakeUpCodeOfBothColours) {
  // Width 3000: white 2560 + 40, black 384 + 16.
  TCCITTFax3Decoder d(0, false, 3000);
  // A width of 3000 gives 375-byte rows: 2600 white pixels fill 325 bytes, then 400 black pixels
  // fill the last 50.
  TOutcome o = DecodeAll(d, BitString("000000011111 00101001 000000110100 0000010111"), 375);
  Bytes expected(375, 0);
  std::fill(expected.begin() + 325, expected.end(), 0xFF);
  EXPECT_EQ(o.Out, expected);
  EXPECT_FALSE(o.Result.SourceEnded);
  // Black 2560 + 0 after white 0.
  o = DecodeAll(d, BitString("00110101 000000011111 0000110111 0111"), 375);
  expected.assign(375, 0);
  // A black run of 2560 pixels fills the first 320 bytes.
  std::fill(expected.begin(), expected.begin() + 320, 0xFF);
  EXPECT_EQ(o.Out, expected);
}

TEST(CcittDecoder, SwappedBitsAreReversedInACopy) {
  const Bytes msbFirst = BitString("1011 0010 1011 0010");
  Bytes lsbFirst;
  for (uint8_t b : msbFirst) {
    uint8_t r = 0;
    // Bit i moves to 7 - i, so 0xB2 (1011 0010) becomes 0x4D (0100 1101).
    for (int i = 0; i < 8; ++i) r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
    lsbFirst.push_back(r);
  }
  TCCITTFax3Decoder d(5, true, 10);
  // Options() returns the value given to the constructor.
  EXPECT_EQ(d.Options(), 5u);
  const uint8_t* s = lsbFirst.data();
  size_t packed = lsbFirst.size();
  Bytes target(4);
  uint8_t* t = target.data();
  size_t unpacked = target.size();
  d.Decode(s, packed, t, unpacked);
  EXPECT_EQ(target, (Bytes{0x0F, 0xC0, 0x0F, 0xC0}));
  EXPECT_EQ(lsbFirst[0], 0x4D);  // the caller's bytes stay as they were
}

// Every prefix of a two-row stream against targets of 0 to 5 bytes: the counts must stay within
// what was given.
TEST(CcittDecoder, StaysInsideShortSourcesAndTargets) {
  const Bytes packed = BitString(
      "000000000001 1011 0010 000000000001 00110101 000000011111 0000110111 000000000001 "
      "0111 0011");
  for (size_t cut = 0; cut <= packed.size(); ++cut)
    for (size_t target : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(5)}) {
      TCCITTFax3Decoder d(0, false, 10);
      TOutcome o = DecodeAll(d, Bytes(packed.begin(), packed.begin() + std::ptrdiff_t(cut)), target);
      EXPECT_LE(o.Result.Produced, target);
      EXPECT_LE(o.Result.Consumed, cut);
    }
  // A width of 0 makes no rows, so nothing is produced from a full stream.
  TCCITTFax3Decoder none(0, false, 0);
  EXPECT_EQ(DecodeAll(none, packed, 4).Result.Produced, 0u);
}

// ---- deflate -------------------------------------------------------------------------------

TEST(Lz77Decoder, InflatesAndKeepsTheResultOfDamagedData) {
  Bytes plain(5000);
  // i * 7 / 13 climbs slowly and wraps at 256, giving long stretches of repeats that deflate packs
  // well.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 / 13);
  // compressBound gives the largest size compress can need; compress then lowers packedSize to
  // what it wrote.
  uLongf packedSize = compressBound(uLong(plain.size()));
  Bytes packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, plain.data(), uLong(plain.size())), Z_OK);
  packed.resize(packedSize);

  TLZ77Decoder d;
  // DecodeInit sets up the inflate stream and DecodeEnd releases it; each scenario below brackets
  // its decode with the pair.
  d.DecodeInit();
  TOutcome o = DecodeAll(d, packed, plain.size());
  EXPECT_EQ(o.Out, plain);
  // Result holds the last inflate return code; Z_STREAM_END means the whole stream was read.
  EXPECT_EQ(d.Result(), Z_STREAM_END);
  EXPECT_EQ(o.SourceMoved, packed.size());
  EXPECT_EQ(o.SourceLeft, 0u);
  // The target was filled exactly, with no room left over.
  EXPECT_EQ(d.AvailableOut(), 0u);
  d.DecodeEnd();

  // In two calls through a small target.
  d.DecodeInit();
  // A 100-byte target stops inflate with Z_OK and packed input still unread.
  o = DecodeAll(d, packed, 100);
  EXPECT_EQ(d.Result(), Z_OK);
  EXPECT_EQ(o.Out, Bytes(plain.begin(), plain.begin() + 100));
  EXPECT_GT(d.AvailableIn(), 0u);
  d.DecodeEnd();

  // A source that ends early.
  d.DecodeInit();
  // Only the first 20 bytes: SourceEnded is set, and Result is not a negative zlib code.
  o = DecodeAll(d, Bytes(packed.begin(), packed.begin() + 20), plain.size());
  EXPECT_TRUE(o.Result.SourceEnded);
  EXPECT_GE(d.Result(), 0);
  d.DecodeEnd();

  // A damaged zlib header leaves a negative result for the caller.
  Bytes damaged = packed;
  // Flipping bits in the first header byte makes zlib reject the stream before any output.
  damaged[0] ^= 0x0F;
  d.DecodeInit();
  DecodeAll(d, damaged, plain.size());
  EXPECT_LT(d.Result(), 0);
  d.DecodeEnd();

  // An empty packed buffer (lz77_fuzz's input 03 40 bd), which may have no address: nothing
  // is read or written, and inflate asks for more.
  TLZ77Decoder partial(Z_PARTIAL_FLUSH);
  partial.DecodeInit();
  const Bytes none;
  Bytes target(3393, 0xEE);
  // data() of an empty vector may be null, and Decode is given that pointer with length zero.
  const uint8_t* s = none.data();
  size_t sLength = 0;
  uint8_t* t = target.data();
  size_t tLength = target.size();
  const TDecodeResult empty = partial.Decode(s, sLength, t, tLength);
  EXPECT_EQ(empty.Produced, 0u);
  EXPECT_EQ(empty.Consumed, 0u);
  EXPECT_TRUE(empty.SourceEnded);
  // Z_BUF_ERROR is zlib's code for a call that could make no progress, here for lack of input.
  EXPECT_EQ(partial.Result(), Z_BUF_ERROR);
  EXPECT_EQ(target, Bytes(3393, 0xEE));
  partial.DecodeEnd();

  // Without DecodeInit there is no stream to run.
  TLZ77Decoder idle;
  // Decode on a decoder that never had DecodeInit leaves a negative result and produces no output.
  DecodeAll(idle, packed, 10);
  EXPECT_LT(idle.Result(), 0);
}
