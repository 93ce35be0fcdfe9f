// The link threads for real: over loopback UDP and over pseudo-terminals, against the small
// test card, with short time constants. Waits are on conditions with generous limits.
#include "link/Device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "TestCard.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/MessageWindow.h"
#include "platform/comm/ComPortNames.h"
#include "platform/comm/UdpSocket.h"

using namespace cardlink;
using cardtest::TTestCard;

namespace {

// The limit on every wait, poll and pump in these tests: a passing run never reaches it, so a slow
// machine only takes longer instead of failing.
constexpr int kGenerous = 20000;  // ms; reached only when something is broken
constexpr uint16_t kUdpKind = 2;

// Which policy a parameterized test runs with; VariantName turns it into the suffix of the
// generated test name.
enum TVariant { vCorvane, vPanelcast };

std::string VariantName(const testing::TestParamInfo<TVariant>& info) {
  return info.param == vCorvane ? "Corvane" : "Panelcast";
}

// Scales the default time constants down: an answer time-out of 150 ms instead of 2500, a receive
// idle limit of 3000 instead of 20000, a gap of 20 instead of 500 and a serial pause of 1 instead
// of 10. A lost frame then costs 150 ms, and a whole 100 kB transfer fits easily within kGenerous.
TLinkTiming ShortTiming() {
  TLinkTiming t;
  t.AnswerTimeoutMs = 150;
  t.Retries = 6;
  t.Burst = 1;
  t.ReceiveIdleMs = 3000;
  t.GapMs = 20;
  t.SerialPauseMs = 1;
  return t;
}

// Panelcast's options outlive every link of a test.
TTransferOptions& Options() {
  // Static so that the address PanelcastPolicy keeps stays valid for as long as any link lives.
  // Each call stores the short values again, and since a link reads them at each use, they replace
  // ShortTiming's T, R and W; Burst 4 makes those runs send four blocks per good answer instead of
  // one.
  static TTransferOptions options;
  options.TimeoutMs = 150;
  options.Retries = 6;
  options.Burst = 4;
  return options;
}

TLinkPolicy PolicyFor(TVariant v) { return v == vCorvane ? CorvanePolicy(ShortTiming()) : PanelcastPolicy(Options(), ShortTiming()); }

// Deterministic pseudo-random bytes from a xorshift generator (shifts 13, 17 and 5), keeping the
// low byte of each state. Different seeds give different streams, so data sent out and data pushed
// in differ, and any mix-up between directions or blocks shows up as a mismatch.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = 2463534242u + seed;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = uint8_t(x);
  }
  return v;
}

// A command body that is only a message head from the host to `card`. Its length is
// kMessageHeadSize, the shortest body the queue calls accept.
std::vector<uint8_t> Command(uint16_t kind, uint8_t card, uint32_t value = 0) {
  std::vector<uint8_t> body(kMessageHeadSize);
  PackMessageHead(TMessageHead{kind, kHostAddress, card, value}, body.data());
  return body;
}

// Collects a link's events as they come, on the link thread.
struct TEventLog {
  std::mutex Mutex;
  std::condition_variable Changed;
  // One copy per incoming transfer, trimmed to the transfer's total.
  std::vector<std::vector<uint8_t>> Received;
  int SendDone = 0;
  // The data each time-out carried: a command's body, or an empty vector for a transfer.
  std::vector<std::vector<uint8_t>> Timeouts;
  std::vector<std::vector<uint8_t>> Replies;
  int Progress = 0;

  // Replaces the link's handlers; every use here binds before Start, so no event can reach an
  // unbound handler.
  void Bind(TInspect& link) {
    auto& e = link.Events();
    e.OnDataReceived = [this](std::span<const uint8_t> buffer, const TLinkPeer&, uint8_t, int64_t total) {
      // The span covers the whole receive buffer, so only the first `total` bytes are copied, and
      // they are copied at once, inside the handler.
      Add([&] { Received.emplace_back(buffer.begin(), buffer.begin() + total); });
    };
    e.OnSendDone = [this](uint8_t, const TLinkPeer&) { Add([&] { ++SendDone; }); };
    e.OnTimeout = [this](uint8_t, std::span<const uint8_t> command, int, const std::string&) {
      Add([&] { Timeouts.emplace_back(command.begin(), command.end()); });
    };
    e.OnReply = [this](uint8_t, std::span<const uint8_t> body, int, const std::string&) {
      Add([&] { Replies.emplace_back(body.begin(), body.end()); });
    };
    e.OnProgress = [this](int, int64_t, int64_t, uint8_t) { Add([&] { ++Progress; }); };
  }
  template <typename F>
  void Add(F f) {
    std::lock_guard lock(Mutex);
    f();
    Changed.notify_all();
  }
  template <typename P>
  bool WaitFor(P done) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, std::chrono::milliseconds(kGenerous), done);
  }
};

