/*
 * Implements the page's text-showing time objects (a date-time clock, the count-up and count-down
 * counters and the campaign-time clock) and the free helpers that turn moments into their display
 * texts. Moments become whole milliseconds through platform time stamps, are shifted and clamped
 * to the showable range, and are then formatted as GBK text. Each Paint stores the text it drew in
 * display_, and PictureDue reports true when a freshly computed text differs from it. Each class
 * builds its property table and class info once, in function-local statics. The date-time object
 * and the counters append stream records through SetRecordSelf; the campaign time writes none.
 */
#include "TimeComps.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "model/stream/CountRecords.h"
#include "model/stream/DateTimeRecord.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassBuilder.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"

namespace model {

namespace {

using platform::TDateTime;

// Fixed starting size of the counters and the campaign time, set in their constructors; only the
// date-time object is instead fitted to its text.
constexpr int CounterWidth = 64;
constexpr int CounterHeight = 16;

// Moments as whole milliseconds since 0001-01-01 00:00:00 (day 1), so sums and differences are
// exact: two days are always 172800000 ms, never a day and 0.99999 of one.
constexpr int64_t kMsPerDay = platform::MSecsPerDay;
constexpr int64_t kFirstShownMs = kMsPerDay;  // 0001-01-01 00:00:00
// The upper limit stops 1000 ms short of the next day, so a clamp lands on 23:59:59.000 of the
// last day rather than on 23:59:59.999.
constexpr int64_t kLastShownMs =
    int64_t(platform::MaxDayNumber) * kMsPerDay + (kMsPerDay - 1000);  // 9999-12-31 23:59:59

// Day number times kMsPerDay plus the milliseconds into the day, e.g. day 2 at 00:00:01 gives
// 172800000 + 1000 = 172801000. It is empty when DateTimeToTimeStamp rejects the moment, and
// callers then treat the moment as missing.
std::optional<int64_t> MomentMs(TDateTime moment) {
  const auto stamp = platform::DateTimeToTimeStamp(moment);
  if (!stamp) return std::nullopt;
  return int64_t(stamp->Date) * kMsPerDay + stamp->Time;
}

// The moment of a millisecond count, kept within the moments a clock may show.
TDateTime ShownMomentOfMs(int64_t ms) {
  // Clamping first keeps the day part within 1..MaxDayNumber before the returned optional is
  // dereferenced without a check.
  ms = std::clamp(ms, kFirstShownMs, kLastShownMs);
  // After the clamp ms is positive, so % and / split it plainly: 172801000 becomes time 1000 and
  // day 2.
  return *platform::TimeStampToDateTime({int32_t(ms % kMsPerDay), int32_t(ms / kMsPerDay)});
}

// Far beyond any distance between valid moments (about 3.2e14 ms), and far from overflow.
constexpr int64_t kShiftLimit = int64_t(1) << 50;

// Capping the delta at ±2^50 keeps the sum inside int64 for any ms in the valid range.
// ShownMomentOfMs then clamps the result.
int64_t Shifted(int64_t ms, int64_t deltaMs) {
  return ms + std::clamp(deltaMs, -kShiftLimit, kShiftLimit);
}

// "%0.2d": two digits at least.
std::string TwoDigits(int64_t v) {
  char text[24];
  // Pads to two digits but never truncates: 5 gives "05" and 123 gives "123".
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(v));
  return text;
}

// 24 bytes hold any int64 in decimal, sign and terminator included.
std::string Decimal(int64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  return text;
}

// The words of the date texts, as GBK.
struct TDateWords {
  std::string Year, Month, Day, Week;
  std::array<std::string, 7> Weekdays;  // Sunday first
};

// Converts the UTF-8 literals to GBK on the first call only; every later date text reuses the
// cached strings.
const TDateWords& DateWords() {
  static const TDateWords words = [] {
    TDateWords w;
    w.Year = platform::Utf8ToGbk("年");
    w.Month = platform::Utf8ToGbk("月");
    w.Day = platform::Utf8ToGbk("日");
    w.Week = platform::Utf8ToGbk("星期");
    const char* days[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 7; ++i) w.Weekdays[size_t(i)] = platform::Utf8ToGbk(days[i]);
    return w;
  }();
  return words;
}

// One enumeration value for a property table; AddValueRows joins the two fields as "Name|Caption".
struct TValueRow {
  const char* Name;
  const char* Caption;  // UTF-8
};

// Same order as TDateTimeFormat and the names in TypeDateTimeFormat. The array is sized by
// DateTimeFormatCount, so adding a format means changing all of these together.
constexpr TValueRow kDateTimeFormats[DateTimeFormatCount] = {
    {"df_YMD", "年月日"}, {"df_HN", "时分"}, {"df_HNS", "时分秒"}, {"df_Y", "年"},
    {"df_M", "月"},       {"df_D", "日"},    {"df_H", "时"},       {"df_N", "分"},
    {"df_S", "秒"},       {"df_W", "星期"}};

// Same order as TCountFormat and TypeCountFormat, sized by CountFormatCount.
constexpr TValueRow kCountFormats[CountFormatCount] = {
    {"cf_days", "天数"}, {"cf_hours", "小时数"}, {"cf_HMS", "时分秒"},
    {"cf_HM", "时分"},   {"cf_MS", "分秒"},      {"cf_S", "秒"}};

// N is deduced from the array reference, so every entry of the given table is added.
template <size_t N>
void AddValueRows(TTableRows& rows, const TValueRow (&values)[N]) {
  for (const TValueRow& v : values) AddRow(rows, std::string(v.Name) + "|" + v.Caption);
}

// "TFont| 请选择字体 ", the font's four sub-rows and the four style rows.
void AddFontPromptRows(TTableRows& r, const char* fontProperty) {
  AddRow(r, kRowFontPrompt);
  AddFontRows(r, fontProperty);
  AddFontStyleRows(r);
}

void AddHorizontalAlignmentRows(TTableRows& r) {
  AddRow(r, "taCenter|居中");
  AddRow(r, "taLeftJustify|左对齐");
  AddRow(r, "taRightJustify|右对齐");
}

// Built once. The row order is the table's order: bounds, the property rows with their option
// rows, and then the value and boolean rows at the end.
const TTableRows& DateTimeRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddRow(r, "DateFormat|时间格式|$000000F0");
    AddRow(r, "Distance|时差(分钟)");
    AddRow(r, kRowTransparent);
    AddRow(r, "CanvasFont|字体|$000000F0");
    AddFontPromptRows(r, "CanvasFont");
    AddRow(r, "Alignment|文本对齐方式");
    AddHorizontalAlignmentRows(r);
    AddRow(r, "Caption|标题");
    AddValueRows(r, kDateTimeFormats);
    AddBooleanRows(r);
    return r;
  }();
  return rows;
}

