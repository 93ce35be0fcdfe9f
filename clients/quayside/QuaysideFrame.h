#pragma once
// The station client's main window: 800 x 600, centred, no maximise box and no menu, titled
// "车站LED控制系统", with the view inside and a status bar of four panes, the first of which
// shows every message of the program: whole when it fits, else cut with "…" and whole in the
// pane's tooltip.
#include <QMainWindow>

#include <string>

#include "clients/quayside/QuaysideView.h"

class QLabel;

namespace quayside {

class TQuaysideFrame final : public QMainWindow {
  Q_OBJECT

 public:
  TQuaysideFrame(const std::string& folder, const TSecondsClock& clock, TMessageBoxes& boxes,
                 TQuaysideDialogs& dialogs, QWidget* parent = nullptr);

  TQuaysideView* View() const { return view_; }
  // The first pane's text, whole.
  QString StatusText() const;
  // What the first pane shows of it.
  QString ShownStatusText() const;
  void CentreOnScreen();
  // What SIGTERM, SIGHUP and SIGINT do: save as closing the window does, and close without
  // asking anything, whether or not the save worked (nobody is there to answer).
  void CloseWithoutQuestions();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TStatusPane;
  TStatusPane* status_ = nullptr;
  QLabel* panes_[3] = {};
  TQuaysideView* view_ = nullptr;
  bool noQuestions_ = false;
};

}  // namespace quayside