// A pseudo-terminal whose terminal side a link opens as COM n through the documented override.
class TPtyPort {
 public:
  // Opens the master side, unlocks the terminal side and points the COM n override variable at its
  // name. A link opening COM n then gets the pseudo-terminal, so this must be built before the
  // link is.
  explicit TPtyPort(int comNumber) : number_(comNumber) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    char name[256] = {};
    ::ptsname_r(master_, name, sizeof name);
    ::setenv(platform::ComPortOverrideVariable(comNumber).c_str(), name, 1);
  }
  // Removes the override first, so later links no longer find the path, and then closes the
  // master.
  ~TPtyPort() {
    ::unsetenv(platform::ComPortOverrideVariable(number_).c_str());
    Close();
  }
  int Master() const { return master_; }
  // The other side goes: the terminal side hangs up, as a pulled adapter's does.
  void Close() {
    // Setting master_ to -1 makes the destructor's second Close do nothing.
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int number_;
  int master_ = -1;
};

// Local port 0 lets the system choose one; tests read it back with BoundPort. `buffer` must
// outlive the link.
TLinkSettings UdpSettings(std::vector<uint8_t>& buffer, uint16_t localPort = 0) {
  TLinkSettings s;
  s.LinkKind = kUdpKind;
  s.LocalPort = localPort;
  s.ReceiveBuffer = buffer;
  return s;
}

// Link kind 0 and a COM number that matches a TPtyPort created beforehand.
TLinkSettings SerialSettings(std::vector<uint8_t>& buffer, int comNumber) {
  TLinkSettings s;
  s.LinkKind = 0;
  s.ComPort = comNumber;
  s.SpeedIndex = 5;
  s.ReceiveBuffer = buffer;
  return s;
}

// Runs a 100 kB transfer to the card and one from it.
void TransferBothWays(TInspect& link, TEventLog& log, TTestCard& card, int cardPort, size_t size, int window) {
  // Seed 1 outward and seed 2 inward, so the two directions never carry the same bytes.
  auto out = Pattern(size, 1);
  ASSERT_TRUE(link.QueueData(out, cardPort, "127.0.0.1", card.Address()));
  auto got = card.WaitReceived(kGenerous);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, out);
  // Waits for the first send-done; the card has already shown that it got every byte.
  EXPECT_TRUE(log.WaitFor([&] { return log.SendDone == 1; }));

  auto in = Pattern(size, 2);
  card.Push(in, window);
  ASSERT_TRUE(log.WaitFor([&] { return !log.Received.empty(); }));
  EXPECT_EQ(log.Received[0], in);
  // The card's own side must also see its push end, not just the host's event.
  EXPECT_TRUE(card.WaitPushed(kGenerous));
  // The link thread may still be raising events, so Timeouts is read under the log's lock; any
  // time-out in either direction fails the test.
  std::lock_guard lock(log.Mutex);
  EXPECT_TRUE(log.Timeouts.empty());
}

// A started UDP link of the given variant with its event log and a test card.
struct TUdpRig {
  // Buffer is declared before Link, so it is built first and handed to Link's settings. Handlers
  // are bound before Start, and the card is made only once the bound port is known.
  explicit TUdpRig(TVariant variant)
      : Buffer(kReceiveBufferSize), Link(UdpSettings(Buffer), PolicyFor(variant)) {
    EXPECT_TRUE(Link.Opened()) << Link.OpenError();
    Log.Bind(Link);
    EXPECT_TRUE(Link.Start());
    Card = TTestCard::OverUdp(Link.BoundPort());
  }
  std::vector<uint8_t> Buffer;
  TUdpInspect Link;
  TEventLog Log;
  std::unique_ptr<TTestCard> Card;
};

// Each TEST_P below runs once with each variant's policy.
class LinkThread : public testing::TestWithParam<TVariant> {};
INSTANTIATE_TEST_SUITE_P(Variants, LinkThread, testing::Values(vCorvane, vPanelcast), VariantName);

}  // namespace

