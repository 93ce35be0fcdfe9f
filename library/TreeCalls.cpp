// The program-tree exports: MakeRoot, AddLeaf and the item calls, on the library's program
// builder and the shared program-stream writers.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "library/Library.h"
#include "library/panelcast.h"
#include "model/stream/CountRecords.h"
#include "model/stream/DateTimeRecord.h"
#include "model/stream/GlyphTable.h"
#include "model/stream/MovieRecord.h"
#include "model/stream/RecordKinds.h"
#include "model/stream/WindowRecords.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/DateTime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontDescription.h"

namespace panelcast {

namespace {

using model::TProgramStream;

// Bounds the exported calls check before touching the builder; a value outside them makes the call
// return 0 and write nothing.
constexpr int32_t kMaxPictureSide = 65535;
constexpr int32_t kMaxCoordinate = 65535;  // records keep u16 coordinates
constexpr int32_t kEffects = 21;           // the card's display effects, numbered from 1
constexpr int32_t kSpeeds = 8;             // and their speeds
constexpr int32_t kFontSets = 2;           // the card's own fonts: 0 16-dot, 1 24-dot
constexpr int32_t kCountFormats = 6;       // days, hours, h:m:s, h:m, m:s, seconds

// Inclusive at both ends: with low 1 and high 21, both 1 and 21 pass and 22 fails.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The rectangle as a record keeps it; nothing for one whose coordinates do not fit 16 bits or
// whose right or bottom lie left of or above its left or top.
std::optional<model::TRecordRect> RectOf(const TLEDRect* rect) {
  if (!rect) return std::nullopt;
  // Right and bottom are checked against left and top, so an empty rectangle (Left equal to Right)
  // passes, while Left 10 with Right 9 is refused.
  if (!InRange(rect->Left, 0, kMaxCoordinate) || !InRange(rect->Top, 0, kMaxCoordinate) ||
      !InRange(rect->Right, rect->Left, kMaxCoordinate) ||
      !InRange(rect->Bottom, rect->Top, kMaxCoordinate))
    return std::nullopt;
  // The checks above keep every coordinate within 0..65535, so each fits the record's u16 fields.
  return model::TRecordRect{rect->Left, rect->Top, rect->Right, rect->Bottom};
}

// Effect, speed and transparency as a card takes them.
bool IsShowing(int32_t effect, int32_t speed, int32_t transparent) {
  // `transparent` must be exactly 0 or 1, although callers later pass it on only as transparent !=
  // 0.
  return InRange(effect, 1, kEffects) && InRange(speed, 1, kSpeeds) && InRange(transparent, 0, 1);
}

// A font the card's glyph tables and pictures can be drawn in.
bool IsFont(const char* name, int32_t size) { return name && size >= 1; }

platform::TFontDescription FontOf(const char* name, int32_t size, uint32_t colour) {
  // Shared by text pictures and by the date-time and count records; the name is used as given.
  platform::TFontDescription font;
  font.Name = name;
  font.SetSize(size);
  font.Color = colour;
  return font;
}

// The width x height picture at the top-left of `image`; what lies beyond the image is black.
std::optional<platform::TBitmap> PictureOf(const TLEDImage& image, int32_t width, int32_t height) {
  // Negative sizes are refused. A zero width or height is accepted, Bits is then never read, and
  // nothing is copied into the picture.
  if (image.Width < 0 || image.Height < 0) return std::nullopt;
  // Three bytes per pixel, computed in 64 bits so a very large width cannot overflow before it is
  // compared with Stride.
  const int64_t rowBytes = int64_t(image.Width) * 3;
  // Stride must cover a full row: an image 10 pixels wide needs a Stride of at least 30.
  if (image.Width > 0 && image.Height > 0 && (!image.Bits || image.Stride < rowBytes))
    return std::nullopt;
  platform::TBitmap picture(width, height, platform::pf24bit);
  // Only the overlap is copied: an 8x4 image in a 16x16 picture copies 4 rows of 24 bytes.
  const int rows = std::min(height, image.Height);
  const size_t copy = size_t(std::min(width, image.Width)) * 3;
  const auto* bits = static_cast<const uint8_t*>(image.Bits);
  // Rows are stepped by Stride, so any padding at row ends is skipped; copy > 0 ends the loop at
  // once when either width is 0.
  for (int y = 0; y < rows && copy > 0; ++y)
    std::memcpy(picture.ScanLine(y), bits + size_t(y) * size_t(image.Stride), copy);
  return picture;
}

// The moment of a SYSTEMTIME; nothing for a record that is no valid date and time.
std::optional<platform::TDateTime> MomentOf(const TLEDSystemTime* time) {
  if (!time) return std::nullopt;
  // Every SYSTEMTIME field is carried over in its own order, day of week included.
  const platform::TSystemTime t{time->wYear,   time->wMonth,  time->wDayOfWeek, time->wDay,
                                time->wHour,   time->wMinute, time->wSecond,
                                time->wMilliseconds};
  return platform::SystemTimeToDateTime(t);
}

// Runs one builder call under the builder's lock; 0 outside the library's life and for
// anything that escapes.
template <typename F>
int32_t WithBuilder(F call) {
  TLibraryState* state = Library();
  if (!state) return 0;
  try {
    std::lock_guard lock(state->BuilderLock);
    // The builder's bool becomes the export's 1 or 0, and the lock is released on either path.
    return call(state->Builder) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

}  // namespace panelcast

using panelcast::TProgramBuilder;
using model::TProgramStream;

extern "C" {

// Returns 1 when a new program was started; returns 0 for a bad kind or mode, or when the library
// is not running.
PANELCAST_API int32_t MakeRoot(int32_t kind, int32_t colourMode) {
  return panelcast::WithBuilder(
      [&](TProgramBuilder& builder) { return builder.MakeRoot(kind, colourMode); });
}

PANELCAST_API int32_t AddLeaf(uint32_t displayTime) {
  return panelcast::WithBuilder(
      [&](TProgramBuilder& builder) { return builder.AddLeaf(displayTime); });
}

PANELCAST_API int32_t AddWindow(const TLEDImage* image, int32_t width, int32_t height,
                                const TLEDRect* rect, int32_t effect, int32_t speed,
                                int32_t transparent) {
  // Arguments are checked before the builder lock is taken, so a bad call neither waits on the
  // program nor changes it.
  const auto r = panelcast::RectOf(rect);
  if (!image || !r || !panelcast::IsShowing(effect, speed, transparent)) return 0;
  // These limits apply to the requested picture; PictureOf crops or pads the image to that size.
  if (width <= 0 || width > panelcast::kMaxPictureSide) return 0;
  if (height <= 0 || height > panelcast::kMaxPictureSide) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      // The picture is built inside the writer, under the builder lock; a malformed image returns
      // false, and AddItem treats that as nothing written.
      const auto picture = panelcast::PictureOf(*image, width, height);
      if (!picture) return false;
      // Effect and speed were range-checked, so the u16 casts keep their values.
      model::WritePictureWindow(*r, *picture, uint16_t(effect), uint16_t(speed), transparent != 0,
                                stream);
      return true;
    });
  });
}

