#pragma once
// The card operations of a project root: opening a screen's link through the link manager
// (CardLink.h) with a message window of its own as the notification target, queuing the
// command, and carrying out what each notification does to its screen by the status machine of
// ScreenStatus.h: answers stored, retries, the program built and sent once a card has answered,
// and the questions about data a card sends back. Screens are only looked up here, never made,
// freed, loaded or saved.
//
// A TConstructer owns one TCardOperations and declares the operations callers use; they are
// defined in CardOperations.cpp beside the machinery they run on, the tree (screens, pages,
// sub-cards, load and save) in FormConstructEx.cpp.
//
// Everything here belongs to the GUI thread that made the root.
#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/stream/ProgramStream.h"
#include "platform/base/MessageWindow.h"
#include "platform/base/Timer.h"

namespace cardlink {
struct TNotifyRecord;
}

namespace model {

class TCardPrompts;
class TCommunication;
class TConstructer;
class TLEDScreen;
struct TCardCommand;  // one card operation's command and busy status (CardOperations.cpp)

// What a screen's notifications are matched by (ScreenStatus.h), taken when a command or
// transfer of it is queued: its settings may change before the outcome comes back (a local port
// typed in while a read is out), and that outcome must still reach it.
struct TQueuedLink {
  int32_t LinkKind = 0;
  int32_t Port = 0;  // the local port notifications carry (network), or the serial port
  std::string Ip;    // network only, as far as a notification carries it
  int32_t Address = 0;
  bool operator==(const TQueuedLink&) const = default;
};

// The card-operation state and steps of one project root; the root's screens are the ones it
// works on, and the root's OnStatusChanged is told every Status it changes.
class TCardOperations {
 public:
  // Only keeps `root`: made while the root is, before its first screen.
  explicit TCardOperations(TConstructer& root);

  // `command` on the root's first screen whose Text equals `text` (ASCII letters folded), on
  // every screen for "", or on `screen` when it is one of the root's (TConstructer's card
  // operations say how it runs).
  void RunCommand(std::string_view text, const TCardCommand& command);
  void RunCommand(TLEDScreen& screen, const TCardCommand& command);

  platform::TWindowHandle WindowHandle() const { return window_.Handle(); }
  const platform::TTimer& SendTimer() const { return sendTimer_; }
  TCardPrompts* CardPrompts() const { return prompts_; }
  void SetCardPrompts(TCardPrompts* prompts) { prompts_ = prompts; }
  TProgramStream& Stream() { return stream_; }

 private:
  void RunOnScreen(uint64_t identity, const TCardCommand& command);
  // The device index of the link for `link`, or -1 when it cannot be opened.
  int OpenLink(TCommunication& link);
  TLEDScreen* ScreenByIdentity(uint64_t identity) const;
  // Notes the link `screen`'s command or transfer went out on, and the screen whose last one
  // went on a link that no screen has any more.
  void QueuedOn(const TLEDScreen& screen);
  TLEDScreen* ScreenQueuedOn(const cardlink::TNotifyRecord& record) const;
  bool OwnsScreen(const TLEDScreen& screen) const;
  void ChangeStatus(TLEDScreen& screen, int32_t status);
  void StatusChanged(TLEDScreen& screen);
  void EnableSendTimer() { sendTimer_.SetEnabled(true); }

  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void DeviceNotify(const cardlink::TNotifyRecord& record);
  // What the code-1 questions decide; false when the answer ends the notification's handling.
  bool OfferReceivedData(uint64_t identity, bool program, std::span<const uint8_t> data);
  void SendScreen(uintptr_t download, uint64_t identity);
  void SimulateData();
  void SendTimerTick();

  TConstructer& root_;
  TProgramStream stream_;
  // What each WM_SIMULATE_DATA in the queue carries, in posting order: the screen a program
  // came back from and a copy of it. Its own copy, so a preview that is open meanwhile keeps
  // playing what it plays.
  struct TReadBack {
    uint64_t Screen = 0;
    std::vector<uint8_t> Program;
  };
  std::deque<TReadBack> readBacks_;
  TCardPrompts* prompts_ = nullptr;
  // The screen that last queued on each link it used (see QueuedOn).
  struct TQueuedScreen {
    TQueuedLink Link;
    uint64_t Screen = 0;
  };
  std::vector<TQueuedScreen> queuedLinks_;
  platform::TTimer sendTimer_;
  // Last, so it goes first: no message reaches a root that is being taken apart.
  platform::TMessageWindow window_;
};

// A program that cannot be built for a send: the card operation stops and says why.
class ECardOperationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Data a card sent back could not be written to the file chosen for it.
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace model
