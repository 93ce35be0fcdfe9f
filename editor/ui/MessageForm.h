#pragma once
// `TMessageForm`: the program's message box. It is a dialog like the program's others: the
// skin's frame, whose title bar holds only the close button (a box is answered, never minimised
// or maximised), the box's icon, its text and its answers as the skin's buttons. A window
// manager's frame would offer minimise and maximise, and write the program's name where the
// title is empty.
#include <QDialog>
#include <QString>
#include <optional>

#include "editor/core/Dialogs.h"

class QLabel;

namespace editor::ui {

class TMessageForm : public QDialog {
 public:
  // The title the program's boxes carry where none is given.
  static QString DefaultCaption();
  // Text wider than this breaks into lines, between phrases as the notices do.
  static constexpr int MaxTextWidth = 480;

  // `caption` empty: DefaultCaption(). Line ends in `text` may be CR LF, CR or LF.
  TMessageForm(const QString& caption, const QString& text, TMessageIcon icon, TMessageButtons buttons,
               QWidget* parent = nullptr);

  // The button chosen. Escape and the close box answer Cancel where the box has Cancel, and Ok
  // where Ok is its only button; a Yes/No question stays open until Yes or No is chosen. A box
  // whose loop was ended without a choice (the program ends) answers No.
  TMessageAnswer Answer() const { return answer_; }
  QLabel* TextLabel() const { return text_; }

  // Escape and the close box come here: closes with the escape answer, where the box has one.
  void reject() override;

 private:
  QLabel* text_;
  std::optional<TMessageAnswer> escape_;
  TMessageAnswer answer_;
};

}  // namespace editor::ui