// The rows of a counter: `momentRow` is its Start or Terminal row; the count-down adds the
// alignment and layout rows.
TTableRows CounterRows(const char* momentRow, bool alignmentRows) {
  TTableRows r;
  AddBoundsRows(r);
  AddRow(r, "DateFormat|时间格式|$000000F0");
  AddRow(r, kRowTransparent);
  AddRow(r, momentRow);
  AddRow(r, "CanvasFont|字体|$000000F0");
  AddFontPromptRows(r, "CanvasFont");
  // Only the count-down passes true, so the count-up's table has no alignment or layout rows even
  // though it publishes Alignment.
  if (alignmentRows) {
    AddHorizontalAlignmentRows(r);
    AddRow(r, "LayOut|垂直对齐方式");
    AddRow(r, "tlCenter|垂直居中");
    AddRow(r, "tlBottom|底对齐");
    AddRow(r, "tlTop|顶对齐");
  }
  AddRow(r, "Caption|标题");
  AddValueRows(r, kCountFormats);
  AddBooleanRows(r);
  return r;
}

const TTableRows& CountUpRows() {
  static const TTableRows rows = CounterRows("Start|开始时间|$000000F0", false);
  return rows;
}

const TTableRows& CountDownRows() {
  static const TTableRows rows = CounterRows("Terminal|终止日期|$000000F0", true);
  return rows;
}

