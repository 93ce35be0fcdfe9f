#include "QuaysideFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>

#include "clients/quayside/QtText.h"

namespace quayside {

// A label that shows as much of its message as its width allows, ending in "…" when it is cut,
// and then the whole message as its tooltip. It asks for no width of its own, so a long message
// never widens the window.
class TQuaysideFrame::TStatusPane final : public QLabel {
 public:
  explicit TStatusPane(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
  }
  void SetMessage(const QString& message) {
    message_ = message;
    Fit();
  }
  const QString& Message() const { return message_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Fit();
  }

 private:
  void Fit() {
    // One line: a message's line feeds would make the bar grow.
    QString line = message_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    setText(shown);
    setToolTip(shown == message_ ? QString() : message_);
  }

  QString message_;
};

TQuaysideFrame::TQuaysideFrame(const std::string& folder, const TSecondsClock& clock,
                               TMessageBoxes& boxes, TQuaysideDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("车站LED控制系统"));
  resize(800, 600);
  status_ = new TStatusPane(this);
  statusBar()->addWidget(status_, 1);
  for (QLabel*& pane : panes_) {
    pane = new QLabel(this);
    statusBar()->addPermanentWidget(pane);
  }
  QPointer<TStatusPane> pane = status_;
  view_ = new TQuaysideView(folder, clock, boxes, dialogs,
                            [pane](const std::string& text) {
                              if (pane) pane->SetMessage(FromUtf8(text));
                            },
                            this);
  setCentralWidget(view_);
  CentreOnScreen();
}

QString TQuaysideFrame::StatusText() const { return status_->Message(); }

QString TQuaysideFrame::ShownStatusText() const { return status_->text(); }

void TQuaysideFrame::CentreOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = frameGeometry();
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
  }
}

void TQuaysideFrame::CloseWithoutQuestions() {
  noQuestions_ = true;
  close();
}

void TQuaysideFrame::closeEvent(QCloseEvent* event) {
  if (!view_->SaveOnClose(!noQuestions_)) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace quayside
