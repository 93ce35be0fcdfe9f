#pragma once
// The message boxes as the program shows them: modal, over the main window, titled "Quayside".
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "clients/quayside/Questions.h"

namespace quayside {

class TQtMessageBoxes final : public TMessageBoxes {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  TAnswer AskYesNoCancel(const std::string& text) override;
  TAnswer AskYesNo(const std::string& text) override;
  void Show(const std::string& text, TBoxIcon icon) override;

  // A box as these calls show it, not yet shown. It is at least as wide as a window manager's
  // title bar needs to show the whole title beside its buttons: Qt sizes a box by its text, and
  // a short one had its title cut to "Q…".
  static std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const std::string& text,
                                              QMessageBox::StandardButtons buttons,
                                              QWidget* parent = nullptr);

 private:
  TAnswer Ask(const std::string& text, QMessageBox::StandardButtons buttons,
              QMessageBox::StandardButton preset);

  QPointer<QWidget> parent_;
};

}  // namespace quayside
