/*
 * Shared helpers for display objects: enumeration type infos and GBK captions, inspector rows, the
 * default font, the record and paint wrappers, and file lookup. Caption lists and type infos are
 * function-local statics, built on first use from fixed UTF-8 tables whose order follows the enum
 * ordinals. AppendRecord checks the bounds before anything is written, then runs the class's
 * writer under a TRecordGuard that keeps the record only on Commit. PaintControl moves a canvas's
 * origin and clip onto one child for its Paint and restores both afterwards. Sums of Left/Top with
 * Width/Height are done in 64 bits, so no bounds from object text can overflow them.
 */
#include "DisplayObject.h"

#include <algorithm>
#include <array>

#include "platform/base/AtomicFile.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace model {

namespace {

// Page coordinates beyond this are off every bitmap anyway.
constexpr int64_t kPaintLimit = int64_t(1) << 30;

// One enumeration value: its identifier as published and the inspector caption shown for it.
struct TValueRow {
  const char* Name;
  const char* Caption;  // UTF-8
};

// Rows are listed in TDisplayMethod order, because DisplayMethodCaption indexes the converted
// captions by ordinal. The array size is DisplayMethodCount, so an extra row fails to compile.
constexpr std::array<TValueRow, DisplayMethodCount> kMethods{{
    {"dmCopy", "立即显示"},
    {"dmRightToLeftRoll", "左滚显示"},
    {"dmLeftToRightRollEx", "连续左滚"},
    {"dmBottomToTopRoll", "上滚显示"},
    {"dmCenterToTopBottom", "中间向上下展开"},
    {"dmCenterToBothSide", "中间向两边展开"},
    {"dmCenterToFourSide", "中间向四周展开"},
    {"dmLeftMoveIn", "向左移入"},
    {"dmRightMoveIn", "向右移入"},
    {"dmLeftToRight", "从左向右展开"},
    {"dmRightToLeft", "从右向左展开"},
    {"dmRightTopMoveIn", "从右上角移入"},
    {"dmRightBottomMoveIn", "从右下角移入"},
    {"dmLeftTopMoveIn", "从左上角移入"},
    {"dmLeftBottomMoveIn", "从左下角移入"},
    {"dmTopMoveIn", "从上向下移入"},
    {"dmBottomMoveIn", "从下向上移入"},
    {"dmFlicker", "闪  烁"},
    {"dmTopToBottomRoll", "从上向下滚动"},
    {"dmLeftToRightRoll", "从左向右滚动"},
    {"dmBottomToTopRollEx", "连续下滚"},
}};

// Listed in TDisplaySpeed order, for the same ordinal indexing as kMethods.
constexpr std::array<TValueRow, DisplaySpeedCount> kSpeeds{{
    {"dsFirst", "一级速度"},
    {"dsSecond", "二级速度"},
    {"dsThree", "三级速度"},
    {"dsFour", "四级速度"},
    {"dsFive", "五级速度"},
    {"dsSix", "六级速度"},
    {"dsSeven", "七级速度"},
    {"dsEight", "八级速度"},
}};

// Converts each caption in table order, so the result's index equals the value's ordinal.
template <size_t N>
std::vector<std::string> GbkCaptions(const std::array<TValueRow, N>& values) {
  std::vector<std::string> captions;
  for (const TValueRow& v : values) captions.push_back(platform::Utf8ToGbk(v.Caption));
  return captions;
}

template <size_t N>
void AddValueRows(TTableRows& rows, const std::array<TValueRow, N>& values) {
  // Builds rows such as "dmCopy|立即显示"; AddRow converts the whole row to GBK.
  for (const TValueRow& v : values) AddRow(rows, std::string(v.Name) + "|" + v.Caption);
}

// An index out of range (e.g. -1, or 21 for methods) gets the static empty string. Both results
// are statics, so the returned reference stays valid.
const std::string& CaptionAt(const std::vector<std::string>& captions, int index) {
  static const std::string none;
  return index >= 0 && size_t(index) < captions.size() ? captions[size_t(index)] : none;
}

}  // namespace

// ---- Enumerations ---------------------------------------------------------------------------

const platform::TTypeInfo& TypeDisplayMethod() {
  // The same names as kMethods, in the same order.
  static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
      "TDisplayMethod",
      {"dmCopy", "dmRightToLeftRoll", "dmLeftToRightRollEx", "dmBottomToTopRoll",
       "dmCenterToTopBottom", "dmCenterToBothSide", "dmCenterToFourSide", "dmLeftMoveIn",
       "dmRightMoveIn", "dmLeftToRight", "dmRightToLeft", "dmRightTopMoveIn",
       "dmRightBottomMoveIn", "dmLeftTopMoveIn", "dmLeftBottomMoveIn", "dmTopMoveIn",
       "dmBottomMoveIn", "dmFlicker", "dmTopToBottomRoll", "dmLeftToRightRoll",
       "dmBottomToTopRollEx"});
  return t;
}