// Differs from the date-time rows: it has three moment rows, the prompt placed before a row named
// "Font", and Distance near the end.
const TTableRows& CampaignRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddRow(r, "StartTime|开始时间");
    AddRow(r, "EndTime|结束时间");
    AddRow(r, "CampaignTime|作战时间");
    AddRow(r, "DateFormat|时间格式");
    AddRow(r, kRowFontPrompt);
    AddRow(r, "Font|字体");
    AddFontRows(r, "Font");
    AddFontStyleRows(r);
    AddRow(r, kRowTransparent);
    AddRow(r, "Alignment|文本对齐方式");
    AddHorizontalAlignmentRows(r);
    AddRow(r, "Caption|标题");
    AddRow(r, "Distance|时差(分钟)");
    AddValueRows(r, kDateTimeFormats);
    AddBooleanRows(r);
    return r;
  }();
  return rows;
}

// Only a windowed owner becomes the parent; any other owner, or null (dynamic_cast of null gives
// null), leaves the control unparented.
void ParentToOwner(platform::TControl& control, platform::TComponent* owner) {
  if (auto* parent = dynamic_cast<platform::TWinControl*>(owner)) control.SetParent(parent);
}

// The object's size becomes that of `text` in `font`.
void FitTo(platform::TControl& control, const platform::TFontDescription& font,
           std::string_view text) {
  // Only width and height change; Left and Top are kept.
  const platform::TSize extent = platform::TextExtent(font, text);
  control.SetBounds(control.Left(), control.Top(), extent.cx, extent.cy);
}

// Paint of the text objects here: black unless transparent, then `text` at y 0, placed in the
// width by `alignment`.
void PaintText(platform::TCanvas& canvas, const platform::TFontDescription& font, bool transparent,
               int width, int height, std::string_view text, TAlignment alignment) {
  canvas.Font = font;
  PrepareGround(canvas, transparent, width, height);
  int x = 0;
  // Puts the text's right edge at the width; a text wider than the control gets a negative x.
  if (alignment == taRightJustify) x = width - canvas.TextWidth(text);
  // Integer centring: width 64 and text width 50 give x 7. Any other alignment keeps x at 0.
  if (alignment == taCenter) x = (width - canvas.TextWidth(text)) / 2;
  canvas.TextOut(x, 0, text);
}

// Stores `text` in `target` as "YYYY-MM-DD HH:NN:SS" when it parses.
void StoreMoment(std::string& target, std::string_view text) {
  // Unparsable text leaves target untouched; parsable text is stored re-formatted, so target
  // always keeps the normalized form it was given.
  if (const auto moment = ParseMoment(text)) target = platform::FormatDateTime(*moment);
}

// What both counters publish besides Start or Terminal, in the order of their tables.
template <class T>
platform::TClassInfo CounterClassInfo(const char* className, const char* momentName,
                                      const std::string& (T::*moment)() const,
                                      void (T::*setMoment)(std::string_view)) {
  // Shared by both counters so that their property lists match, differing only in the moment
  // property's name and accessors. DateFormat here uses TypeCountFormat, not the date-time
  // enumeration.
  platform::TClassBuilder<T, platform::TGraphicControl> b(className);
  b.Property("DateFormat", TypeCountFormat(), &T::DateFormat, &T::SetDateFormat)
      .Property("Active", &T::Active, &T::SetActive)
      .Property("Transparent", &T::Transparent, &T::SetTransparent)
      .Property("Distance", &T::Distance, &T::SetDistance)
      .Property(momentName, moment, setMoment)
      .Property("Alignment", TypeAlignment(), &T::Alignment, &T::SetAlignment)
      .Property("CanvasFont", [](T& t) { return &t.CanvasFont(); }, &T::SetCanvasFont)
      .Property("Fixed", &T::Fixed, &T::SetFixed)
      .Property("FixTime", &T::FixTime, &T::SetFixTime)
      .Property("Text", &T::Text, &T::SetText)
      .Property("Clock", &T::Clock, &T::SetClock)
      .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
      .template StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf);
  return b.Build();
}

}  // namespace

