#pragma once
// The demo's one window: six buttons that open a serial link to card 0, query it, switch and
// ask its power, and send the picture shown in the window; every outcome the library reports
// arrives as a notification and is shown in the title bar. Each command clears the title of the
// outcome before it, and an outcome shows only when it answers the latest command, so the
// title never speaks of an earlier one.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <string>

#include "MessageService.h"
#include "Module1.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kestrel1 {

// The notification message the library sends to the form's window.
inline constexpr uint32_t NotifyMessage = 0x401;

class TForm1 : public QWidget {
 public:
  // `library` as TModule1 takes it (LibraryName in the program); it is loaded by the first
  // button clicked, not here.
  TForm1(std::string library, TMessageService& messages, QWidget* parent = nullptr);
  ~TForm1() override;

  // The device index of the open link; 0 until Command1 succeeds.
  int32_t DeviceIndex() const { return device_; }
  // Whether the last Command1 opened the port; the other commands need it open.
  bool PortOpen() const { return open_; }
  // Picture1's bitmap: 128 x 64, 24 bits in the byte order blue, green, red.
  const QImage& Picture() const { return picture_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Command1Click();
  void Command2Click();
  void Command3Click();
  void Command4Click();
  void Command5Click();
  void Command6Click();
  void SetPower(int32_t value);
  // True when the port is open; else tells the user to open it first.
  bool RequireOpen();
  // Why the port Command1 opens did not open: its device path and the system's reason.
  static QString OpenFailure();
  // The call `name`, or null after telling the user why it is missing.
  template <typename F>
  F Bind(const char* name);
  // A command (or, `transfer`, a send) is about to be handed to the link: the title drops the
  // outcome before it, and this is the outcome to wait for.
  void Asking(bool transfer, const QString& title);
  void Notify(uint32_t message);
  void Shutdown();

  TMessageService& messages_;
  TModule1 module_;
  int32_t device_ = 0;
  bool open_ = false;
  QImage picture_;
  QTimer* timer1_ = nullptr;
  bool shutDown_ = false;
  // What was handed to the link and has no outcome yet, oldest first: commands and sends each
  // get theirs in the order they were asked, so the n-th command outcome answers the n-th
  // command. `Click` says which click asked.
  struct TAsked {
    bool Transfer;
    uint64_t Click;
  };
  std::deque<TAsked> asked_;
  uint64_t clicks_ = 0;
};

// Picture1's drawing: black ground, red "Kestrel1", a green and a yellow bar, every pixel one
// of the four LED colours exactly.
QImage DrawPicture1();

}  // namespace kestrel1
