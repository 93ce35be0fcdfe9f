#pragma once
// The schedule and brightness dialogs: `AutoCloseForm` (power schedule), `AutoBrightForm`
// (brightness schedule) and `BrightAdjustForm` (manual brightness). Each owns its controller
// (editor/core/ScheduleForms.h), shows what it holds and passes clicks and choices on.
#include "skin/SkinButton.h"
#include <QDialog>
#include <functional>
#include <initializer_list>
#include <memory>

#include "editor/core/ScheduleForms.h"
#include "editor/ui/ModalRun.h"

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QSpinBox;
class QTimeEdit;

namespace editor::ui {

class TGridTable;

// What every schedule dialog is built on: the operations, the current screen and the dialogs.
struct TScheduleFormContext {
  TDialogs* Dialogs = nullptr;
  TScheduleOperations* Operations = nullptr;
  TCurrentScreen CurrentScreen;
  // How the dialogs run modally (empty: their modal loop).
  TModalRun RunModal;
};

// What both schedule dialogs are: a grid, a check box under it, a picker floating over a cell
// and a row of buttons, all showing their controller. On the grid, Enter, Space, F2, Alt+Down,
// F4 or a digit open the current cell's picker as a click does and give it the focus (the digit
// goes on into it); Enter or Escape in the picker give the focus back to the grid.
template <class TController>
class TScheduleGridForm : public QDialog, public TScheduleView {
 public:
  ~TScheduleGridForm() override;
  TController& Controller() { return *controller_; }
  TGridTable* Grid() const { return grid_; }

  // TScheduleView
  bool Visible() const override { return isVisible(); }
  void ShowModal() override { ui::RunModal(*this, runModal_); }
  void Changed() override;

 protected:
  struct TLook {
    const char* FormName;
    const char* Title;
    const char* GridName;
    std::initializer_list<int> ColumnWidths;
    const char* CheckName;
    const char* CheckCaption;
  };
  TScheduleGridForm(const TScheduleFormContext& context, const TLook& look, QWidget* parent);
  // Where the picker goes, and its value (the controller's).
  virtual void PlacePicker() = 0;
  virtual QWidget* PickerWidget() const = 0;
  // The picker was opened from the grid by `key` and has the focus: what the key does there.
  virtual void PickerOpened(QKeyEvent* key) = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Before the controller's show runs.
  virtual void BeforeShow() {}
  void showEvent(QShowEvent* event) override;
  // A button under the check box; its click runs `action` under the error guard.
  void AddButton(const char* name, const char* caption, std::function<void()> action);
  // Runs `change` without passing the widgets' signals back to the controller.
  void Quietly(const std::function<void()>& change);
  bool Updating() const { return updating_; }

  TModalRun runModal_;
  std::unique_ptr<TController> controller_;
  TGridTable* grid_;
  skin::TskCheckBox* check_;

 private:
  QHBoxLayout* buttons_;
  bool updating_ = false;
};

class TAutoCloseForm : public TScheduleGridForm<TAutoCloseController> {
 public:
  explicit TAutoCloseForm(const TScheduleFormContext& context, QWidget* parent = nullptr);
  QTimeEdit* TimePicker() const { return picker_; }
  skin::TskCheckBox* AutoPower() const { return check_; }
  void CommitPicker() override;

 private:
  void PlacePicker() override;
  QWidget* PickerWidget() const override;
  void PickerOpened(QKeyEvent* key) override;
  QTimeEdit* picker_;
};

class TAutoBrightForm : public TScheduleGridForm<TAutoBrightController> {
 public:
  explicit TAutoBrightForm(const TScheduleFormContext& context, QWidget* parent = nullptr);
  QComboBox* BrightPicker() const { return picker_; }
  skin::TskCheckBox* AutoBright() const { return check_; }

 private:
  void PlacePicker() override;
  QWidget* PickerWidget() const override;
  void PickerOpened(QKeyEvent* key) override;
  void BeforeShow() override;
  QComboBox* picker_;
};

class TBrightAdjustForm : public QDialog, public TScheduleView {
 public:
  explicit TBrightAdjustForm(const TScheduleFormContext& context, QWidget* parent = nullptr);
  ~TBrightAdjustForm() override;

  TBrightAdjustController& Controller() { return *controller_; }
  QSpinBox* Spin() const { return spin_; }

  bool Visible() const override { return isVisible(); }
  void ShowModal() override { ui::RunModal(*this, runModal_); }
  void Changed() override;

 private:
  TModalRun runModal_;
  std::unique_ptr<TBrightAdjustController> controller_;
  QSpinBox* spin_;
  bool updating_ = false;
};

class TAutoSendForm;

// The program's schedule commands: each form as it was made at start-up (null until then).
class TScheduleForms final : public TScheduleCommands {
 public:
  TAutoCloseForm* AutoCloseForm = nullptr;
  TAutoBrightForm* AutoBrightForm = nullptr;
  TBrightAdjustForm* BrightAdjustForm = nullptr;
  TAutoSendForm* AutoSendForm = nullptr;
  // How the automatic-send dialog runs modally (empty: its modal loop).
  TModalRun RunModal;

  void AutoClose() override;
  void AutoBright() override;
  void BrightAdjust() override;
  void AutoSend() override;
  void ScreenStatusChanged(const model::TLEDScreen& screen) override;
};

}  // namespace editor::ui