const platform::TTypeInfo& TypeDisplaySpeed() {
  static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
      "TDisplaySpeed",
      {"dsFirst", "dsSecond", "dsThree", "dsFour", "dsFive", "dsSix", "dsSeven", "dsEight"});
  return t;
}

const platform::TTypeInfo& TypeFontSet() {
  static const platform::TTypeInfo t =
      platform::TTypeInfo::Enumeration("TFontSet", {"fs16", "fs24"});
  return t;
}

const platform::TTypeInfo& TypeAlignment() {
  static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
      "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
  return t;
}

const std::string& DisplayMethodCaption(int method) {
  // Converted once, on the first call; later calls reuse the same vector.
  static const std::vector<std::string> captions = GbkCaptions(kMethods);
  return CaptionAt(captions, method);
}

const std::string& DisplaySpeedCaption(int speed) {
  static const std::vector<std::string> captions = GbkCaptions(kSpeeds);
  return CaptionAt(captions, speed);
}

// ---- Inspector rows -------------------------------------------------------------------------

void AddRow(TTableRows& rows, std::string_view utf8Row) {
  // The whole row, identifier and separators included, is converted to GBK before it is stored.
  rows.push_back(platform::Utf8ToGbk(utf8Row));
}

void AddBoundsRows(TTableRows& rows, bool sizeThirdField) {
  AddRow(rows, "Left|左上角X坐标");
  AddRow(rows, "Top|左上角Y坐标");
  // With sizeThirdField the size rows gain an empty third field: "Width|宽度|" instead of
  // "Width|宽度".
  AddRow(rows, sizeThirdField ? "Width|宽度|" : "Width|宽度");
  AddRow(rows, sizeThirdField ? "Height|高度|" : "Height|高度");
}

void AddFontRows(TTableRows& rows, std::string_view fontProperty) {
  // Copied once, because string_view does not concatenate with string literals.
  const std::string font(fontProperty);
  AddRow(rows, font + ".Name|字体名");
  AddRow(rows, font + ".Color|颜色");
  AddRow(rows, font + ".Style|样式");
  AddRow(rows, font + ".Size|大小");
}

void AddFontStyleRows(TTableRows& rows) {
  AddRow(rows, "fsBold|粗体");
  AddRow(rows, "fsItalic|斜体");
  AddRow(rows, "fsUnderLine|下划线");
  AddRow(rows, "fsStrikeOut|删除线");
}

void AddMethodRows(TTableRows& rows) { AddValueRows(rows, kMethods); }

void AddSpeedRows(TTableRows& rows) { AddValueRows(rows, kSpeeds); }

void AddBooleanRows(TTableRows& rows) {
  AddRow(rows, "True|是");
  AddRow(rows, "False|否");
}

void FillPropertyTable(TBasePropertyTable& table, const TTableRows& rows) {
  // Rows are added in vector order after whatever the table already holds.
  for (const std::string& row : rows) table.Add(row);
}

// ---- Fonts ----------------------------------------------------------------------------------

platform::TFontDescription DisplayFont() {
  platform::TFontDescription font;  // "宋体"
  font.SetSize(12);
  font.Color = platform::clRed;
  font.Charset = platform::GB2312_CHARSET;
  return font;
}

// ---- Records --------------------------------------------------------------------------------

bool RecordBoundsFit(const platform::TControl& object) {
  // In 64 bits: bounds from object text may be anything an Integer holds.
  const int64_t right = int64_t(object.Left()) + object.Width();
  const int64_t bottom = int64_t(object.Top()) + object.Height();
  // Example: Left 65000 and Width 600 give right 65600, over 65535, so this is false. Left INT_MAX
  // with Width 1 gives 2^31 in 64 bits rather than wrapping.
  return object.Left() >= 0 && object.Top() >= 0 && object.Width() >= 0 && object.Height() >= 0 &&
         right <= RecordCoordinateMax && bottom <= RecordCoordinateMax;
}

TRecordRect ObjectRecordRect(const platform::TControl& object) {
  // Added in 64 bits: the record keeps the low 16 bits of each field, which a 32-bit sum
  // that overflowed would not even have.
  const int64_t right = int64_t(object.Left()) + object.Width();
  const int64_t bottom = int64_t(object.Top()) + object.Height();
  // AppendRecord has already passed RecordBoundsFit, so right and bottom are at most 65535 and the
  // int conversions keep their values.
  return {object.Left(), object.Top(), int(right), int(bottom)};
}

