#include "QtMessageBoxes.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "clients/quayside/QtText.h"

namespace quayside {

namespace {

const char* const kCaption = "Quayside";

// What a title bar takes besides the title: the window's icon, up to three buttons and their
// margins; title fonts run larger than the dialog's and are often bold.
constexpr int kTitleBarExtras = 160;
constexpr double kTitleFontScale = 1.25;

int TitleBarWidth(const QWidget& box) {
  QFont font = box.font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * kTitleFontScale);
  return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

}  // namespace

std::unique_ptr<QMessageBox> TQtMessageBoxes::MakeBox(QMessageBox::Icon icon,
                                                      const std::string& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(icon, QString::fromLatin1(kCaption), FromUtf8(text),
                                           buttons, parent);
  // A box sets its own fixed size from its layout's minimum: a spacer across the bottom row
  // widens it.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(TitleBarWidth(*box), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

TAnswer TQtMessageBoxes::Ask(const std::string& text, QMessageBox::StandardButtons buttons,
                             QMessageBox::StandardButton preset) {
  const auto box = MakeBox(QMessageBox::Question, text, buttons, parent_);
  box->setDefaultButton(preset);
  const int answer = box->exec();
  if (answer == QMessageBox::Yes) return anYes;
  if (answer == QMessageBox::No) return anNo;
  return anCancel;
}

TAnswer TQtMessageBoxes::AskYesNoCancel(const std::string& text) {
  return Ask(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

TAnswer TQtMessageBoxes::AskYesNo(const std::string& text) {
  // What is asked this way gives something up on yes ("close anyway"): no is the safe default.
  return Ask(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

void TQtMessageBoxes::Show(const std::string& text, TBoxIcon icon) {
  MakeBox(icon == biStop ? QMessageBox::Critical : QMessageBox::NoIcon, text, QMessageBox::Ok,
          parent_)
      ->exec();
}

}  // namespace quayside