// ---- Enumerations ---------------------------------------------------------------------------

const platform::TTypeInfo& TypeDateTimeFormat() {
  // Names listed in the order of TDateTimeFormat's values.
  static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
      "TDateTimeFormat",
      {"df_YMD", "df_HN", "df_HNS", "df_Y", "df_M", "df_D", "df_H", "df_N", "df_S", "df_W"});
  return t;
}

const platform::TTypeInfo& TypeCountFormat() {
  static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
      "TCountFormat", {"cf_days", "cf_hours", "cf_HMS", "cf_HM", "cf_MS", "cf_S"});
  return t;
}

// ---- Display texts --------------------------------------------------------------------------

TDateTime ShownMoment(TDateTime now, int64_t distanceMinutes) {
  // An invalid `now` is returned unshifted.
  const auto ms = MomentMs(now);
  if (!ms) return now;
  // Capping the minutes before multiplying by 60000 keeps the product from overflowing. For
  // example, 90 minutes adds 5400000 ms.
  return ShownMomentOfMs(Shifted(*ms, std::clamp(distanceMinutes, -kShiftLimit / 60000,
                                                 kShiftLimit / 60000) * 60000));
}

std::string DateTimeDisplayText(TDateTimeFormat format, TDateTime shown, TDateTime today) {
  // Handled before decoding `shown` and uses `today`, so neither Distance nor a campaign shift
  // changes the weekday.
  if (format == df_W) {
    const auto day = platform::DayOfWeek(today);
    if (!day) return {};
    return DateWords().Week + DateWords().Weekdays[size_t(*day)];
  }
  const auto p = platform::DecodeDateTime(shown);
  if (!p) return {};
  char year[8];
  // At least four digits, e.g. year 33 becomes "0033"; 8 bytes hold any year up to 9999.
  std::snprintf(year, sizeof year, "%04d", p->Year);
  switch (format) {
    case df_YMD:
      return year + DateWords().Year + TwoDigits(p->Month) + DateWords().Month +
             TwoDigits(p->Day) + DateWords().Day;
    case df_HN: return TwoDigits(p->Hour) + ":" + TwoDigits(p->Minute);
    case df_HNS:
      return TwoDigits(p->Hour) + ":" + TwoDigits(p->Minute) + ":" + TwoDigits(p->Second);
    case df_Y: return year;
    case df_M: return TwoDigits(p->Month);
    case df_D: return TwoDigits(p->Day);
    case df_H: return TwoDigits(p->Hour);
    case df_N: return TwoDigits(p->Minute);
    case df_S: return TwoDigits(p->Second);
    // Values outside the enumeration give an empty text.
    default: return {};
  }
}

int64_t TimeDifferenceMs(TDateTime from, TDateTime to) {
  const auto a = MomentMs(from), b = MomentMs(to);
  if (!a || !b) return 0;
  // A negative difference becomes 0, which is why a count-up before Start and a count-down after
  // Terminal both show 0.
  return std::max<int64_t>(*b - *a, 0);
}

