/*
 * Controllers for three screen dialogs: the weekly power schedule, the hourly brightness schedule
 * and the manual brightness level. TScheduleGrid holds the cell texts, the auto flag, the picker
 * and the caption, and tells the view through Changed() after each edit. Reads and writes to a
 * card go through TScheduleOperations, and the card's answer comes back later through
 * StatusChanged. Export and Import move the encoded block through the file dialogs.
 * RootScheduleOperations hands each request to the root object that owns the screen.
 */
#include "ScheduleForms.h"

#include <algorithm>
#include <cstring>

#include "editor/core/BlockFiles.h"
#include "model/FormConstructEx.h"
#include "model/ScreenStatus.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"

namespace editor {

namespace {

// The literals in this file are UTF-8, but the grid, captions and file filters take GBK, so each
// one passes through here first.
std::string Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

// The caption of a schedule dialog: its title, "-->" and the current screen's name.
std::string CaptionFor(const char* title, const model::TLEDScreen* screen) {
  // With no current screen the caption ends at "-->".
  return Gbk(title) + "-->" + (screen ? screen->Text() : std::string());
}

// The screen's own root runs the operation; a screen that belongs to no root is left alone.
class TRootOperations final : public TScheduleOperations {
 public:
  void ReadPowerSchedule(model::TLEDScreen& screen) override {
    if (auto* root = RootOf(screen)) root->ReadPowerSchedule(screen);
  }
  void WritePowerSchedule(model::TLEDScreen& screen, std::span<const uint8_t, PowerScheduleSize> schedule) override {
    if (auto* root = RootOf(screen)) root->WritePowerSchedule(screen, schedule);
  }
  void ReadBrightSchedule(model::TLEDScreen& screen) override {
    if (auto* root = RootOf(screen)) root->ReadBrightSchedule(screen);
  }
  void WriteBrightSchedule(model::TLEDScreen& screen, std::span<const uint8_t, BrightScheduleSize> schedule) override {
    if (auto* root = RootOf(screen)) root->WriteBrightSchedule(screen, schedule);
  }
  void SetBright(model::TLEDScreen& screen, int32_t level) override {
    if (auto* root = RootOf(screen)) root->SetBright(screen, level);
  }