std::string QuotedObjectName(platform::TControl& object) {
  std::string name;
  // Text is used only when the class publishes it as a readable string property.
  const platform::TPropInfo* text = object.ClassInfo().FindProperty("Text");
  if (text && text->Kind() == platform::tkString && text->IsReadable()) name = text->GetStr(object);
  // Fallback order: Text, then Name, then class name. An object with empty Text named "Photo1" is
  // quoted as "\"Photo1\"".
  if (name.empty()) name = object.Name();
  if (name.empty()) name = object.ClassName();
  return "\"" + name + "\"";
}

void AppendRecord(platform::TControl& object, TProgramStream* stream,
                  const std::function<void(TProgramStream&)>& write) {
  // A null stream returns before the bounds check, so no error can arise from it.
  if (!stream) return;
  // Thrown before the guard exists, so nothing of this record reaches the stream.
  if (!RecordBoundsFit(object))
    throw EObjectRecordError(
        "Object " + QuotedObjectName(object) + " cannot be sent: its left " +
        std::to_string(object.Left()) + ", top " + std::to_string(object.Top()) + ", width " +
        std::to_string(object.Width()) + " and height " + std::to_string(object.Height()) +
        " do not make a rectangle a card holds (no negative value, right and bottom edges at most " +
        std::to_string(RecordCoordinateMax) + ").");
  TRecordGuard guard(*stream);
  try {
    write(*stream);
  } catch (const platform::EBitmapError&) {
    // Returning without Commit lets the guard's destructor take back the partial record.
    return;  // the guard takes back what was written
  }
  // Only a writer that returned normally keeps its bytes in the stream.
  guard.Commit();
}

// ---- Painting -------------------------------------------------------------------------------

void PaintControl(platform::TControl& control, platform::TCanvas& canvas) {
  // Saved so the page's own origin and clip can be put back after the child paints.
  const platform::TPoint origin = canvas.Origin();
  const platform::TRect clip = canvas.ClipRect();  // logical, at the page's origin
  // Bounds from object text may be anything; kept well inside int so no sum overflows.
  auto limit = [](int64_t v) { return int(std::clamp<int64_t>(v, -kPaintLimit, kPaintLimit)); };
  // Clamping to ±2^30 keeps every later sum within int. A Left of INT_MAX becomes 2^30.
  const platform::TRect bounds{limit(control.Left()), limit(control.Top()),
                               limit(int64_t(control.Left()) + control.Width()),
                               limit(int64_t(control.Top()) + control.Height())};
  // The child paints only where the page's clip and its own bounds overlap.
  canvas.SetClipRect(platform::Intersect(clip, bounds));
  // Example: page origin (10, 20) and control at (5, 7) give origin (15, 27), so Paint draws from
  // its own (0, 0).
  canvas.SetOrigin(limit(int64_t(origin.X) + bounds.Left), limit(int64_t(origin.Y) + bounds.Top));
  try {
    control.Paint(canvas);
  } catch (const platform::EBitmapError&) {
    // What could not be made is not drawn.
  }
  // Restored after a caught EBitmapError too, so the next sibling starts from the page's state.
  canvas.SetOrigin(origin.X, origin.Y);
  canvas.SetClipRect(clip);
}

void PaintChildren(const platform::TWinControl& page, platform::TCanvas& canvas) {
  // Children paint in ChildControls order, later ones over earlier ones; invisible ones are
  // skipped.
  for (platform::TControl* child : page.ChildControls())
    if (child->Visible()) PaintControl(*child, canvas);
}

void PrepareGround(platform::TCanvas& canvas, bool transparent, int width, int height) {
  if (!transparent) {
    // The solid black fill is drawn only for an opaque object.
    canvas.Brush = platform::TBrush{platform::clBlack, platform::bsSolid};
    canvas.FillRect({0, 0, width, height});
  }
  // The clear brush is left on the canvas afterwards.
  canvas.Brush = platform::TBrush{platform::clBlack, platform::bsClear};
}

// ---- Files ----------------------------------------------------------------------------------

bool ReadObjectFile(std::string_view gbkFileName, std::string& bytes) {
  // An empty name is refused without touching the file system.
  if (gbkFileName.empty()) return false;
  return platform::ReadWholeFile(platform::OsPathFromGbk(gbkFileName), bytes);
}

std::string RegularObjectFile(std::string_view gbkFileName) {
  // An empty name yields an empty path without touching the file system.
  if (gbkFileName.empty()) return {};
  std::string path = platform::OsPathFromGbk(gbkFileName);
  // Anything other than an existing regular file yields an empty string, the same as a missing
  // one.
  return platform::RegularFileExists(path) ? path : std::string();
}

}  // namespace model