TEST_P(LinkThread, UdpTransfersOf100kBArriveIntactBothWays) {
  TUdpRig rig(GetParam());
  TransferBothWays(rig.Link, rig.Log, *rig.Card, rig.Card->Port(), 100 * 1024, 8);
}

TEST_P(LinkThread, SerialAndRs485TransfersOf100kBArriveIntactBothWays) {
  // COM 41 runs a plain serial link and COM 42 an RS-485 one; the bool adds 0 or 1 to 41.
  for (bool rs485 : {false, true}) {
    TPtyPort pty(41 + rs485);
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    std::unique_ptr<TInspect> link;
    if (rs485) link = std::make_unique<T485Inspect>(SerialSettings(buffer, 42), PolicyFor(GetParam()));
    else link = std::make_unique<TComInspect>(SerialSettings(buffer, 41), PolicyFor(GetParam()));
    ASSERT_TRUE(link->Opened()) << link->OpenError();
    TEventLog log;
    log.Bind(*link);
    ASSERT_TRUE(link->Start());
    // The card talks over the master descriptor; port 0 goes to TransferBothWays because a serial
    // peer is the line itself.
    auto card = TTestCard::OverStream(pty.Master());
    TransferBothWays(*link, log, *card, 0, 100 * 1024, 4);
    // Destroys the link first, so its thread stops before the card and the log its handlers write
    // to go away; the locals would otherwise go in reverse order, with the link last.
    link.reset();
  }
}

TEST_P(LinkThread, LostFramesAreMadeGoodByResends) {
  TUdpRig rig(GetParam());
  // With every ninth frame discarded, resends must fill the gaps, and TransferBothWays still
  // demands no time-out event.
  rig.Card->DropEveryNth(9);
  TransferBothWays(rig.Link, rig.Log, *rig.Card, rig.Card->Port(), 20 * 1024, 4);
}

TEST_P(LinkThread, CommandsAreAnsweredOrTimeOut) {
  TUdpRig rig(GetParam());
  auto& link = rig.Link;
  auto& log = rig.Log;
  auto& card = rig.Card;
  std::vector<uint8_t> params = Pattern(112, 3);
  // The test card answers ckReadParams with status 1 and the 112-byte pattern as its payload.
  card->SetAnswer(ckReadParams, 1, params);
  ASSERT_TRUE(link.QueueCommand(Command(ckReadParams, card->Address()), card->Port(), "127.0.0.1", card->Address()));
  ASSERT_TRUE(log.WaitFor([&] { return log.Replies.size() == 1; }));
  {
    std::lock_guard lock(log.Mutex);
    auto reply = UnpackReplyHead(log.Replies[0]);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->AnsweredKind, ckReadParams);
    // The reply head takes the first 12 bytes of the body; the rest must be the card's payload,
    // unchanged.
    EXPECT_EQ(std::vector<uint8_t>(log.Replies[0].begin() + 12, log.Replies[0].end()), params);
  }
  // The card does not answer a query: after T the time-out carries the command.
  auto query = Command(ckQuery, card->Address());
  ASSERT_TRUE(link.QueueCommand(query, card->Port(), "127.0.0.1", card->Address()));
  ASSERT_TRUE(log.WaitFor([&] { return log.Timeouts.size() == 1; }));
  std::lock_guard lock(log.Mutex);
  // The time-out's body is exactly the command as queued.
  EXPECT_EQ(log.Timeouts[0], query);
}

