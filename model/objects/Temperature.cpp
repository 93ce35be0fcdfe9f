/*
 * Defines the temperature, humidity and noise display objects as one template, TSensorObject,
 * instantiated once per kind. kSensors gives each kind its class name, starting caption and record
 * writer. StaticClassInfo builds each class's published properties once, and RegisterSensorClasses
 * registers the three classes. Each object paints its caption right-aligned on black or on a clear
 * ground. Its record carries the object's rectangle, its font and the flag word from Flags().
 */
#include "Temperature.h"

#include "model/stream/SensorRecords.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassBuilder.h"
#include "platform/gfx/Canvas.h"

namespace model {

namespace {

constexpr int SensorWidth = 40;
constexpr int SensorHeight = 20;

// The rows of all three after their own first ones.
void AddSensorRows(TTableRows& r) {
  // The shared tail of both tables: the font prompt, the font and pitch rows, the style rows, then
  // Transparent. TemperatureRows puts its Method rows before this tail, HumidityNoiseRows nothing.
  AddRow(r, kRowFontPrompt);
  AddRow(r, "Font|字体");
  AddRow(r, "Font.Name|字体名");
  AddRow(r, "Font.Color|颜色");
  AddRow(r, "Font.Style|样式");
  AddRow(r, "Font.Pitch|宽度");
  AddRow(r, "Font.Size|大小");
  AddRow(r, "fpDefault|缺省");
  AddRow(r, "fpFixed|固定");
  AddRow(r, "fpVariable|可变");
  AddFontStyleRows(r);
  AddRow(r, kRowTransparent);
}

const TTableRows& TemperatureRows() {
  // The lambda runs once, at the first call, so every temperature object fills its table from the
  // same rows.
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddRow(r, "Method|温度格式");
    AddRow(r, "tmSpecial|华式度");
    AddRow(r, "tmNormal|摄氏度");
    AddSensorRows(r);
    return r;
  }();
  return rows;
}

const TTableRows& HumidityNoiseRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddSensorRows(r);
    return r;
  }();
  return rows;
}

// One row per sensor kind. Write receives the record rectangle, the font description, the Flags()
// word and the stream.
struct TSensorClass {
  const char* ClassName;
  const char* Caption;  // UTF-8
  void (*Write)(const TRecordRect&, const platform::TFontDescription&, uint16_t,
                TProgramStream&);
};

// Indexed by Kind in StaticClassInfo, the constructor and SetRecordSelf, so the row at index i
// must be the kind whose TSensorKind value is i.
constexpr TSensorClass kSensors[] = {
    {"TTemperature", "25", &WriteTemperatureRecord},
    {"THumidity", "80", &WriteHumidityRecord},
    {"TNoise", "30", &WriteNoiseRecord},
};

}  // namespace

const platform::TTypeInfo& TypeTempMethod() {
  static const platform::TTypeInfo t =
      platform::TTypeInfo::Enumeration("TTempMethod", {"tmNormal", "tmSpecial"});
  return t;
}

void RegisterSensorClasses(TComponentManager& registry) {
  // A class that is already registered is skipped, so calling this more than once still registers
  // each class only once.
  for (const platform::TClassInfo* cls :
       {&TTemperature::StaticClassInfo(), &THumidity::StaticClassInfo(),
        &TNoise::StaticClassInfo()})
    if (!registry.IsRegistered(*cls)) registry.RegisterClass(*cls);
}

template <TSensorKind Kind>
const platform::TClassInfo& TSensorObject<Kind>::StaticClassInfo() {
  using T = TSensorObject<Kind>;
  static const platform::TClassInfo info = [] {
    platform::TClassBuilder<T, platform::TGraphicControl> b(kSensors[Kind].ClassName);
    // Only the temperature class publishes Method, yet Flags() reads method_ for all three kinds.
    if constexpr (Kind == skTemperature)
      b.Property("Method", TypeTempMethod(), &T::Method, &T::SetMethod);
    return b.Property("Transparent", &T::Transparent, &T::SetTransparent)
        .Property("Caption", [](T& t) { return t.Caption(); }, &T::SetCaption)
        .Property("Font", [](T& t) { return &t.Font(); }, &T::SetFont)
        .Property("Text", &T::Text, &T::SetText)
        .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
        .template StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf)
        .Build();
  }();
  return info;
}

template <TSensorKind Kind>
TSensorObject<Kind>::TSensorObject(platform::TComponent* owner) : TGraphicControl(owner) {
  // The caption is stored as GBK, like the other object texts.
  this->SetCaption(platform::Utf8ToGbk(kSensors[Kind].Caption));
  font_.SetDescription(DisplayFont());
  // Keeps the current position and sets only the size, 40 x 20.
  this->SetBounds(this->Left(), this->Top(), SensorWidth, SensorHeight);
  FillPropertyTable(table_, Kind == skTemperature ? TemperatureRows() : HumidityNoiseRows());
}

template <TSensorKind Kind>
void TSensorObject<Kind>::SetTransparent(bool transparent) {
  // Setting the value it already has returns at once, so there is no repaint.
  if (transparent == transparent_) return;
  transparent_ = transparent;
  this->Invalidate();
}

template <TSensorKind Kind>
void TSensorObject<Kind>::SetFont(const platform::TFont* font) {
  // A null font is ignored; otherwise the font is copied into font_ and the object repaints.
  if (!font) return;
  font_.Assign(*font);
  this->Invalidate();
}

template <TSensorKind Kind>
uint16_t TSensorObject<Kind>::Flags() const {
  // Transparent with tmSpecial gives SensorTransparent | SensorFahrenheit; opaque with any other
  // method gives 0.
  return uint16_t((transparent_ ? SensorTransparent : 0) |
                  (method_ == tmSpecial ? SensorFahrenheit : 0));
}

template <TSensorKind Kind>
void TSensorObject<Kind>::Paint(platform::TCanvas& canvas) {
  // Black under the object unless it is transparent, then the caption with its right end at
  // the object's right edge, at the top.
  canvas.Font = font_.Description();
  if (transparent_) {
    // bsClear leaves the ground under the text unpainted.
    canvas.Brush = platform::TBrush{platform::clBlack, platform::bsClear};
  } else {
    canvas.Brush = platform::TBrush{platform::clBlack, platform::bsSolid};
    canvas.FillRect({0, 0, this->Width(), this->Height()});
  }
  const std::string& caption = this->Caption();
  // The caption starts at Width minus its width: a 40-wide object with a 16-wide caption draws it
  // at x 24. A caption wider than the object starts at a negative x, and its left part is cut off.
  canvas.TextOut(this->Width() - canvas.TextWidth(caption), 0, caption);
}

template <TSensorKind Kind>
void TSensorObject<Kind>::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    // Each kind's writer from kSensors receives the current rectangle, font and flags at the
    // moment the record is written.
    kSensors[Kind].Write(ObjectRecordRect(*this), font_.Description(), Flags(), s);
  });
}

// The template's members are defined only in this file, so these explicit instantiations provide
// the code the three classes link against.
template class TSensorObject<skTemperature>;
template class TSensorObject<skHumidity>;
template class TSensorObject<skNoise>;

}  // namespace model