std::string CountDisplayText(TCountFormat format, int64_t differenceMs) {
  const int64_t ms = std::max<int64_t>(differenceMs, 0);
  // Example: 90061000 ms gives part 3661000, so h 1, n 1 and s 1. cf_days shows "1", cf_hours "25"
  // and cf_HMS "01:01:01". h stays below 24 because part is below a day.
  const int64_t part = ms % kMsPerDay;  // the time of day of the difference
  const int64_t h = part / 3600000, n = part / 60000 % 60, s = part / 1000 % 60;
  switch (format) {
    case cf_days: return Decimal(ms / kMsPerDay);
    case cf_hours: return Decimal(ms / 3600000);
    case cf_HMS: return TwoDigits(h) + ":" + TwoDigits(n) + ":" + TwoDigits(s);
    case cf_HM: return TwoDigits(h) + ":" + TwoDigits(n);
    case cf_MS: return TwoDigits(n) + ":" + TwoDigits(s);
    case cf_S: return TwoDigits(s);
    default: return {};
  }
}

// The single parser used by the setters (through StoreMoment), the counters and the campaign time,
// so they all agree on what parses.
std::optional<TDateTime> ParseMoment(std::string_view text) {
  return platform::ParseDateTime(text);
}

// ---- TDateTimeComponent ---------------------------------------------------------------------

const platform::TClassInfo& TDateTimeComponent::StaticClassInfo() {
  using T = TDateTimeComponent;
  static const platform::TClassInfo info =
      platform::TClassBuilder<T, platform::TGraphicControl>("TDateTimeComponent")
          .Property("DateFormat", TypeDateTimeFormat(), &T::DateFormat, &T::SetDateFormat)
          .Property("Active", &T::Active, &T::SetActive)
          .Property("Transparent", &T::Transparent, &T::SetTransparent)
          .Property("Distance", &T::Distance, &T::SetDistance)
          .Property("CanvasFont", [](T& t) { return &t.CanvasFont(); }, &T::SetCanvasFont)
          .Property("Text", &T::Text, &T::SetText)
          .Property("Clock", &T::Clock, &T::SetClock)
          .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
          .StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf)
          .Build();
  return info;
}

// The font must be set before FitToText, which measures in it. At this point dateFormat_ is still
// df_HNS, so the first size is that of an "HH:NN:SS" text.
TDateTimeComponent::TDateTimeComponent(platform::TComponent* owner) : TGraphicControl(owner) {
  canvasFont_.SetDescription(DisplayFont());
  FitToText();  // the current time as "HH:NN:SS"
  FillPropertyTable(table_, DateTimeRows());
  ParentToOwner(*this, owner);
}

// `now` is passed as today, so df_W names the real weekday.
std::string TDateTimeComponent::CurrentText() const {
  const TDateTime now = platform::Now();
  return DateTimeDisplayText(dateFormat_, ShownMoment(now, distance_), now);
}

void TDateTimeComponent::FitToText() { FitTo(*this, canvasFont_.Description(), CurrentText()); }

// The size follows the text at the moment of the call; later changes to Distance or the clock do
// not resize the object.
void TDateTimeComponent::SetDateFormat(TDateTimeFormat format) {
  dateFormat_ = format;
  FitToText();
  Invalidate();
}

void TDateTimeComponent::SetCanvasFont(const platform::TFont* font) {
  if (!font) return;
  canvasFont_.Assign(*font);
  FitToText();
  Invalidate();
}

// display_ is what PictureDue compares against. This object always draws left-aligned.
void TDateTimeComponent::Paint(platform::TCanvas& canvas) {
  display_ = CurrentText();
  PaintText(canvas, canvasFont_.Description(), transparent_, Width(), Height(), display_,
            taLeftJustify);
}

// The format goes out as DateTimeFormatCode (ordinal + 1) and Distance in minutes as stored.
void TDateTimeComponent::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    WriteDateTimeRecord(ObjectRecordRect(*this), distance_, canvasFont_.Description(),
                        transparent_, DateTimeFormatCode(dateFormat_), s);
  });
}

// ---- Counters -------------------------------------------------------------------------------

TCounterBase::TCounterBase(platform::TComponent* owner, bool up, const TTableRows& rows)
    : TGraphicControl(owner), up_(up) {
  canvasFont_.SetDescription(DisplayFont());
  // The moment starts at the creation time, so a new counter shows 0 until time passes.
  moment_ = platform::FormatDateTime(platform::Now());
  SetBounds(Left(), Top(), CounterWidth, CounterHeight);
  FillPropertyTable(table_, rows);
  ParentToOwner(*this, owner);
}