TEST(LinkThreadRequests, TheCardsRequestsCanBeAnsweredFromTheEvent) {
  std::vector<uint8_t> buffer(1024);
  TUdpInspect link(UdpSettings(buffer), CorvanePolicy(ShortTiming()));
  // Runs on the link thread and answers at once through SendReply, with the request's head and the
  // peer it came from.
  link.Events().OnRequest = [&](std::span<const uint8_t> body, const TLinkPeer& peer) {
    std::vector<uint8_t> block(112);
    // A marker in the first two bytes of the payload, checked on arrival.
    platform::StoreU16(block.data(), 512);
    link.SendReply(*UnpackMessageHead(body), 1, block, peer);
  };
  ASSERT_TRUE(link.Start());
  platform::TUdpSocket card;
  ASSERT_TRUE(card.Bind(0));
  // Card 9 asks the host (address 0) for its parameter block.
  std::vector<uint8_t> body(kMessageHeadSize);
  // Value 5 must come back as the reply's Number.
  PackMessageHead(TMessageHead{ckReadParams, 9, kHostAddress, 5}, body.data());
  auto request = EncodeFrameBytes(body);
  // A bare socket plays the card: an encoded frame goes to the link's bound port on loopback, in
  // network byte order.
  ASSERT_TRUE(card.SendTo(request.data(), request.size(), htonl(INADDR_LOOPBACK), htons(link.BoundPort())));
  pollfd p{card.Fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, kGenerous), 1);
  uint8_t frame[2048], answer[kMaxFrame];
  uint32_t ip;
  uint16_t port;
  size_t n = card.ReceiveFrom(frame, sizeof frame, ip, port);
  // Strips the frame markers; m is the length of the reply body, a 12-byte head plus the 112-byte
  // payload.
  size_t m = DecodeFrame(frame, uint16_t(n), answer);
  ASSERT_EQ(m, 12u + 112u);
  auto reply = UnpackReplyHead(std::span(answer, m));
  EXPECT_EQ(reply->Destination, 9);
  EXPECT_EQ(reply->Number, 5u);
  EXPECT_EQ(reply->AnsweredKind, ckReadParams);
  EXPECT_EQ(reply->Status, 1);
  EXPECT_EQ(platform::LoadU16(answer + 12), 512);
}

TEST(LinkThreadIdle, AnIdleLinkUsesNoMeasurableCpu) {
  // Gives the serial link's COM 43 a terminal to open.
  TPtyPort pty(43);
  std::vector<uint8_t> b1(1024), b2(1024);
  TUdpInspect udp(UdpSettings(b1), CorvanePolicy(ShortTiming()));
  TComInspect serial(SerialSettings(b2, 43), PanelcastPolicy(Options(), ShortTiming()));
  ASSERT_TRUE(udp.Start());
  ASSERT_TRUE(serial.Start());
  // With nothing queued there is no deadline, so both link threads should stay blocked; 5 ms of
  // CPU time over a second bounds any polling.
  auto before = udp.CpuTime() + serial.CpuTime();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the measured idle second
  auto used = udp.CpuTime() + serial.CpuTime() - before;
  EXPECT_LT(used, std::chrono::milliseconds(5)) << used.count() << " ns";
}

// A serial port whose device goes away while the link holds it: what the link has in hand ends
// at once with the system's error number, whether the port failed as the frame was written or
// while the command waited for its answer, and never in an answer time-out.
TEST(LinkThreadPort, APortThatFailsEndsItsWorkAtOnce) {
  // One run lets the query reach the line before the master closes. The other closes first and
  // then queues both a command and a 600-byte transfer.
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "gone while it waits" : "gone before it is written");
    TPtyPort pty(46);
    std::vector<uint8_t> buffer(1024);
    TComInspect link(SerialSettings(buffer, 46), CorvanePolicy());
    ASSERT_TRUE(link.Opened()) << link.OpenError();
    TEventLog log;
    log.Bind(link);
    std::vector<std::pair<std::vector<uint8_t>, int>> failed;
    // Port failures arrive through this handler with the system's error number; OnTimeout must
    // stay silent, as checked below.
    link.Events().OnPortFailed = [&](uint8_t, std::span<const uint8_t> command, int, const std::string&, int error) {
      log.Add([&] { failed.emplace_back(std::vector<uint8_t>(command.begin(), command.end()), error); });
    };
    ASSERT_TRUE(link.Start());
    const auto query = Command(ckQuery, 1);
    if (written) {
      // For a serial link only the kind of the peer matters; the port and IP given here are not
      // used to reach the card.
      ASSERT_TRUE(link.QueueCommand(query, 6666, "127.0.0.1", 1));
      pollfd p{pty.Master(), POLLIN, 0};
      // The master is readable only once the link has written the query.
      ASSERT_EQ(1, ::poll(&p, 1, kGenerous));  // the query is on the line
      pty.Close();
    } else {
      pty.Close();
      ASSERT_TRUE(link.QueueCommand(query, 6666, "127.0.0.1", 1));
      ASSERT_TRUE(link.QueueData(Pattern(600, 4), 6666, "127.0.0.1", 1));
    }
    const size_t expected = written ? 1 : 2;
    // Waits only until the expected number of failures has arrived.
    ASSERT_TRUE(log.WaitFor([&] { return failed.size() == expected; }));
    std::lock_guard lock(log.Mutex);
    // The command with its data, and (gone before) the transfer without.
    std::vector<std::vector<uint8_t>> ended;
    for (const auto& f : failed) {
      // EIO is what the terminal side reports once its master has closed.
      EXPECT_EQ(EIO, f.second);
      ended.push_back(f.first);
    }
    // The two failures may come in either order; sorting puts the transfer's empty body first,
    // matching the expected list.
    std::sort(ended.begin(), ended.end());
    const std::vector<std::vector<uint8_t>> expectedEnds =
        written ? std::vector<std::vector<uint8_t>>{query} : std::vector<std::vector<uint8_t>>{{}, query};
    EXPECT_EQ(expectedEnds, ended);
    EXPECT_TRUE(log.Timeouts.empty());
  }
}