PANELCAST_API int32_t AddText(const char* text, const TLEDRect* rect, int32_t effect,
                              int32_t speed, int32_t transparent, const char* fontName,
                              int32_t fontSize, uint32_t colour) {
  const auto r = panelcast::RectOf(rect);
  if (!text || !r || !panelcast::IsShowing(effect, speed, transparent)) return 0;
  if (!panelcast::IsFont(fontName, fontSize)) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      platform::TBitmap picture;
      // The text is rendered into a picture with the named font and stored as a picture window, as
      // in AddWindow; a rendering wider or taller than 65535 is refused.
      model::FontGlyphPainter(panelcast::FontOf(fontName, fontSize, colour))(text, picture);
      if (picture.Width() > panelcast::kMaxPictureSide ||
          picture.Height() > panelcast::kMaxPictureSide)
        return false;
      model::WritePictureWindow(*r, picture, uint16_t(effect), uint16_t(speed), transparent != 0,
                                stream);
      return true;
    });
  });
}

PANELCAST_API int32_t AddString(const char* text, const TLEDRect* rect, int32_t effect,
                                int32_t speed, int32_t transparent, int32_t fontSet,
                                uint32_t colour) {
  const auto r = panelcast::RectOf(rect);
  if (!text || !r || !panelcast::IsShowing(effect, speed, transparent)) return 0;
  if (!panelcast::InRange(fontSet, 0, panelcast::kFontSets - 1)) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      // Unlike AddText, nothing is rendered here: the text goes to the record for the card's own
      // font set.
      model::WriteStringWindow(*r, text, uint32_t(fontSet), colour, uint16_t(effect),
                               uint16_t(speed), transparent != 0, stream);
      return true;
    });
  });
}