void TCounterBase::SetDateFormat(TCountFormat format) {
  dateFormat_ = format;
  Invalidate();
}

void TCounterBase::SetAlignment(TAlignment alignment) {
  // Returns early to skip a repaint when the value is unchanged; SetDateFormat repaints every
  // time.
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

// No Invalidate here; the new count shows once PictureDue sees that the current text differs from
// display_.
void TCounterBase::SetMoment(std::string_view text) { StoreMoment(moment_, text); }

// The count-up passes fit true and the count-down false.
void TCounterBase::AssignCanvasFont(const platform::TFont* font, bool fit) {
  if (!font) return;
  canvasFont_.Assign(*font);
  if (fit) FitTo(*this, canvasFont_.Description(), CurrentText());
  Invalidate();
}

std::string TCounterBase::CurrentText() const {
  // moment_ is parsed again on each call; if it does not parse, difference stays 0. distance_
  // plays no part in the count.
  const auto moment = ParseMoment(moment_);
  const TDateTime now = platform::Now();
  int64_t difference = 0;
  // Up counts now − moment and down counts moment − now; TimeDifferenceMs floors either result at
  // 0.
  if (moment) difference = up_ ? TimeDifferenceMs(*moment, now) : TimeDifferenceMs(now, *moment);
  return CountDisplayText(dateFormat_, difference);
}

void TCounterBase::Paint(platform::TCanvas& canvas) {
  // Stored for PictureDue's comparison.
  display_ = CurrentText();
  // Where the card puts it: a count-down by the Alignment its record carries; a count-up, whose
  // record carries none, at the right (as the preview draws it too).
  PaintText(canvas, canvasFont_.Description(), transparent_, Width(), Height(), display_,
            up_ ? taRightJustify : alignment_);
}

const platform::TClassInfo& TCountUp::StaticClassInfo() {
  static const platform::TClassInfo info =
      CounterClassInfo<TCountUp>("TCountUp", "Start", &TCountUp::Start, &TCountUp::SetStart);
  return info;
}

TCountUp::TCountUp(platform::TComponent* owner) : TCounterBase(owner, true, CountUpRows()) {}

// Argument order follows WriteCountUpRecord: the start moment comes before the stream, and the
// format ordinal (not ordinal + 1) comes last.
void TCountUp::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    // The setter stores only moments that parse, so this always converts.
    if (const auto start = ParseMoment(Start()))
      WriteCountUpRecord(ObjectRecordRect(*this), CanvasFont().Description(), Transparent(),
                         *start, s, uint16_t(DateFormat()));
  });
}

const platform::TClassInfo& TCountDown::StaticClassInfo() {
  static const platform::TClassInfo info = CounterClassInfo<TCountDown>(
      "TCountDown", "Terminal", &TCountDown::Terminal, &TCountDown::SetTerminal);
  return info;
}

TCountDown::TCountDown(platform::TComponent* owner)
    : TCounterBase(owner, false, CountDownRows()) {}

void TCountDown::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    // The count-down record also carries the alignment ordinal, which is why its Paint honours
    // alignment_.
    if (const auto terminal = ParseMoment(Terminal()))
      WriteCountDownRecord(ObjectRecordRect(*this), CanvasFont().Description(), Transparent(),
                           uint16_t(Alignment()), *terminal, s, uint16_t(DateFormat()));
  });
}

// ---- TCampaignTime --------------------------------------------------------------------------