// Three ways to fail on opening: a UDP port already bound by another link, a COM override that
// names a missing device, and a COM port already held by another link.
TEST(LinkThreadOpen, LinksThatCannotOpenNeverRun) {
  std::vector<uint8_t> buffer(1024);
  TUdpInspect first(UdpSettings(buffer), CorvanePolicy());
  ASSERT_TRUE(first.Opened());
  TUdpInspect second(UdpSettings(buffer, first.BoundPort()), CorvanePolicy());
  EXPECT_FALSE(second.Opened());
  EXPECT_FALSE(second.OpenError().empty());
  EXPECT_FALSE(second.Start());

  ::setenv("CORVANE_COM44", "/dev/does-not-exist-corvane", 1);
  TComInspect missing(SerialSettings(buffer, 44), CorvanePolicy());
  EXPECT_FALSE(missing.Opened());

  TPtyPort pty(45);
  TComInspect held(SerialSettings(buffer, 45), CorvanePolicy());
  ASSERT_TRUE(held.Opened());
  T485Inspect again(SerialSettings(buffer, 45), CorvanePolicy());
  EXPECT_FALSE(again.Opened());  // the port is held
}

// ---- notifications to a message window ----

namespace {

// The window message id that carries every notification below.
constexpr uint32_t kNotify = 0x401;

// The event kind and one value that depends on it: the total, the progress so far or a number from
// the reply.
struct TNotice {
  TLinkEventKind Kind;
  int64_t Value = 0;
};

// Binds a link's events to synchronous notifications of a window, as the link manager does.
void NotifyWindow(TInspect& link, platform::TWindowHandle window) {
  // The notice lives on the link thread's stack and its address travels as wParam. This works
  // because SendMessageTo does not return until the window has handled the message.
  auto send = [window](TLinkEventKind kind, int64_t value) {
    TNotice notice{kind, value};
    platform::SendMessageTo(window, kNotify, reinterpret_cast<uintptr_t>(&notice), 0);
  };
  auto& e = link.Events();
  e.OnDataReceived = [send](std::span<const uint8_t>, const TLinkPeer&, uint8_t, int64_t total) {
    send(leDataReceived, total);
  };
  e.OnSendDone = [send](uint8_t, const TLinkPeer&) { send(leSendDone, 0); };
  e.OnTimeout = [send](uint8_t, std::span<const uint8_t>, int, const std::string&) { send(leTimeout, 0); };
  e.OnReply = [send](uint8_t, std::span<const uint8_t> body, int, const std::string&) {
    // The four bytes at offset 4 of the reply body; the queuing test compares them with the value
    // that each query carried.
    send(leReply, platform::LoadU32(body.data() + 4));
  };
  e.OnProgress = [send](int, int64_t soFar, int64_t, uint8_t) { send(leProgress, soFar); };
}

// Valid only inside the window handler, while the sender is still blocked.
const TNotice& NoticeOf(uintptr_t wParam) { return *reinterpret_cast<const TNotice*>(wParam); }

}  // namespace