PANELCAST_API int32_t AddDateTime(const TLEDRect* rect, int32_t transparent, const char* fontName,
                                  int32_t fontSize, uint32_t colour, int32_t format) {
  const auto r = panelcast::RectOf(rect);
  // Date-time items take no effect or speed; `format` is not range-checked here and goes to the
  // writer as it is.
  if (!r || !panelcast::InRange(transparent, 0, 1) || !panelcast::IsFont(fontName, fontSize))
    return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      return model::WriteDateTimeRecord(*r, 0, panelcast::FontOf(fontName, fontSize, colour),
                                        transparent != 0, format, stream);
    });
  });
}

PANELCAST_API int32_t AddCountUp(const TLEDRect* rect, int32_t transparent, const char* fontName,
                                 int32_t fontSize, uint32_t colour, int32_t countFormat,
                                 const TLEDSystemTime* start) {
  const auto r = panelcast::RectOf(rect);
  // The start is converted before the lock is taken; an invalid SYSTEMTIME makes the call return
  // 0.
  const auto moment = panelcast::MomentOf(start);
  if (!r || !moment || !panelcast::InRange(transparent, 0, 1)) return 0;
  if (!panelcast::IsFont(fontName, fontSize)) return 0;
  // Formats 0..5, in the order listed beside kCountFormats.
  if (!panelcast::InRange(countFormat, 0, panelcast::kCountFormats - 1)) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      return model::WriteCountUpRecord(*r, panelcast::FontOf(fontName, fontSize, colour),
                                       transparent != 0, *moment, stream, uint16_t(countFormat));
    });
  });
}

PANELCAST_API int32_t AddCountDown(const TLEDRect* rect, int32_t transparent,
                                   const char* fontName, int32_t fontSize, uint32_t colour,
                                   int32_t countFormat, const TLEDSystemTime* target) {
  // Count-downs are always right-aligned on the card.
  constexpr uint16_t kRightJustify = 1;
  const auto r = panelcast::RectOf(rect);
  // Checked the same way as in AddCountUp; only the writer, its argument order and the fixed
  // justification differ.
  const auto moment = panelcast::MomentOf(target);
  if (!r || !moment || !panelcast::InRange(transparent, 0, 1)) return 0;
  if (!panelcast::IsFont(fontName, fontSize)) return 0;
  if (!panelcast::InRange(countFormat, 0, panelcast::kCountFormats - 1)) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    return builder.AddItem([&](TProgramStream& stream) {
      return model::WriteCountDownRecord(*r, panelcast::FontOf(fontName, fontSize, colour),
                                         transparent != 0, kRightJustify, *moment, stream,
                                         uint16_t(countFormat));
    });
  });
}

PANELCAST_API int32_t AddMovie(const char* fileName, const TLEDRect* rect, int32_t stretch) {
  const auto r = panelcast::RectOf(rect);
  if (!fileName || !r) return 0;
  return panelcast::WithBuilder([&](TProgramBuilder& builder) {
    // Movies are sent only to full-colour cards.
    if (builder.ColorMode() != 3 && builder.ColorMode() != 4) return false;
    return builder.AddItem([&](TProgramStream& stream) {
      // A movie that yields no frame would leave the card nothing to show: refused.
      const size_t start = stream.Size();
      // Only the low byte of `stretch` counts, so 0x100 means no stretch. The frame count is read
      // only after a successful write, and a count of 0 makes AddItem truncate the record away.
      return model::WriteMovieRecord(*r, fileName, stream, (stretch & 0xFF) != 0) &&
             platform::LoadU16(stream.Memory() + start + model::MovieFrameCountOffset) != 0;
    });
  });
}

}  // extern "C"