const platform::TClassInfo& TCampaignTime::StaticClassInfo() {
  using T = TCampaignTime;
  static const platform::TClassInfo info =
      platform::TClassBuilder<T, platform::TGraphicControl>("TCampaignTime")
          .Property("DateFormat", TypeDateTimeFormat(), &T::DateFormat, &T::SetDateFormat)
          .Property("Active", &T::Active, &T::SetActive)
          .Property("Transparent", &T::Transparent, &T::SetTransparent)
          .Property("Distance", &T::Distance, &T::SetDistance)
          .Property("StartTime", &T::StartTime, &T::SetStartTime)
          .Property("EndTime", &T::EndTime, &T::SetEndTime)
          .Property("CampaignTime", &T::CampaignTime, &T::SetCampaignTime)
          .Property("Step", &T::Step, &T::SetStep)
          .Property("Font", [](T& t) { return &t.Font(); }, &T::SetFont)
          .Property("Text", &T::Text, &T::SetText)
          .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
          .StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf)
          .Build();
  return info;
}

TCampaignTime::TCampaignTime(platform::TComponent* owner) : TGraphicControl(owner) {
  font_.SetDescription(DisplayFont());
  // All three moments start at the creation time, so the first window from StartTime to EndTime is
  // a single instant.
  startTime_ = endTime_ = campaignTime_ = platform::FormatDateTime(platform::Now());
  SetBounds(Left(), Top(), CounterWidth, CounterHeight);
  FillPropertyTable(table_, CampaignRows());
}

void TCampaignTime::SetStartTime(std::string_view text) { StoreMoment(startTime_, text); }
void TCampaignTime::SetEndTime(std::string_view text) { StoreMoment(endTime_, text); }
void TCampaignTime::SetCampaignTime(std::string_view text) { StoreMoment(campaignTime_, text); }

// Values below 1 are ignored; 0 keeps the previous step.
void TCampaignTime::SetStep(int32_t step) {
  if (step >= 1) step_ = step;
}

// Unlike the date-time object, it does not resize to the text.
void TCampaignTime::SetFont(const platform::TFont* font) {
  if (!font) return;
  font_.Assign(*font);
  Invalidate();
}

// The text shown at `now`; moves the last real time on when the second has changed.
std::string TCampaignTime::TextAt(TDateTime now, TDateTime& lastReal) const {
  // The real time moves on once per second of the clock.
  if (DateTimeDisplayText(df_HNS, lastReal, now) != DateTimeDisplayText(df_HNS, now, now))
    lastReal = now;
  // The real time is shown whenever no campaign shift applies.
  TDateTime shown = now;
  // The shift is measured from lastReal, not from now, so the simulated clock moves only when
  // lastReal moves on.
  const auto t = MomentMs(lastReal);
  const auto start = ParseMoment(startTime_), end = ParseMoment(endTime_),
             campaign = ParseMoment(campaignTime_);
  // If any of the three moments fails to parse, the real time is shown.
  if (t && start && end && campaign) {
    const auto startMs = MomentMs(*start), endMs = MomentMs(*end),
               campaignMs = MomentMs(*campaign);
    // Inclusive at both ends. Example: start 10:00:00, campaign 06:00:00 and T 10:00:30 show
    // 06:00:30, before Distance is added.
    if (startMs && endMs && campaignMs && *startMs <= *t && *t <= *endMs)
      shown = ShownMomentOfMs(Shifted(*campaignMs, *t - *startMs));
  }
  // Distance is applied after the campaign shift; `now` as today keeps df_W on the real weekday.
  return DateTimeDisplayText(dateFormat_, ShownMoment(shown, distance_), now);
}

bool TCampaignTime::PictureDue() const {
  // Works on a copy, so this check never moves lastReal_ and the method stays const.
  TDateTime lastReal = lastReal_;
  return TextAt(platform::Now(), lastReal) != display_;
}

void TCampaignTime::Paint(platform::TCanvas& canvas) {
  // Passing lastReal_ itself means only painting advances the last real time.
  display_ = TextAt(platform::Now(), lastReal_);
  PaintText(canvas, font_.Description(), transparent_, Width(), Height(), display_, taLeftJustify);
}

void TCampaignTime::SetRecordSelf(TProgramStream*) {}

}  // namespace model