TEST(LinkThreadWindow, NotificationsAreHandledOnTheWindowThreadWhileTheLinkWaits) {
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  auto link = std::make_unique<TUdpInspect>(UdpSettings(buffer), CorvanePolicy(ShortTiming()));
  auto card = TTestCard::OverUdp(link->BoundPort());
  platform::TWaitableEvent done;
  std::vector<TLinkEventKind> kinds;
  bool allOnThisThread = true;
  const auto self = std::this_thread::get_id();
  // The handler runs only when the test thread pumps, so each notice must arrive on this thread.
  platform::TMessageWindow window([&](uint32_t msg, uintptr_t w, intptr_t) {
    EXPECT_EQ(msg, kNotify);
    allOnThisThread &= std::this_thread::get_id() == self;
    kinds.push_back(NoticeOf(w).Kind);
    if (NoticeOf(w).Kind == leSendDone) done.Set();
    return 0;
  });
  NotifyWindow(*link, window.Handle());
  ASSERT_TRUE(link->Start());
  link->QueueData(Pattern(3000, 4), card->Port(), "127.0.0.1", card->Address());
  ASSERT_TRUE(platform::PumpUntil(done, kGenerous));
  EXPECT_TRUE(allOnThisThread);
  // Six progress notices for the 3000-byte transfer under a burst of one, and the send-done must
  // come last.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), leProgress), 6);  // one per answered block
  EXPECT_EQ(kinds.back(), leSendDone);
  // Destroys the link while the window still exists; in reverse declaration order the window would
  // go first, before the link stops.
  link.reset();
}

TEST(LinkThreadWindow, AHandlerThatQueuesMoreWorkDoesNotDeadlock) {
  std::vector<uint8_t> buffer(1024);
  auto link = std::make_unique<TUdpInspect>(UdpSettings(buffer), PanelcastPolicy(Options(), ShortTiming()));
  auto card = TTestCard::OverUdp(link->BoundPort());
  card->SetAnswer(ckQuery, 1);
  platform::TWaitableEvent done;
  std::vector<int64_t> answered;
  // Queues the next query from inside a notification, while the link thread waits for this handler
  // to return.
  platform::TMessageWindow window([&](uint32_t, uintptr_t w, intptr_t) {
    if (NoticeOf(w).Kind != leReply) return 0;
    answered.push_back(NoticeOf(w).Value);
    // Each new query carries the count answered so far, so the replies must read 0 to 4 in order.
    if (answered.size() < 5)
      link->QueueCommand(Command(ckQuery, card->Address(), uint32_t(answered.size())), card->Port(), "127.0.0.1",
                         card->Address());
    else
      done.Set();
    return 0;
  });
  NotifyWindow(*link, window.Handle());
  ASSERT_TRUE(link->Start());
  link->QueueCommand(Command(ckQuery, card->Address(), 0), card->Port(), "127.0.0.1", card->Address());
  ASSERT_TRUE(platform::PumpUntil(done, kGenerous));
  EXPECT_EQ(answered, (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

TEST(LinkThreadWindow, AHandlerThatClosesItsOwnLinkDoesNotDeadlock) {
  std::vector<uint8_t> buffer(1024);
  std::unique_ptr<TUdpInspect> link =
      std::make_unique<TUdpInspect>(UdpSettings(buffer), CorvanePolicy(ShortTiming()));
  const uint16_t port = link->BoundPort();
  auto card = TTestCard::OverUdp(port);
  platform::TWaitableEvent done;
  bool reopened = false;
  platform::TMessageWindow window([&](uint32_t, uintptr_t w, intptr_t) {
    // After the reset, further notices find no link and are ignored.
    if (NoticeOf(w).Kind != leSendDone || !link) return 0;
    // The link thread is blocked in the notification at this point, so the destructor must finish
    // without waiting on that thread's return.
    link.reset();  // from inside the link's own notification
    // The port is free again at once: the same local port opens for a new link.
    TUdpInspect again(UdpSettings(buffer, port), CorvanePolicy(ShortTiming()));
    reopened = again.Opened();
    done.Set();
    return 0;
  });
  NotifyWindow(*link, window.Handle());
  ASSERT_TRUE(link->Start());
  link->QueueData(Pattern(700, 5), card->Port(), "127.0.0.1", card->Address());
  ASSERT_TRUE(platform::PumpUntil(done, kGenerous));
  EXPECT_FALSE(link);
  EXPECT_TRUE(reopened);
}

// The close happens on the link thread itself, inside OnSendDone; the mutex guards `closed` and
// the wait runs on the test thread.
TEST(LinkThreadWindow, AnEventHandlerOnTheLinkThreadMayCloseItsLink) {
  std::vector<uint8_t> buffer(1024);
  auto link = std::make_unique<TUdpInspect>(UdpSettings(buffer), PanelcastPolicy(Options(), ShortTiming()));
  auto card = TTestCard::OverUdp(link->BoundPort());
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  link->Events().OnSendDone = [&](uint8_t, const TLinkPeer&) {
    std::lock_guard lock(mutex);
    link.reset();  // on the link thread itself
    closed = true;
    changed.notify_all();
  };
  ASSERT_TRUE(link->Start());
  link->QueueData(Pattern(100, 7), card->Port(), "127.0.0.1", card->Address());
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kGenerous), [&] { return closed; }));
}