 private:
  static model::TConstructer* RootOf(model::TLEDScreen& screen) {
    // dynamic_cast gives null both for an owner of another class and for a null owner, so the
    // callers above skip the operation in either case.
    return dynamic_cast<model::TConstructer*>(screen.Owner());
  }
};

// These keep the span sizes in the interface equal to the screen's block sizes, so a screen block
// binds to the spans with no check at run time.
static_assert(PowerScheduleSize == model::TLEDScreen::PowerScheduleSize);
static_assert(BrightScheduleSize == model::TLEDScreen::BrightScheduleSize);

}  // namespace

TScheduleOperations& RootScheduleOperations() {
  // One stateless instance, built on the first call and shared by every caller.
  static TRootOperations operations;
  return operations;
}

const TScheduleFileKind& PowerScheduleFiles() {
  // Built on first use; the filter is converted to GBK only once.
  static const TScheduleFileKind kind{Gbk("自动开关屏文件|*.Tim"), "*.Tim", ".Tim"};
  return kind;
}

const TScheduleFileKind& BrightScheduleFiles() {
  static const TScheduleFileKind kind{Gbk("亮度文件|*.Bri"), "*.Bri", ".Bri"};
  return kind;
}

// ---- What both schedule dialogs share -------------------------------------------------------

template <int C, int R>
TScheduleGrid<C, R>::TScheduleGrid(TScheduleView& view, TDialogs& dialogs, TScheduleOperations& operations,
                                   TCurrentScreen currentScreen)
    : view_(view), dialogs_(dialogs), operations_(operations), currentScreen_(std::move(currentScreen)) {}

template <int C, int R>
const std::string& TScheduleGrid<C, R>::Cell(int col, int row) const {
  // A static empty string, so a read outside the grid returns a reference that stays valid.
  static const std::string none;
  return InGrid(col, row) ? cells_[size_t(col)][size_t(row)] : none;
}

template <int C, int R>
void TScheduleGrid<C, R>::SetCell(int col, int row, std::string text) {
  // A write outside the grid is dropped and the view is not told.
  if (!InGrid(col, row)) return;
  cells_[size_t(col)][size_t(row)] = std::move(text);
  view_.Changed();
}

template <int C, int R>
void TScheduleGrid<C, R>::SetAuto(bool checked) {
  // Setting the same value again does not call Changed().
  if (auto_ == checked) return;
  auto_ = checked;
  view_.Changed();
}

template <int C, int R>
bool TScheduleGrid<C, R>::ReadArrived(const model::TLEDScreen& screen, int32_t status) const {
  // Only the current screen's answer belongs in the grid: another card's would show under this
  // card's name.
  return screen.Status() == status && view_.Visible() && &screen == currentScreen_();
}

template <int C, int R>
void TScheduleGrid<C, R>::ExportBlock(const TScheduleFileKind& kind, std::span<const uint8_t> block) {
  // A cancelled dialog saves nothing. The chosen name gets kind.Ext through SetFileExt before the
  // block is written.
  if (auto name = dialogs_.SaveFileName({{}, kind.Filter, kind.FileName}))
    SaveBlockFile(dialogs_, platform::SetFileExt(*name, kind.Ext), block);
}

template <int C, int R>
std::optional<std::string> TScheduleGrid<C, R>::ImportBytes(const TScheduleFileKind& kind) {
  // Returns nullopt when the dialog is cancelled; otherwise ReadBlockFile's result is passed
  // through unchanged.
  auto file = dialogs_.OpenFileName({{}, kind.Filter, kind.FileName});
  if (!file) return std::nullopt;
  return ReadBlockFile(dialogs_, *file);
}

// The member templates are defined only in this file, so the two grid sizes the dialogs use are
// instantiated here.
template class TScheduleGrid<TAutoCloseController::Cols, TAutoCloseController::Rows>;
template class TScheduleGrid<TAutoBrightController::Cols, TAutoBrightController::Rows>;

// ---- Power schedule ------------------------------------------------------------------------

TAutoCloseController::TAutoCloseController(TScheduleView& view, TDialogs& dialogs,
                                           TScheduleOperations& operations, TCurrentScreen currentScreen)
    : TScheduleGrid(view, dialogs, operations, std::move(currentScreen)) {}

// The read is only requested here. The grid fills when the card's answer reaches StatusChanged,
// which may be while the modal dialog is open.
void TAutoCloseController::Execute() {
  if (model::TLEDScreen* screen = currentScreen_()) operations_.ReadPowerSchedule(*screen);
  view_.ShowModal();
}

// Column 0 holds the day names and columns 1 and 2 the on and off times, with day d in row d + 1.
// Unlike the brightness dialog, the times stay at TimeText(0) until a read answer arrives.
void TAutoCloseController::Show() {
  cells_[0][0] = Gbk("日期");
  cells_[1][0] = Gbk("开屏时间");
  cells_[2][0] = Gbk("关屏时间");
  for (int d = 0; d < WeekDays; ++d) {
    cells_[0][size_t(d + 1)] = WeekDayName(d);
    cells_[1][size_t(d + 1)] = cells_[2][size_t(d + 1)] = TimeText(0);
  }
  picker_.Visible = false;
  caption_ = CaptionFor("自动开关屏设置", currentScreen_());
  view_.Changed();
}

void TAutoCloseController::StatusChanged(const model::TLEDScreen& screen) {
  if (ReadArrived(screen, model::ssPowerScheduleRead)) Fill();
}

// Only the time columns are rewritten; the header row and the day names stay as Show left them.
void TAutoCloseController::Fill() {
  const model::TLEDScreen* screen = currentScreen_();
  if (!screen) return;
  const TPowerGrid grid = DecodePowerSchedule(screen->PowerSchedule());
  auto_ = grid.Auto;
  for (int d = 0; d < WeekDays; ++d) {
    cells_[1][size_t(d + 1)] = grid.On[size_t(d)];
    cells_[2][size_t(d + 1)] = grid.Off[size_t(d)];
  }
  view_.Changed();
}

// A click on the header row does nothing. A click on the day-name column hides the picker, and a
// click on a time cell opens the picker on that cell.
void TAutoCloseController::CellClick(int col, int row) {
  if (!InGrid(col, row) || row == 0) return;
  if (col == 0) {
    picker_.Visible = false;
  } else {
    picker_ = {true, col, row};
  }
  view_.Changed();
}

// Ignored while the picker is hidden, so a late change event cannot write into a cell.
void TAutoCloseController::PickerChanged(int32_t msOfDay) {
  if (!picker_.Visible) return;
  SetCell(picker_.Col, picker_.Row, TimeText(msOfDay));
}

int32_t TAutoCloseController::PickerTime() const {
  // A cell whose text does not parse as a time starts the picker at 0.
  return TimeOfText(Cell(picker_.Col, picker_.Row)).value_or(0);
}

TPowerGrid TAutoCloseController::Grid() const {
  TPowerGrid grid;
  grid.Auto = auto_;
  for (int d = 0; d < WeekDays; ++d) {
    grid.On[size_t(d)] = cells_[1][size_t(d + 1)];
    grid.Off[size_t(d)] = cells_[2][size_t(d + 1)];
  }
  return grid;
}

std::array<uint8_t, PowerScheduleSize> TAutoCloseController::Block() const { return EncodePowerSchedule(Grid()); }

void TAutoCloseController::Download() {
  // The view commits the picker first, so a time still in the picker reaches its cell before the
  // block is encoded.
  view_.CommitPicker();
  const auto block = Block();
  if (model::TLEDScreen* screen = currentScreen_()) operations_.WritePowerSchedule(*screen, block);
}

void TAutoCloseController::Refresh() {
  if (model::TLEDScreen* screen = currentScreen_()) operations_.ReadPowerSchedule(*screen);
}

void TAutoCloseController::Export() {
  view_.CommitPicker();
  ExportBlock(PowerScheduleFiles(), Block());
}

void TAutoCloseController::Import() {
  auto bytes = ImportBytes(PowerScheduleFiles());
  model::TLEDScreen* screen = currentScreen_();
  // A cancelled or unreadable file, or no current screen, changes nothing.
  if (!bytes || !screen) return;
  // A short file replaces only the bytes it holds.
  auto schedule = screen->PowerSchedule();
  // The copy length is the smaller of the two sizes. A file longer than the block is cut at the
  // block's size, and a 10-byte file replaces only the first 10 bytes.
  std::memcpy(schedule.data(), bytes->data(), std::min(bytes->size(), schedule.size()));
  Fill();
}

// ---- Brightness schedule -------------------------------------------------------------------

TAutoBrightController::TAutoBrightController(TScheduleView& view, TDialogs& dialogs,
                                             TScheduleOperations& operations, TCurrentScreen currentScreen)
    : TScheduleGrid(view, dialogs, operations, std::move(currentScreen)) {}

// As for the power schedule, the grid fills when the read's answer reaches StatusChanged.
void TAutoBrightController::Execute() {
  if (model::TLEDScreen* screen = currentScreen_()) operations_.ReadBrightSchedule(*screen);
  view_.ShowModal();
}

void TAutoBrightController::Show() {
  // Columns 0 and 2 are hour labels, and columns 1 and 3 hold the levels for those hours.
  cells_[0][0] = cells_[2][0] = Gbk("          时间段");
  cells_[1][0] = cells_[3][0] = Gbk("      亮度等级");
  for (int row = 1; row < Rows; ++row) {
    // Row 1 gets the ranges for hours 0 and 12, row 2 those for hours 1 and 13, and so on down the
    // two halves of the day.
    cells_[0][size_t(row)] = HourRangeText(row - 1);
    cells_[2][size_t(row)] = HourRangeText(row + 11);
  }
  picker_.Visible = false;
  caption_ = CaptionFor("自动亮度调节设置", currentScreen_());
  view_.Changed();
  // Fill shows the screen's stored block at once, before any read answer arrives.
  Fill();
}

void TAutoBrightController::StatusChanged(const model::TLEDScreen& screen) {
  if (ReadArrived(screen, model::ssBrightScheduleRead)) Fill();
}

void TAutoBrightController::Fill() {
  if (const model::TLEDScreen* screen = currentScreen_()) ShowGrid(DecodeBrightSchedule(screen->BrightSchedule()));
}

void TAutoBrightController::ShowGrid(const TBrightGrid& grid) {
  auto_ = grid.Auto;
  for (int h = 0; h < Hours; ++h) {
    // BrightCellOfHour places each hour's level in column 1 or 3 of the row its range label is on.
    const TGridCell at = BrightCellOfHour(h);
    cells_[size_t(at.Col)][size_t(at.Row)] = grid.Levels[size_t(h)];
  }
  view_.Changed();
}

void TAutoBrightController::CellClick(int col, int row) {
  if (!InGrid(col, row) || row == 0) return;
  // Only the level columns open the picker; a click on a label column hides it.
  if (col == 1 || col == 3) {
    picker_ = {true, col, row};
  } else {
    picker_.Visible = false;
  }
  view_.Changed();
}

void TAutoBrightController::PickerChosen(int level) {
  // A level outside 0 .. BrightLevels - 1 is ignored, as is any choice made while the picker is
  // hidden.
  if (!picker_.Visible || level < 0 || level >= BrightLevels) return;
  SetCell(picker_.Col, picker_.Row, BrightLevelName(level));
}

int TAutoBrightController::PickerLevel() const { return BrightLevelOf(Cell(picker_.Col, picker_.Row)); }

TBrightGrid TAutoBrightController::Grid() const {
  TBrightGrid grid;
  grid.Auto = auto_;
  for (int h = 0; h < Hours; ++h) {
    const TGridCell at = BrightCellOfHour(h);
    grid.Levels[size_t(h)] = cells_[size_t(at.Col)][size_t(at.Row)];
  }
  return grid;
}

std::array<uint8_t, BrightScheduleSize> TAutoBrightController::Block() const { return EncodeBrightSchedule(Grid()); }

void TAutoBrightController::Download() {
  view_.CommitPicker();
  const auto block = Block();
  if (model::TLEDScreen* screen = currentScreen_()) operations_.WriteBrightSchedule(*screen, block);
}

void TAutoBrightController::Refresh() {
  if (model::TLEDScreen* screen = currentScreen_()) operations_.ReadBrightSchedule(*screen);
}

void TAutoBrightController::Export() {
  view_.CommitPicker();
  ExportBlock(BrightScheduleFiles(), Block());
}

void TAutoBrightController::Import() {
  auto bytes = ImportBytes(BrightScheduleFiles());
  if (!bytes) return;
  // The dialog only: the screen's block changes when the card answers a read. A short file
  // replaces only the bytes it holds of what the dialog shows.
  auto block = Block();
  // The copy length is the smaller of the two sizes, so bytes past the block's size are ignored.
  std::memcpy(block.data(), bytes->data(), std::min(bytes->size(), block.size()));
  ShowGrid(DecodeBrightSchedule(block));
}

// ---- Manual brightness ---------------------------------------------------------------------

TBrightAdjustController::TBrightAdjustController(TScheduleView& view, TScheduleOperations& operations,
                                                 TCurrentScreen currentScreen)
    : view_(view), operations_(operations), currentScreen_(std::move(currentScreen)) {}

void TBrightAdjustController::Execute() {
  // Starts from the screen's stored level, clamped by SetValue. Without a current screen the last
  // value stays.
  if (const model::TLEDScreen* screen = currentScreen_()) SetValue(screen->Bright());
  view_.ShowModal();
}

void TBrightAdjustController::Adjust() {
  // Sends value_, which SetValue keeps within MinValue .. MaxValue.
  if (model::TLEDScreen* screen = currentScreen_()) operations_.SetBright(*screen, value_);
}

void TBrightAdjustController::SetValue(int value) {
  // For example, a value above MaxValue becomes MaxValue. Changed() fires only when the stored
  // value actually changes.
  value = std::clamp(value, MinValue, MaxValue);
  if (value_ == value) return;
  value_ = value;
  view_.Changed();
}

}  // namespace editor