TEST(LinkThreadWindow, ClosingALinkWhileItSendsNotificationsCompletes) {
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  auto link = std::make_unique<TUdpInspect>(UdpSettings(buffer), CorvanePolicy(ShortTiming()));
  auto card = TTestCard::OverUdp(link->BoundPort());
  int notices = 0;
  platform::TMessageWindow window([&](uint32_t, uintptr_t, intptr_t) {
    ++notices;
    return 0;
  });
  NotifyWindow(*link, window.Handle());
  ASSERT_TRUE(link->Start());
  // A 400 kB push from the card raises many notifications, so the link thread soon blocks on one.
  card->Push(Pattern(400 * 1024, 6), 8);
  // Wait until the link thread is blocked sending us a notification, then close it from here.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerous);
  while (platform::PendingMessages() == 0 && std::chrono::steady_clock::now() < deadline) platform::WaitMessage(10);
  ASSERT_GT(platform::PendingMessages(), 0u);
  // This thread does not pump before the reset, so the destructor has to handle the pending notice
  // itself.
  link.reset();  // pumps the notification it is blocked on, then joins
  EXPECT_GT(notices, 0);
  EXPECT_EQ(platform::PendingMessages(), 0u);
}

TEST(LinkThreadClose, ClosingFromAnEventHandsOverTheRestOfItsPass) {
  // The link runs on a fake clock that starts at 1000 and moves only when the test sets it.
  platform::TFakeClock clock(1000);
  TLinkTiming timing = ShortTiming();
  timing.AnswerTimeoutMs = 100;
  // With T at 100 and no resends, each piece of work times out after its first attempt.
  timing.Retries = 0;
  std::vector<uint8_t> buffer(1024);
  TUdpInspect link(UdpSettings(buffer), CorvanePolicy(timing), clock);
  platform::TUdpSocket silent;  // a card that never answers
  ASSERT_TRUE(silent.Bind(0));

  std::mutex mutex;
  std::condition_variable changed;
  int timeoutsRaised = 0;
  std::vector<TLinkEvent> handedOver;
  link.Events().OnTimeout = [&](uint8_t, std::span<const uint8_t>, int, const std::string&) {
    {
      std::lock_guard lock(mutex);
      ++timeoutsRaised;
    }
    // The events of this pass that have not been raised yet go to the callback instead of the
    // handlers.
    link.Close([&](std::vector<TLinkEvent> events) {
      std::lock_guard inner(mutex);
      for (auto& e : events) handedOver.push_back(std::move(e));
      changed.notify_all();
    });
  };
  ASSERT_TRUE(link.Start());
  auto query = Command(ckQuery, 7);
  // The transfer is queued before the command, so its time-out is raised first.
  link.QueueData(Pattern(600, 1), silent.LocalPort(), "127.0.0.1", 7);
  link.QueueCommand(query, silent.LocalPort(), "127.0.0.1", 7);
  // Both go out at once; then both time out in the same pass of the loop.
  uint8_t frame[2048];
  uint32_t ip;
  uint16_t port;
  // Reads both frames, so both deadlines are set at 1000 before the clock moves.
  for (int i = 0; i < 2; ++i) {
    pollfd p{silent.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kGenerous), 1);
    silent.ReceiveFrom(frame, sizeof frame, ip, port);
  }
  // 5000 is past both deadlines (1000 + 100), so both expire in the same pass.
  clock.Set(5000);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(kGenerous), [&] { return !handedOver.empty(); }));
  EXPECT_EQ(timeoutsRaised, 1);  // the transfer's, whose handler closed the link
  ASSERT_EQ(handedOver.size(), 1u);
  EXPECT_EQ(handedOver[0].Kind, leTimeout);
  EXPECT_EQ(handedOver[0].Body, query);  // the command's time-out came in the same pass
}
