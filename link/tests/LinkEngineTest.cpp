// The link protocol on a virtual clock, in both variants. A small card is played by the tests
// themselves: bodies are built by hand and every frame the engine sends is decoded and read.
#include "link/LinkEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

#include "platform/base/ByteOrder.h"

using namespace cardlink;

namespace {

// Tests the link engine in both variants, Corvane and Panelcast, with the tests playing the card's
// side themselves. Bodies are built with Message and Reply, wrapped by EncodeFrameBytes and fed to
// a THarness, which owns one engine, a virtual clock and the outbox. After every call into the
// engine, Drain decodes each frame the engine sent into a queue and collects pauses and events for
// the test to read. Tick and RunUntil move the clock and run the engine's send timers and then its
// receive time-out. TWire joins two harnesses back to back and carries frames between them,
// dropping or doubling one chosen frame.
enum TVariant { vCorvane, vPanelcast };

// Gives each instantiation a readable suffix, so a failure names its variant as Corvane or
// Panelcast.
std::string VariantName(const testing::TestParamInfo<TVariant>& info) {
  return info.param == vCorvane ? "Corvane" : "Panelcast";
}

// Peer kind given to MakePeer and to the UDP traits; the serial traits use 0 instead.
constexpr uint16_t kUdpKind = 2;
// The card's link address: the source of the bodies the tests play, and the destination of
// everything the host sends to the card.
constexpr uint8_t kCard = 7;

// Under these traits a read that begins with 0x55 and ends with 0xAA is taken whole as one frame,
// as UdpDatagramsFramedAtBothEndsAreOneFrame shows; a read that does not begin with 0x55 is
// reassembled as a stream.
TLinkTraits UdpTraits() { return TLinkTraits{kUdpKind, true, false}; }
// Used where a byte stream is split across reads, and where Corvane pauses after a frame it sends.
TLinkTraits SerialTraits() { return TLinkTraits{0, false, true}; }

// Packs a message head and appends the payload. The defaults make it a frame from the card to the
// host, so most tests pass only kind and value; the value is a block number, an end number or a
// byte count, depending on the kind.
std::vector<uint8_t> Message(uint16_t kind, uint32_t value, std::span<const uint8_t> payload = {},
                             uint8_t source = kCard, uint8_t destination = kHostAddress) {
  std::vector<uint8_t> body(kMessageHeadSize);
  PackMessageHead(TMessageHead{kind, source, destination, value}, body.data());
  body.insert(body.end(), payload.begin(), payload.end());
  return body;
}

// Builds an answer to the host: a reply head naming the answered kind, the number it answers and a
// status, then any payload. For block and end answers the number is the block or end number; for
// the host's start the tests answer with 0.
std::vector<uint8_t> Reply(uint16_t answered, uint32_t number, uint16_t status, std::span<const uint8_t> payload = {},
                           uint8_t source = kCard) {
  TReplyHead r;
  r.Source = source;
  r.Destination = kHostAddress;
  r.Number = number;
  r.AnsweredKind = answered;
  r.Status = status;
  std::vector<uint8_t> body(kReplyHeadSize);
  PackReplyHead(r, body.data());
  body.insert(body.end(), payload.begin(), payload.end());
  return body;
}

// Deterministic data. The i >> 9 term raises each 512-byte block by one, because i * 31 alone
// repeats every 256 bytes: with seed 1 byte 0 is 1 and byte 512 is 2, since 512 * 31 is 0 modulo
// 256. A block copied to the wrong place therefore shows up, and a different seed gives a
// duplicate bytes that differ from the original.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + seed + (i >> 9));
  return v;
}

// A frame the engine sent, decoded.
struct TSent {
  // The decoded body, head included.
  std::vector<uint8_t> Body;
  // The peer the engine addressed the frame to.
  TLinkPeer Peer;
  // The virtual clock when the frame was drained, used to check how resends are spaced.
  int64_t At = 0;
  // Kind is the first 16 bits of a message head and Value the 32 bits at offset 4; for an answer
  // body use AsReply, whose fields come from UnpackReplyHead.
  uint16_t Kind() const { return platform::LoadU16(Body.data()); }
  uint32_t Value() const { return platform::LoadU32(Body.data() + 4); }
  TReplyHead AsReply() const { return *UnpackReplyHead(Body); }
  // Payload length after the head; DataIsCutIntoBlocksWithTheEndNumberOnePastTheLast reads the
  // same payload from offset 8.
  size_t PayloadSize() const { return Body.size() - kMessageHeadSize; }
};

// Owns one engine with its policy, traits, receive buffer, clock and outbox. Each call into the
// engine is followed by Drain, so tests read the results from sent, pauses and events, never from
// the outbox; tests also read and set the public fields directly.
class THarness {
 public:
  // The buffer is filled with 0xEE so a test can prove the engine wrote nothing past the data or
  // into a refused block. The 10 ms SerialPauseMs is the pause
  // SerialLinesPauseAfterEachFrameInCorvaneOnly expects.
  THarness(TVariant variant, TLinkTraits traits, size_t bufferSize = 64 * 1024) : traits_(traits) {
    TLinkTiming timing;
    timing.SerialPauseMs = 10;
    buffer.assign(bufferSize, 0xEE);
    policy = variant == vCorvane ? CorvanePolicy(timing) : PanelcastPolicy(options, timing);
    Rebuild();
  }

  // T, R and W for either variant.
  void SetTiming(int64_t t, int r, int w) {
    options.TimeoutMs = int(t);
    options.Retries = r;
    options.Burst = w;
    policy.Timing.AnswerTimeoutMs = t;
    policy.Timing.Retries = r;
    policy.Timing.Burst = w;
    Rebuild();
  }

  // A new engine over the same buffer; the old engine goes away with all of its state.
  void Rebuild() { engine = std::make_unique<TLinkEngine>(policy, traits_, buffer); }

  // Gives the engine raw bytes as if read from `from` at the current clock, then drains.
  void FeedBytes(std::span<const uint8_t> bytes, const TLinkPeer& from) {
    engine->Receive(bytes, from, now, out);
    Drain();
  }
  void Feed(const std::vector<uint8_t>& body) { Feed(body, card); }
  // Wraps the body in a complete frame first, as a peer would send it.
  void Feed(const std::vector<uint8_t>& body, const TLinkPeer& from) { FeedBytes(EncodeFrameBytes(body), from); }

  // One pass of the loop that read nothing, after moving the clock.
  void Tick(int64_t ms = 0) {
    // On each pass the send timers run before the receive time-out is checked.
    now += ms;
    engine->RunSendTimers(now, out);
    engine->CheckReceiveTimeout(now, out);
    Drain();
  }

  // Ticks until the clock reaches `until`, stepping to each deadline as a link thread would.
  void RunUntil(int64_t until) {
    // The first tick lets anything already due go out before deadlines are examined.
    Tick();
    while (true) {
      // Stepping one deadline at a time ticks each one at its exact time, so resends land on
      // multiples of the time-out. The max keeps the clock from going backwards when a deadline
      // already lies behind it.
      auto next = engine->NextDeadline();
      if (!next || *next > until) break;
      now = std::max(now, *next);
      Tick();
    }
    // A final tick at `until` itself, even when no deadline falls there.
    now = until;
    Tick();
  }

  // Plays a well-behaved card for the host's outgoing transfer until nothing more is sent.
  void AnswerEverything() {
    // Pops each frame, logs it and at once answers it as accepted: a start with 0, a block or an
    // end with its own number. Each answer's effects land in sent straight away, so the loop runs
    // until the engine sends nothing more; the guard stops a transfer that never ends.
    for (size_t guard = 0; guard < 100000 && !sent.empty(); ++guard) {
      TSent s = sent.front();
      sent.pop_front();
      log.push_back(s);
      switch (s.Kind()) {
        case ckStart: Feed(Reply(ckStart, 0, kStatusAccepted)); break;
        case ckBlock: Feed(Reply(ckBlock, s.Value(), kStatusAccepted)); break;
        case ckEnd: Feed(Reply(ckEnd, s.Value(), kStatusAccepted)); break;
        default: break;
      }
    }
  }

  // On an empty queue this records a failure and returns a frame of kind 0xFFFF, so the test can
  // go on without reading from an empty deque.
  TSent PopSent() {
    EXPECT_FALSE(sent.empty());
    if (sent.empty()) return TSent{Message(0xFFFF, 0), {}, 0};
    TSent s = sent.front();
    sent.pop_front();
    return s;
  }
  // Returns every frame not yet popped, oldest first, and clears the queue.
  std::vector<TSent> TakeSent() {
    std::vector<TSent> v(sent.begin(), sent.end());
    sent.clear();
    return v;
  }
  std::vector<TLinkEvent> TakeEvents() {
    // Clearing after the move puts the vector back into a known empty state.
    auto v = std::move(events);
    events.clear();
    return v;
  }
  // Filters without clearing, so repeated calls see all events since construction or the last
  // TakeEvents.
  std::vector<TLinkEvent> EventsOf(TLinkEventKind kind) {
    std::vector<TLinkEvent> v;
    for (auto& e : events)
      if (e.Kind == kind) v.push_back(e);
    return v;
  }

  // The Panelcast policy is built from these; SetTiming changes them.
  TTransferOptions options;
  TLinkPolicy policy;
  // The engine assembles incoming data here; its size limits an incoming transfer, as
  // OversizedOrOverflowingBlocksWriteNothingOutsideTheBuffer shows.
  std::vector<uint8_t> buffer;
  std::unique_ptr<TLinkEngine> engine;
  int64_t now = 1'000'000;
  TLinkOutbox out;
  // Frames not yet popped by the test; log keeps the ones AnswerEverything has handled.
  std::deque<TSent> sent;
  std::vector<TSent> log;
  std::vector<TLinkEvent> events;
  // Lengths of the pause actions the engine asked for.
  std::vector<int64_t> pauses;
  TLinkPeer card = MakePeer(kUdpKind, 6666, "127.0.0.1");

 private:
  // Sorts the outbox: each send action is decoded back into a body, pauses and events are kept,
  // and the outbox is cleared for the next call.
  void Drain() {
    for (auto& a : out) {
      if (auto* s = std::get_if<TSendAction>(&a)) {
        // A frame decodes to at most kMaxFrame bytes. A zero result fails the test, but the frame
        // is still queued as an empty body.
        uint8_t body[kMaxFrame];
        size_t n = DecodeFrame(s->Frame.data(), uint16_t(s->Frame.size()), body);
        EXPECT_GT(n, 0u) << "the engine sent a frame that does not decode";
        sent.push_back(TSent{std::vector<uint8_t>(body, body + n), s->Peer, now});
      } else if (auto* p = std::get_if<TPauseAction>(&a)) {
        pauses.push_back(p->Ms);
      } else {
        // Any other outbox entry is an event.
        events.push_back(std::get<TLinkEvent>(a));
      }
    }
    out.clear();
  }
  TLinkTraits traits_;
};

// Parameterised on the variant, so each TEST_P runs once for Corvane and once for Panelcast.
class LinkEngine : public testing::TestWithParam<TVariant> {};
INSTANTIATE_TEST_SUITE_P(Variants, LinkEngine, testing::Values(vCorvane, vPanelcast), VariantName);

// ---- framing and reassembly ----

TEST_P(LinkEngine, ReassemblesFramesFromAByteStream) {
  // Card messages come out as leReply events whose value is read back at offset 4, so each case
  // checks which frames got through.
  auto cardMessage = [](uint32_t v) { return EncodeFrameBytes(Message(ckCardMessage, v)); };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<uint8_t> noise{0x01, 0xAA, 0xBB, 0x33};
  const std::vector<uint8_t> five = cardMessage(5);
  // Without its last three bytes this frame never ends, so frame 4 is read only if its 0x55
  // restarts framing.
  const std::vector<uint8_t> truncated = [&] {
    auto f = cardMessage(99);
    f.resize(f.size() - 3);  // no CRC end, no 0xAA
    return f;
  }();
  // A start byte followed by filler up to kMaxFrame. The {0x00, 0xAA} fed next would end this
  // frame if it had not been dropped, and frame 6 must still come through after it.
  const std::vector<uint8_t> runaway = [] {
    std::vector<uint8_t> f{0x55};
    f.resize(kMaxFrame, 0x11);  // 1046 bytes without an end
    return f;
  }();

  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> chunks;  // fed one after another
    std::vector<uint32_t> values;              // card messages that must come through
  } cases[] = {
      {"two frames in one chunk", {join({cardMessage(1), cardMessage(2)})}, {1, 2}},
      {"bytes before the start are ignored", {join({noise, cardMessage(3)})}, {3}},
      {"a second 0x55 restarts the frame", {join({truncated, cardMessage(4)})}, {4}},
      {"a frame split over reads", {std::vector<uint8_t>(five.begin(), five.begin() + 4),
                                    std::vector<uint8_t>(five.begin() + 4, five.end())},
       {5}},
      {"a runaway frame is dropped at 1046 bytes", {runaway, {0x00, 0xAA}, cardMessage(6)}, {6}},
  };
  for (const auto& c : cases) {
    // A fresh harness for each case keeps one case's partial frame out of the next.
    THarness h(GetParam(), SerialTraits());
    for (const auto& chunk : c.chunks) h.FeedBytes(chunk, h.card);
    std::vector<uint32_t> got;
    for (auto& e : h.EventsOf(leReply)) got.push_back(platform::LoadU32(e.Body.data() + 4));
    EXPECT_EQ(got, c.values) << c.name;
  }
}

TEST_P(LinkEngine, UdpDatagramsFramedAtBothEndsAreOneFrame) {
  THarness h(GetParam(), UdpTraits());
  auto one = EncodeFrameBytes(Message(ckCardMessage, 1));
  auto two = EncodeFrameBytes(Message(ckCardMessage, 2));
  std::vector<uint8_t> both = one;
  both.insert(both.end(), two.begin(), two.end());
  h.FeedBytes(one, h.card);
  EXPECT_EQ(h.EventsOf(leReply).size(), 1u);
  h.FeedBytes(both, h.card);  // begins with 0x55 and ends with 0xAA: one frame, bad CRC
  EXPECT_EQ(h.EventsOf(leReply).size(), 1u);
  std::vector<uint8_t> led{0x00};
  led.insert(led.end(), two.begin(), two.end());
  h.FeedBytes(led, h.card);  // does not begin with 0x55: reassembled byte by byte
  EXPECT_EQ(h.EventsOf(leReply).size(), 2u);
}

TEST_P(LinkEngine, DropsShortBodiesAndFramesForOtherAddresses) {
  THarness h(GetParam(), UdpTraits());
  h.Feed(std::vector<uint8_t>{100, 0, kCard, 0, 0, 0, 0});  // 7 bytes: no head
  h.Feed(Message(ckCardMessage, 0, {}, kCard, 3));           // for address 3, not the host
  // Addressed to 1; the test expects no event from it, so here it is not a frame for the host.
  h.Feed(Message(ckReadParams, 0, {}, kCard, 1));
  // With a query outstanding, an answer of its kind would complete it; the shortened answer must
  // leave it outstanding.
  h.engine->QueueCommand(Message(ckQuery, 0, {}, kHostAddress, kCard), 6666, "127.0.0.1", kCard);
  h.Tick();
  auto reply = Reply(ckQuery, 0, 1);
  reply.resize(11);  // kind 3 shorter than its 12-byte head
  h.Feed(reply);
  EXPECT_TRUE(h.events.empty());
  EXPECT_TRUE(h.engine->CommandOutstanding());
}

TEST_P(LinkEngine, CardMessagesAndRequestsAreRaisedNotAnswered) {
  THarness h(GetParam(), UdpTraits());
  auto other = MakePeer(kUdpKind, 7000, "127.0.0.2");
  h.Feed(Message(ckCardMessage, 42), other);
  h.Feed(Message(ckReadParams, 0), other);
  // Both frames come from another peer, and the events keep that peer: the card message as leReply
  // with its port and IP, the request as leRequest with the peer itself. Neither is answered.
  auto events = h.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Kind, leReply);
  EXPECT_EQ(events[0].CardPort, 7000);
  EXPECT_EQ(events[0].CardIp, "127.0.0.2");
  EXPECT_EQ(events[0].Body, Message(ckCardMessage, 42));
  EXPECT_EQ(events[1].Kind, leRequest);
  EXPECT_EQ(events[1].Peer, other);
  EXPECT_TRUE(h.sent.empty());
}

// ---- the host receiving ----

TEST_P(LinkEngine, ReceiveWindowAcceptsBasePlus31AndRefusesBasePlus32) {
  // With the base at 1, blocks 1 and 32 lie inside the window and are answered with their own
  // number. Blocks 33, 0 and 0xFFFFFFFF lie outside and are refused, and the refusal carries 1,
  // the block the host still waits for. 0xFFFFFFFF is refused even though adding one to it wraps
  // to 0.
  struct Case {
    uint32_t block;
    uint16_t status;
    uint32_t number;
  } cases[] = {{1, 1, 1}, {32, 1, 32}, {33, 0, 1}, {0, 0, 1}, {0xFFFFFFFF, 0, 1}};
  for (const auto& c : cases) {
    THarness h(GetParam(), UdpTraits());
    // A size of 100000 leaves room for block 32, which ends at 32 * 512 = 16384, so only the
    // window decides.
    h.Feed(Message(ckStart, 100000));
    ASSERT_EQ(h.PopSent().AsReply().Status, kStatusAccepted);
    h.Feed(Message(ckBlock, c.block, Pattern(512)));
    TReplyHead r = h.PopSent().AsReply();
    EXPECT_EQ(r.AnsweredKind, ckBlock) << c.block;
    EXPECT_EQ(r.Status, c.status) << c.block;
    EXPECT_EQ(r.Number, c.number) << c.block;
    EXPECT_EQ(r.Destination, kCard);
  }
}

TEST_P(LinkEngine, OutOfOrderAndDuplicateBlocksAssembleTheData) {
  THarness h(GetParam(), UdpTraits());
  // 1300 bytes make blocks of 512, 512 and 276, so the end number is 4.
  auto data = Pattern(1300);
  auto block = [&](uint32_t n) {
    // Block n starts at (n - 1) * 512; the last block is shorter.
    size_t off = (n - 1) * 512;
    return std::span<const uint8_t>(data).subspan(off, std::min<size_t>(512, data.size() - off));
  };
  h.Feed(Message(ckStart, uint32_t(data.size())));
  h.Feed(Message(ckBlock, 1, block(1)));
  h.Feed(Message(ckBlock, 3, block(3)));
  // After blocks 1 and 3 the base stops at 2, the first block still missing.
  EXPECT_EQ(h.engine->ReceiveBase(), 2u);
  // A duplicate is acknowledged again and not copied again.
  h.Feed(Message(ckBlock, 3, Pattern(data.size() - 1024, 77)));
  h.Feed(Message(ckBlock, 2, block(2)));
  EXPECT_EQ(h.engine->ReceiveBase(), 4u);  // 1, 3, 2 leave the base at 4

  auto replies = h.TakeSent();
  // Five answers: the start, 1, 3, the duplicate of 3 and then 2; replies[3] answers the
  // duplicate.
  ASSERT_EQ(replies.size(), 5u);
  for (auto& s : replies) EXPECT_EQ(s.AsReply().Status, kStatusAccepted);
  EXPECT_EQ(replies[3].AsReply().Number, 3u);
  // Once the window has moved on, an old block is acknowledged as received and not copied.
  h.Feed(Message(ckBlock, 1, Pattern(512, 99)));
  TReplyHead old = h.PopSent().AsReply();
  EXPECT_EQ(old.AnsweredKind, ckBlock);
  EXPECT_EQ(old.Status, kStatusAccepted);
  EXPECT_EQ(old.Number, 1u);
  EXPECT_EQ(h.engine->ReceiveBase(), 4u);

  // One progress event for each block copied the first time; the duplicate and the old block raise
  // none. Direction 2 is what receiving reports, against 1 when sending in
  // BurstsOfFourFollowTheNewestAnswer.
  auto progress = h.EventsOf(leProgress);
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress.back().Direction, 2);
  EXPECT_EQ(progress.back().SoFar, 1300);
  EXPECT_EQ(progress.back().Total, 1300);
  EXPECT_EQ(progress.back().Address, kHostAddress);

  // The end carries 4, one past the last block.
  h.Feed(Message(ckEnd, 4));
  TReplyHead end = h.PopSent().AsReply();
  EXPECT_EQ(end.AnsweredKind, ckEnd);
  EXPECT_EQ(end.Status, kStatusAccepted);
  // The delivery names the card and its peer. Buffer must equal the original data, which the
  // duplicate and old-block payloads would have spoiled had they been copied.
  auto done = h.EventsOf(leDataReceived);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].Total, 1300);
  EXPECT_EQ(done[0].Address, kCard);
  EXPECT_EQ(done[0].Peer, h.card);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), done[0].Buffer.begin()));
  EXPECT_EQ(h.buffer[1300], 0xEE);  // nothing written past the data
  EXPECT_FALSE(h.engine->Receiving());
}

TEST_P(LinkEngine, EndWithBlocksMissingAsksForThemAndLaterTimesOut) {
  THarness h(GetParam(), UdpTraits());
  // 2048 bytes make blocks 1-4. Only 1 and 3 arrive, so block 2 is the first gap, and the end
  // carries 5.
  h.Feed(Message(ckStart, 2048));
  h.Feed(Message(ckBlock, 1, Pattern(512)));
  h.Feed(Message(ckBlock, 3, Pattern(512)));
  h.TakeSent();
  // An end that comes while blocks are missing is refused as kAnsweredBlocksMissing, naming the
  // first gap, and receiving goes on.
  h.Feed(Message(ckEnd, 5));
  TReplyHead r = h.PopSent().AsReply();
  EXPECT_EQ(r.AnsweredKind, kAnsweredBlocksMissing);
  EXPECT_EQ(r.Status, kStatusRefused);
  EXPECT_EQ(r.Number, 2u);
  EXPECT_TRUE(h.engine->Receiving());
  // The card gives up: the waiting caller hears of it instead of waiting forever.
  h.RunUntil(h.now + 20000);
  // The 20000 ms inactivity limit ends the transfer with a single time-out that names the card and
  // its peer and carries no body.
  auto timeouts = h.EventsOf(leTimeout);
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].Address, kCard);
  EXPECT_EQ(timeouts[0].CardPort, 6666);
  EXPECT_EQ(timeouts[0].CardIp, "127.0.0.1");
  EXPECT_TRUE(timeouts[0].Body.empty());
  EXPECT_FALSE(h.engine->Receiving());
}

TEST_P(LinkEngine, InactivityLimitRunsFromTheLastStartOrBlock) {
  THarness h(GetParam(), UdpTraits());
  h.Feed(Message(ckStart, 4096));
  // The limit runs 20000 ms from the start.
  EXPECT_EQ(h.engine->NextDeadline(), h.now + 20000);
  h.Tick(15000);
  // A block 15000 ms in moves the limit to 20000 ms after the block: 19999 ms later nothing has
  // happened, and 1 ms more ends the transfer.
  h.Feed(Message(ckBlock, 1, Pattern(512)));
  h.Tick(19999);
  EXPECT_TRUE(h.EventsOf(leTimeout).empty());
  EXPECT_TRUE(h.engine->Receiving());
  h.Tick(1);
  EXPECT_EQ(h.EventsOf(leTimeout).size(), 1u);
  EXPECT_FALSE(h.engine->Receiving());
  // After the time-out a new start is accepted, and one from another card while receiving is
  // ignored.
  h.TakeSent();
  h.Feed(Message(ckStart, 10));
  EXPECT_EQ(h.TakeSent().size(), 1u);
  // Source kCard + 1 on the same peer, while the new 10-byte transfer is running: no answer at
  // all.
  h.Feed(Message(ckStart, 10, {}, kCard + 1));
  EXPECT_TRUE(h.TakeSent().empty());
}

TEST_P(LinkEngine, OversizedOrOverflowingBlocksWriteNothingOutsideTheBuffer) {
  THarness h(GetParam(), UdpTraits(), 1000);  // room for one block and a part of the second
  h.Feed(Message(ckStart, 4096));
  h.TakeSent();
  h.Feed(Message(ckBlock, 1, Pattern(513)));  // larger than any block: dropped unanswered
  EXPECT_TRUE(h.TakeSent().empty());
  EXPECT_EQ(h.buffer[0], 0xEE);
  h.Feed(Message(ckBlock, 1, Pattern(512)));
  EXPECT_EQ(h.PopSent().AsReply().Status, kStatusAccepted);
  h.Feed(Message(ckBlock, 2, Pattern(512)));  // 512 + 512 > 1000
  TReplyHead r = h.PopSent().AsReply();
  EXPECT_EQ(r.AnsweredKind, kAnsweredBufferOverflow);
  EXPECT_EQ(r.Status, kStatusRefused);
  // Block 2 would start at offset 512; that byte is still 0xEE, so nothing was written there.
  EXPECT_EQ(h.buffer[512], 0xEE);
  EXPECT_FALSE(h.engine->Receiving());
  // The overflow ends in a time-out event, once, so no caller waits for the data forever.
  EXPECT_EQ(h.EventsOf(leTimeout).size(), 1u);
  // Another 30000 ms is past any inactivity limit, and still no second time-out is raised.
  h.RunUntil(h.now + 30000);
  EXPECT_EQ(h.EventsOf(leTimeout).size(), 1u);
}

// ---- the host receiving: lost answers and repeated frames ----

TEST_P(LinkEngine, OnlyTheRememberedSenderRestartsATransferInProgress) {
  struct Case {
    const char* name;
    uint8_t source;
    TLinkPeer peer;
    bool restarts;
  } cases[] = {
      {"the same card again", kCard, MakePeer(kUdpKind, 6666, "127.0.0.1"), true},
      {"another address on the same peer", kCard + 1, MakePeer(kUdpKind, 6666, "127.0.0.1"), false},
      {"the same address from another port", kCard, MakePeer(kUdpKind, 6667, "127.0.0.1"), false},
      {"the same address from another IP", kCard, MakePeer(kUdpKind, 6666, "127.0.0.2"), false},
  };
  // In each case a 3000-byte transfer from kCard at the harness card's peer has received blocks 1
  // and 2 when a new start arrives. Only a start matching both the address and the peer restarts
  // the transfer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THarness h(GetParam(), UdpTraits());
    h.Feed(Message(ckStart, 3000));
    h.Feed(Message(ckBlock, 1, Pattern(512)));
    h.Feed(Message(ckBlock, 2, Pattern(512)));
    h.TakeSent();
    // One second later, so the deadline of a restart can be told apart from the one the last block
    // set.
    h.Tick(1000);
    h.Feed(Message(ckStart, 700, {}, c.source), c.peer);
    auto sent = h.TakeSent();
    if (c.restarts) {
      // A fresh start: answered as the first was, the window back at 1, a new deadline.
      ASSERT_EQ(sent.size(), 1u);
      TReplyHead r = sent[0].AsReply();
      EXPECT_EQ(r.AnsweredKind, ckStart);
      EXPECT_EQ(r.Status, kStatusAccepted);
      EXPECT_EQ(r.Number, 700u);
      EXPECT_EQ(sent[0].Peer, c.peer);
      EXPECT_EQ(h.engine->ReceiveBase(), 1u);
      EXPECT_EQ(h.engine->NextDeadline(), h.now + 20000);
      h.Feed(Message(ckBlock, 1, Pattern(512, 5)));
      // 512 + 188 = 700, so end 3 closes the restarted transfer.
      h.Feed(Message(ckBlock, 2, Pattern(188, 6)));
      auto progress = h.EventsOf(leProgress);
      EXPECT_EQ(progress.back().SoFar, 700);  // counted afresh, against the new size
      EXPECT_EQ(progress.back().Total, 700);
      h.Feed(Message(ckEnd, 3));
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(h.engine->ReceiveBase(), 3u);  // the transfer in progress goes on
      // Blocks 3-5 of 512 bytes and block 6 of 3000 - 5 * 512 = 440 bytes complete the original
      // 3000; end 7 is one past block 6.
      for (uint32_t n = 3; n <= 6; ++n) h.Feed(Message(ckBlock, n, Pattern(n < 6 ? 512 : 3000 - 5 * 512)));
      h.Feed(Message(ckEnd, 7));
    }
    auto done = h.EventsOf(leDataReceived);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].Total, c.restarts ? 700 : 3000);
    // Neither path leaves a time-out behind, from the replaced transfer or from the ignored start.
    EXPECT_TRUE(h.EventsOf(leTimeout).empty());
  }
}

TEST_P(LinkEngine, ARepeatedEndIsAnsweredAgainOnlyForTheTransferJustCompleted) {
  const TLinkPeer card = MakePeer(kUdpKind, 6666, "127.0.0.1");
  struct Case {
    const char* name;
    uint8_t source;
    TLinkPeer peer;
    uint32_t end;
    bool answered;
  } cases[] = {
      {"the same end from the same card", kCard, card, 3, true},
      {"another end number", kCard, card, 4, false},
      {"another address", kCard + 1, card, 3, false},
      {"another peer", kCard, MakePeer(kUdpKind, 6666, "127.0.0.3"), 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THarness h(GetParam(), UdpTraits());
    auto data = Pattern(1000);
    // 1000 bytes: block 1 of 512, block 2 of 488, end 3.
    h.Feed(Message(ckStart, 1000));
    h.Feed(Message(ckBlock, 1, std::span(data).first(512)));
    h.Feed(Message(ckBlock, 2, std::span(data).subspan(512)));
    h.Feed(Message(ckEnd, 3));
    ASSERT_EQ(h.EventsOf(leDataReceived).size(), 1u);
    h.TakeSent();
    // Each case repeats the end with one thing changed. Only the exact source, peer and number of
    // the transfer just delivered get the answer again, and it goes back to the original card.
    h.Feed(Message(ckEnd, c.end, {}, c.source), c.peer);
    auto sent = h.TakeSent();
    ASSERT_EQ(sent.size(), c.answered ? 1u : 0u);
    if (c.answered) {
      TReplyHead r = sent[0].AsReply();
      EXPECT_EQ(r.AnsweredKind, ckEnd);
      EXPECT_EQ(r.Status, kStatusAccepted);
      EXPECT_EQ(r.Number, 3u);
      EXPECT_EQ(sent[0].Peer, card);
    }
    EXPECT_EQ(h.EventsOf(leDataReceived).size(), 1u);  // delivered once, whatever came after
    EXPECT_FALSE(h.engine->Receiving());
    EXPECT_TRUE(h.EventsOf(leTimeout).empty());
  }

  // Once another transfer has started and ended, the old end is a stranger.
  THarness h(GetParam(), UdpTraits());
  // A transfer of zero bytes: start 0, then end 1 with no block, as the sending side also shows in
  // DataIsCutIntoBlocksWithTheEndNumberOnePastTheLast.
  h.Feed(Message(ckStart, 0));
  h.Feed(Message(ckEnd, 1));
  const TLinkPeer other = MakePeer(kUdpKind, 7000, "127.0.0.2");
  // Card 9, on another peer, completes its own zero-byte transfer, so the end remembered is now
  // card 9's.
  h.Feed(Message(ckStart, 0, {}, 9), other);
  h.Feed(Message(ckEnd, 1, {}, 9), other);
  h.TakeSent();
  h.Feed(Message(ckEnd, 1));
  EXPECT_TRUE(h.TakeSent().empty());
  h.Feed(Message(ckEnd, 1, {}, 9), other);
  EXPECT_EQ(h.TakeSent().size(), 1u);
  EXPECT_EQ(h.EventsOf(leDataReceived).size(), 2u);
}

// Two engines of one variant back to back on the virtual clock: the card's side pushes a
// transfer, the host's side receives it. Frames cross a wire that loses or repeats the first
// frame a fault picks.
class TWire {
 public:
  // One fault. It is matched against the first frame in its direction with that kind and, if Value
  // is set, that number, and is used up there. Copies 0 drops the frame; 2 feeds it twice.
  struct TFault {
    bool ToHost = true;          // a frame of the card's, else an answer of the host's
    uint16_t Kind = 0;           // message kind; for answers the answered kind
    std::optional<uint32_t> Value{};  // block or end number
    int Copies = 0;              // 0 lost, 2 repeated
  };

  // Both harnesses use the UDP traits, 3 retries and the given time-out and burst; their clocks
  // start equal and move together.
  TWire(TVariant variant, int64_t timeout, int burst) : cardSide_(variant, UdpTraits()), hostSide_(variant, UdpTraits()) {
    cardSide_.SetTiming(timeout, 3, burst);
    hostSide_.SetTiming(timeout, 3, burst);
    hostSide_.now = cardSide_.now;
  }

  // Runs `data` across until both sides are idle; the time it took.
  int64_t Transfer(const std::vector<uint8_t>& data, std::optional<TFault> fault) {
    fault_ = fault;
    const int64_t t0 = cardSide_.now;
    cardSide_.engine->QueueData(data, 1025, "127.0.0.2", kHostAddress);
    for (int guard = 0; guard < 10000; ++guard) {
      // Each round ticks both sides and carries frames until both are quiet. The clocks jump to
      // the earliest deadline of either side only when nothing is in flight.
      cardSide_.Tick();
      hostSide_.Tick();
      if (!cardSide_.sent.empty() || !hostSide_.sent.empty()) {
        Carry();
        continue;
      }
      std::optional<int64_t> next;
      for (auto* side : {&cardSide_, &hostSide_})
        if (auto t = side->engine->NextDeadline()) next = next ? std::min(*next, *t) : *t;
      // The host's inactivity limit alone is left once the card gave up or finished.
      if (!next || (!cardSide_.engine->TransferStarted() && !cardSide_.engine->QueuedTransfers())) break;
      // Both clocks move together and never go backwards.
      cardSide_.now = hostSide_.now = std::max(cardSide_.now, *next);
    }
    // The time from queuing to the first leSendDone of the card side, as Carry recorded it.
    return doneAt_ - t0;
  }

  THarness& Card() { return cardSide_; }
  THarness& Host() { return hostSide_; }
  // Frames the card sent of `kind`, by value.
  std::map<uint32_t, int> CardSent(uint16_t kind) const {
    std::map<uint32_t, int> m;
    for (auto& s : cardLog_)
      if (s.Kind() == kind) ++m[s.Value()];
    return m;
  }

 private:
  void Carry() {
    while (!cardSide_.sent.empty() || !hostSide_.sent.empty()) {
      // Within a round the card side's frames are carried first.
      bool toHost = !cardSide_.sent.empty();
      THarness& from = toHost ? cardSide_ : hostSide_;
      THarness& to = toHost ? hostSide_ : cardSide_;
      TSent s = from.PopSent();
      if (toHost) cardLog_.push_back(s);
      int copies = 1;
      if (fault_ && fault_->ToHost == toHost) {
        // For an answer, the fault matches the kind answered and the reply's number.
        uint16_t kind = toHost ? s.Kind() : s.AsReply().AnsweredKind;
        uint32_t value = toHost ? s.Value() : s.AsReply().Number;
        if (kind == fault_->Kind && (!fault_->Value || *fault_->Value == value)) {
          copies = fault_->Copies;
          fault_.reset();
        }
      }
      const TLinkPeer peer = toHost ? MakePeer(kUdpKind, 6666, "127.0.0.1") : MakePeer(kUdpKind, 1025, "127.0.0.2");
      for (int i = 0; i < copies; ++i) to.Feed(s.Body, peer);
      // Only the clock at the first leSendDone is kept.
      if (!cardSide_.EventsOf(leSendDone).empty() && doneAt_ == 0) doneAt_ = cardSide_.now;
    }
  }

  THarness cardSide_;
  THarness hostSide_;
  std::optional<TFault> fault_;
  std::vector<TSent> cardLog_;
  int64_t doneAt_ = 0;
};

TEST_P(LinkEngine, ALostAnswerOrARepeatedBlockCostsAtMostOneTimeOut) {
  constexpr int64_t T = 300;
  const auto data = Pattern(20 * 512 + 77);  // blocks 1-21, end 22
  // took is an upper bound on Transfer's result: 0 when nothing waits on a time-out, since the
  // clock moves only while neither side sends, and T when a lost answer must be waited out once.
  // starts is 2 when the start answer is lost and the start goes out again.
  struct Case {
    const char* name;
    std::optional<TWire::TFault> fault;
    int starts;   // sent by the card
    int64_t took;  // at most
  } cases[] = {
      {"nothing lost", {}, 1, 0},
      {"the start answer lost", TWire::TFault{false, ckStart, {}, 0}, 2, T},
      {"the end answer lost", TWire::TFault{false, ckEnd, {}, 0}, 1, T},
      {"block 1 repeated", TWire::TFault{true, ckBlock, 1u, 2}, 1, 0},
      {"block 9 repeated", TWire::TFault{true, ckBlock, 9u, 2}, 1, 0},
      {"a block answer repeated", TWire::TFault{false, ckBlock, 3u, 2}, 1, 0},
  };
  // Every case runs with bursts of 1 and 4.
  for (int burst : {1, 4}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", burst " + std::to_string(burst));
      TWire wire(GetParam(), T, burst);
      EXPECT_LE(wire.Transfer(data, c.fault), c.took);
      EXPECT_EQ(wire.Card().EventsOf(leSendDone).size(), 1u);
      EXPECT_TRUE(wire.Card().EventsOf(leTimeout).empty());
      auto received = wire.Host().EventsOf(leDataReceived);
      EXPECT_EQ(received.size(), 1u);
      if (!received.empty()) {
        EXPECT_EQ(received[0].Total, int64_t(data.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), received[0].Buffer.begin()));
      }
      EXPECT_TRUE(wire.Host().EventsOf(leTimeout).empty());
      EXPECT_FALSE(wire.Host().engine->Receiving());
      // Starts carry the value 0, so CardSent(ckStart)[0] counts them.
      EXPECT_EQ(wire.CardSent(ckStart)[0], c.starts);
      // Every block went out once: a repeat never sends the card back over what arrived.
      auto blocks = wire.CardSent(ckBlock);
      // 21 distinct block numbers, each sent exactly once.
      EXPECT_EQ(blocks.size(), 21u);
      for (auto [number, times] : blocks) EXPECT_EQ(times, 1) << "block " << number;
    }
  }
}

// ---- the host sending ----

TEST_P(LinkEngine, DataIsCutIntoBlocksWithTheEndNumberOnePastTheLast) {
  struct Case {
    size_t size;
    std::vector<size_t> blocks;  // payload sizes of blocks 1, 2, ...
    uint32_t end;
  } cases[] = {{0, {}, 1}, {1, {1}, 2}, {512, {512}, 2}, {1024, {512, 512}, 3}, {1025, {512, 512, 1}, 4}};
  for (const auto& c : cases) {
    THarness h(GetParam(), UdpTraits());
    h.SetTiming(2500, 3, 1);
    auto data = Pattern(c.size);
    // Sent to the harness card's own peer and address, which the loop checks on every frame.
    ASSERT_TRUE(h.engine->QueueData(data, 6666, "127.0.0.1", kCard));
    h.Tick();
    h.AnswerEverything();
    std::vector<size_t> blocks;
    std::vector<uint8_t> joined;
    uint32_t end = 0;
    // Each block's value must be its position counting from 1; the payloads from offset 8 are
    // joined to rebuild the data.
    for (auto& s : h.log) {
      if (s.Kind() == ckBlock) {
        EXPECT_EQ(s.Value(), blocks.size() + 1);
        blocks.push_back(s.PayloadSize());
        joined.insert(joined.end(), s.Body.begin() + 8, s.Body.end());
      }
      if (s.Kind() == ckEnd) end = s.Value();
      // Byte 2, the source, is the host; byte 3, the destination, is the card.
      EXPECT_EQ(s.Body[2], kHostAddress);
      EXPECT_EQ(s.Body[3], kCard);
      EXPECT_EQ(s.Peer, h.card);
    }
    EXPECT_EQ(h.log.front().Kind(), ckStart);
    // The host's start carries 0, where the card's starts in the receiving tests carry the size.
    EXPECT_EQ(h.log.front().Value(), 0u);
    EXPECT_EQ(blocks, c.blocks) << c.size;
    EXPECT_EQ(end, c.end) << c.size;
    EXPECT_EQ(joined, data);
    auto done = h.EventsOf(leSendDone);
    ASSERT_EQ(done.size(), 1u) << c.size;
    EXPECT_EQ(done[0].Address, kCard);
    // After leSendDone nothing is left queued or started.
    EXPECT_EQ(h.engine->QueuedTransfers(), 0u);
    EXPECT_FALSE(h.engine->TransferStarted());
  }
}

TEST_P(LinkEngine, BurstsOfFourFollowTheNewestAnswer) {
  THarness h(GetParam(), UdpTraits());
  // Burst 4: the start answer lets four blocks out at once.
  h.SetTiming(2500, 3, 4);
  h.engine->QueueData(Pattern(20 * 512), 6666, "127.0.0.1", kCard);
  h.Tick();
  EXPECT_EQ(h.PopSent().Kind(), ckStart);
  auto numbers = [&] {
    std::vector<uint32_t> v;
    for (auto& s : h.TakeSent()) {
      EXPECT_EQ(s.Kind(), ckBlock);
      v.push_back(s.Value());
    }
    return v;
  };
  h.Feed(Reply(ckStart, 0, 1));
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{1, 2, 3, 4}));
  h.Feed(Reply(ckBlock, 4, 1));  // the newest block: four more
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{5, 6, 7, 8}));
  h.Feed(Reply(ckBlock, 1, 1));  // an older one: one more
  EXPECT_EQ(numbers(), (std::vector<uint32_t>{9}));
  // Progress counts what the card confirmed; the older answer tells nothing new.
  auto progress = h.EventsOf(leProgress);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].Direction, 1);
  // 4 * 512 = 2048 bytes confirmed, out of 10240.
  EXPECT_EQ(progress[0].SoFar, 4 * 512);
  EXPECT_EQ(progress[0].Total, 20 * 512);
}

// Send progress rises to the total and reaches it once, whatever the burst, however the data
// ends within its last block, and also when the card's answer to the last block is lost.
TEST_P(LinkEngine, SendProgressRisesToTheTotalOnce) {
  // The sizes end the data at different points within a 512-byte block: 1 byte, one full block, 5
  // * 512 + 440, 10 * 512 + 244 and 195 * 512 + 228.
  for (size_t size : {size_t(1), size_t(512), size_t(3000), size_t(5364), size_t(100068)}) {
    for (int burst : {1, 4}) {
      for (bool lastAnswerLost : {false, true}) {
        SCOPED_TRACE(std::to_string(size) + " bytes, burst " + std::to_string(burst) +
                     (lastAnswerLost ? ", last block answer lost" : ""));
        THarness h(GetParam(), UdpTraits());
        h.SetTiming(2500, 3, burst);
        ASSERT_TRUE(h.engine->QueueData(Pattern(size), 6666, "127.0.0.1", kCard));
        h.Tick();
        // The last block number, rounded up: 3000 gives (3000 + 511) / 512 = 6.
        const uint32_t last = uint32_t((size + 511) / 512);
        bool lose = lastAnswerLost;
        // Each round answers one frame at once as accepted. When nothing is waiting, 2500 ms pass
        // so that the time-out sends again.
        for (size_t guard = 0; guard < 10000 && h.EventsOf(leSendDone).empty(); ++guard) {
          if (h.sent.empty()) {
            h.Tick(2500);  // a lost answer: the time-out sends again
            continue;
          }
          TSent sent = h.PopSent();
          // The first copy of the last block is swallowed; its resend must not raise a second
          // progress event at the total.
          if (sent.Kind() == ckBlock && lose && sent.Value() == last) {
            lose = false;
            continue;
          }
          h.Feed(Reply(sent.Kind(), sent.Kind() == ckStart ? 0 : sent.Value(), kStatusAccepted));
        }
        ASSERT_EQ(h.EventsOf(leSendDone).size(), 1u);
        int64_t before = 0;
        int atTotal = 0;
        // Only progress before leSendDone counts. Each event must carry the full total and rise
        // strictly without passing it, and exactly one must equal it.
        for (const TLinkEvent& e : h.events) {
          if (e.Kind == leSendDone) break;
          if (e.Kind != leProgress) continue;
          EXPECT_EQ(e.Total, int64_t(size));
          EXPECT_GT(e.SoFar, before);
          EXPECT_LE(e.SoFar, int64_t(size));
          atTotal += e.SoFar == int64_t(size);
          before = e.SoFar;
        }
        EXPECT_EQ(atTotal, 1);
        EXPECT_EQ(h.EventsOf(leProgress).back().SoFar, int64_t(size));
      }
    }
  }
}

// A card that answers a block with "receive buffer overflow" has dropped the transfer: the
// library hears of it at once and the transfer ends; the editor's link lets its time-outs end it.
TEST_P(LinkEngine, OverflowAnswerEndsTheTransferWhereThePolicySaysSo) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(300, 2, 1);
  ASSERT_TRUE(h.engine->QueueData(Pattern(4 * 512), 6666, "127.0.0.1", kCard));
  // A second transfer is queued behind the first, to show it can start once the first has ended.
  ASSERT_TRUE(h.engine->QueueData(Pattern(100), 6666, "127.0.0.1", kCard));
  h.Tick();
  h.Feed(Reply(ckStart, 0, kStatusAccepted));
  h.Feed(Reply(ckBlock, 1, kStatusAccepted));
  h.TakeSent();
  h.TakeEvents();
  h.Feed(Reply(kAnsweredBufferOverflow, 2, kStatusRefused, {}, kCard + 1));  // another card's
  EXPECT_TRUE(h.TakeEvents().empty());
  EXPECT_TRUE(h.engine->BlocksFlowing());
  h.Feed(Reply(kAnsweredBufferOverflow, 2, kStatusRefused));
  // Corvane ignores the overflow answer: blocks keep flowing, and only its time-outs can end the
  // transfer.
  if (GetParam() == vCorvane) {
    EXPECT_TRUE(h.TakeEvents().empty());
    EXPECT_TRUE(h.engine->BlocksFlowing());
    return;
  }
  // Panelcast passes the answer on as leReply, with its number and the card's peer, then raises a
  // time-out with no body; the queued 100-byte transfer stays.
  const auto events = h.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Kind, leReply);
  EXPECT_EQ(events[0].Address, kCard);
  EXPECT_EQ(UnpackReplyHead(events[0].Body)->AnsweredKind, kAnsweredBufferOverflow);
  EXPECT_EQ(UnpackReplyHead(events[0].Body)->Number, 2u);
  EXPECT_EQ(events[0].CardPort, 6666);
  EXPECT_EQ(events[0].CardIp, "127.0.0.1");
  EXPECT_EQ(events[1].Kind, leTimeout);
  EXPECT_TRUE(events[1].Body.empty());
  EXPECT_EQ(h.engine->QueuedTransfers(), 1u);
  // The next transfer starts on the next pass.
  h.Tick();
  EXPECT_EQ(h.PopSent().Kind(), ckStart);
}

TEST_P(LinkEngine, UnansweredStartGoesOutOnePlusRTimesThenTimesOut) {
  for (int retries : {2, 6}) {
    THarness h(GetParam(), UdpTraits());
    h.SetTiming(300, retries, 1);
    h.engine->QueueData(Pattern(100), 6666, "127.0.0.1", kCard);
    const int64_t t0 = h.now;
    // Sends are expected at t0, t0 + 300, up to t0 + 300 * R: with R = 2, at 0, 300 and 600.
    // Running to t0 + 300 * (R + 2) leaves a whole further wait for the time-out.
    h.RunUntil(t0 + 300 * (retries + 2));
    auto sent = h.TakeSent();
    ASSERT_EQ(sent.size(), size_t(1 + retries)) << retries;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].Kind(), ckStart);
      EXPECT_EQ(sent[i].At, t0 + 300 * int64_t(i));
    }
    auto timeouts = h.EventsOf(leTimeout);
    ASSERT_EQ(timeouts.size(), 1u);
    EXPECT_TRUE(timeouts[0].Body.empty());  // a transfer has no command data
    EXPECT_EQ(timeouts[0].Address, kCard);
    EXPECT_EQ(timeouts[0].CardPort, 6666);
    EXPECT_EQ(h.engine->QueuedTransfers(), 0u);
    EXPECT_EQ(h.engine->NextDeadline(), std::nullopt);  // idle again
  }
}

TEST_P(LinkEngine, TimeoutResendGoesToTheTransfersOwnCard) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(300, 3, 1);
  h.engine->QueueData(Pattern(2000), 6666, "127.0.0.1", kCard);
  h.Tick();
  h.Feed(Reply(ckStart, 0, 1));
  h.TakeSent();
  // Another card talks meanwhile; the resend still goes to the transfer's card.
  auto stranger = MakePeer(kUdpKind, 9999, "127.0.0.9");
  // A card message from another peer arrives while the host waits for the answer to block 1.
  h.Feed(Message(ckCardMessage, 1), stranger);
  // 300 ms without an answer: exactly one frame goes out again, to the transfer's own card.
  h.Tick(300);
  auto resend = h.TakeSent();
  ASSERT_EQ(resend.size(), 1u);
  EXPECT_EQ(resend[0].Peer, h.card);
}

TEST_P(LinkEngine, NegativeBlockAnswerFollowsTheVariant) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 4);
  h.engine->QueueData(Pattern(20 * 512), 6666, "127.0.0.1", kCard);
  h.Tick();
  h.Feed(Reply(ckStart, 0, 1));
  h.TakeSent();  // blocks 1-4
  h.Feed(Reply(ckBlock, 2, kStatusRefused));  // resend from 2
  auto sent = h.TakeSent();
  // Only block 2 goes out again.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Value(), 2u);
  h.Feed(Reply(ckBlock, 2, kStatusAccepted));
  std::vector<uint32_t> numbers;
  for (auto& s : h.TakeSent()) numbers.push_back(s.Value());
  // Corvane sent block 2 once and goes on from 5 (one block: 2 is not its newest); Panelcast
  // went back, so 2 is its newest and a whole burst follows from 3.
  const std::vector<uint32_t> expected =
      GetParam() == vCorvane ? std::vector<uint32_t>{5} : std::vector<uint32_t>{3, 4, 5, 6};
  EXPECT_EQ(numbers, expected);
}

TEST_P(LinkEngine, AnswersAskingForBlocksThatNeverWereAreIgnored) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(300, 2, 1);
  h.engine->QueueData(Pattern(1000), 6666, "127.0.0.1", kCard);  // blocks 1-2, end 3
  h.Tick();
  h.Feed(Reply(ckStart, 0, 1));
  h.TakeSent();
  // Block 0 never existed, block 4 is past the two blocks this transfer has, and 0x80000000 is no
  // end number it used; none of them causes a send.
  h.Feed(Reply(ckBlock, 0, kStatusRefused));
  h.Feed(Reply(ckBlock, 4, kStatusAccepted));
  h.Feed(Reply(ckEnd, 0x80000000u, kStatusRefused));
  EXPECT_TRUE(h.TakeSent().empty());
  // Bogus answers do not keep the transfer alive: it still times out.
  h.RunUntil(h.now + 300 * 4);
  EXPECT_EQ(h.EventsOf(leTimeout).size(), 1u);
}

TEST_P(LinkEngine, EndAnsweredWithMissingBlocksResendsFromThere) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 1);
  // 1024 bytes: blocks 1 and 2, end 3.
  h.engine->QueueData(Pattern(1024), 6666, "127.0.0.1", kCard);
  h.Tick();
  h.Feed(Reply(ckStart, 0, 1));
  h.Feed(Reply(ckBlock, 1, 1));
  h.Feed(Reply(ckBlock, 2, 1));
  auto sent = h.TakeSent();
  ASSERT_EQ(sent.back().Kind(), ckEnd);
  h.Feed(Reply(ckEnd, 2, kStatusRefused));  // the card is missing block 2
  sent = h.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Kind(), ckBlock);
  EXPECT_EQ(sent[0].Value(), 2u);
}

TEST_P(LinkEngine, AnEndAnswerBeforeTheEndWasSentCompletesNothing) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 1);
  h.engine->QueueData(Pattern(2000), 6666, "127.0.0.1", kCard);  // blocks 1-4, end 5
  h.Tick();
  h.Feed(Reply(ckStart, 0, 1));
  h.Feed(Reply(ckBlock, 1, 1));
  h.TakeSent();
  // A late duplicate of an earlier transfer's end answer arrives while blocks still flow.
  h.Feed(Reply(ckEnd, 3, kStatusAccepted));
  EXPECT_TRUE(h.EventsOf(leSendDone).empty());
  // With burst 1, answers to blocks 2-4 let the end, 5, go out.
  for (uint32_t block = 2; block <= 4; ++block) h.Feed(Reply(ckBlock, block, 1));
  auto sent = h.TakeSent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().Kind(), ckEnd);
  EXPECT_EQ(sent.back().Value(), 5u);
  EXPECT_TRUE(h.EventsOf(leSendDone).empty());
  h.Feed(Reply(ckEnd, 5, kStatusAccepted));
  EXPECT_EQ(h.EventsOf(leSendDone).size(), 1u);
}

// ---- commands ----

TEST_P(LinkEngine, CommandWaitsForAnAnswerOfItsOwnKind) {
  THarness h(GetParam(), UdpTraits());
  // A 400 ms time-out for the command.
  h.SetTiming(400, 3, 1);
  auto query = Message(ckQuery, 0, {}, kHostAddress, kCard);
  ASSERT_TRUE(h.engine->QueueCommand(query, 6666, "127.0.0.1", kCard));
  h.Tick();
  auto sent = h.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Body, query);
  h.Feed(Reply(ckReadPower, 0, 1));  // an answer of another kind
  EXPECT_TRUE(h.engine->CommandOutstanding());
  EXPECT_TRUE(h.events.empty());
  // 399 ms in, there is still no event.
  h.Tick(399);
  EXPECT_TRUE(h.events.empty());
  h.Tick(1);  // commands are not resent: the time-out carries the command's data
  auto timeouts = h.EventsOf(leTimeout);
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].Body, query);
  EXPECT_TRUE(h.TakeSent().empty());

  // A second one is answered: the whole body comes back.
  std::vector<uint8_t> params = Pattern(112);
  // The answer carries 112 bytes of parameters after its reply head, and the event gives back the
  // whole body.
  h.engine->QueueCommand(Message(ckReadParams, 0, {}, kHostAddress, kCard), 6666, "127.0.0.1", kCard);
  h.Tick();
  EXPECT_EQ(h.TakeSent().size(), 1u);
  auto answer = Reply(ckReadParams, 0, 1, params);
  h.Feed(answer);
  auto replies = h.EventsOf(leReply);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].Body, answer);
  EXPECT_EQ(replies[0].CardPort, 6666);
  EXPECT_EQ(replies[0].CardIp, "127.0.0.1");
  EXPECT_FALSE(h.engine->CommandOutstanding());
}

TEST_P(LinkEngine, TransferAndCommandRunSideBySide) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 1);
  h.engine->QueueData(Pattern(600), 6666, "127.0.0.1", kCard);
  h.engine->QueueCommand(Message(ckQuery, 0, {}, kHostAddress, kCard), 6666, "127.0.0.1", kCard);
  h.Tick();
  auto sent = h.TakeSent();
  // One pass sends both the transfer's start and the command, start first: the command does not
  // wait for the transfer.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Kind(), ckStart);
  EXPECT_EQ(sent[1].Kind(), ckQuery);
}

TEST_P(LinkEngine, GapsAndImmediateStartFollowTheVariant) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 1);
  h.engine->QueueData(Pattern(10), 6666, "127.0.0.1", kCard);
  h.engine->QueueData(Pattern(10), 6666, "127.0.0.1", kCard);
  h.Tick();
  h.AnswerEverything();  // only the first transfer runs: the second waits its turn
  EXPECT_EQ(h.EventsOf(leSendDone).size(), 1u);
  h.log.clear();
  // 499 ms into the gap after the first transfer ended.
  h.Tick(499);
  // Corvane waits 500 ms before the queued transfer; Panelcast starts it on the next pass.
  EXPECT_EQ(h.sent.size(), GetParam() == vCorvane ? 0u : 1u);
  h.Tick(1);
  EXPECT_EQ(h.sent.size(), 1u);
  h.AnswerEverything();
  EXPECT_EQ(h.EventsOf(leSendDone).size(), 2u);

  // An item appended to an idle queue starts at once, even inside the gap.
  h.engine->QueueData(Pattern(10), 6666, "127.0.0.1", kCard);
  // The clock has not moved since the second transfer ended, so under Corvane this is still inside
  // its 500 ms gap.
  h.Tick();
  EXPECT_EQ(h.sent.size(), 1u);
}

TEST_P(LinkEngine, CommandsWithoutReplyExistOnlyInCorvane) {
  THarness h(GetParam(), UdpTraits());
  auto campaign = Message(ckCampaignTime, 0, Pattern(16), 255, kCard);
  // Panelcast refuses QueueCommandNoReply, and the test ends there.
  bool queued = h.engine->QueueCommandNoReply(campaign, 6666, "127.0.0.1", kCard);
  EXPECT_EQ(queued, GetParam() == vCorvane);
  if (!queued) return;
  h.engine->QueueCommand(Message(ckQuery, 0, {}, kHostAddress, kCard), 6666, "127.0.0.1", kCard);
  // Two passes are run. By then both frames must be out, the campaign time first, and only the
  // query leaves a command outstanding.
  h.Tick();
  h.Tick();
  auto sent = h.TakeSent();
  ASSERT_EQ(sent.size(), 2u);  // the campaign time is freed at once; the query follows
  EXPECT_EQ(sent[0].Body, campaign);
  EXPECT_EQ(sent[1].Kind(), ckQuery);
  EXPECT_TRUE(h.engine->CommandOutstanding());
}

TEST_P(LinkEngine, RefusesWhatItCannotQueue) {
  THarness h(GetParam(), UdpTraits());
  // Seven bytes cannot hold a head; a body of kMaxFrame bytes is refused as too long.
  std::vector<uint8_t> shortBody(7);
  EXPECT_FALSE(h.engine->QueueCommand(shortBody, 6666, "127.0.0.1", kCard));
  std::vector<uint8_t> longBody(kMaxFrame);
  EXPECT_FALSE(h.engine->QueueCommand(longBody, 6666, "127.0.0.1", kCard));
  uint8_t one = 0;
  // One byte over kMaxTransferSize is refused.
  EXPECT_FALSE(h.engine->QueueData(std::span<const uint8_t>(&one, kMaxTransferSize + 1), 6666, "127.0.0.1", kCard));
  // Nothing that was refused lands in either queue.
  EXPECT_EQ(h.engine->QueuedCommands() + h.engine->QueuedTransfers(), 0u);
}

TEST_P(LinkEngine, AbandoningEndsEveryItemInHandAsATimeOut) {
  THarness h(GetParam(), UdpTraits());
  h.SetTiming(2500, 3, 1);
  // In flight: a started transfer and an outstanding command; queued behind them: one of each.
  h.engine->QueueData(Pattern(2000), 6001, "127.0.0.1", 1);
  h.engine->QueueData(Pattern(10), 6002, "127.0.0.2", 2);
  auto query = Message(ckQuery, 0, {}, kHostAddress, 3);
  auto power = Message(ckSetPower, 1, {}, kHostAddress, 4);
  h.engine->QueueCommand(query, 6003, "127.0.0.3", 3);
  h.engine->QueueCommand(power, 6004, "127.0.0.4", 4);
  if (GetParam() == vCorvane)
    h.engine->QueueCommandNoReply(Message(ckCampaignTime, 0, Pattern(16), 255, 5), 6005, "127.0.0.5", 5);
  // And an incoming transfer from card 9.
  h.Feed(Message(ckStart, 100, {}, 9), MakePeer(kUdpKind, 7009, "127.0.0.9"));
  // One pass starts the first transfer and sends the first command; the second of each stays
  // queued.
  h.Tick();
  ASSERT_TRUE(h.engine->TransferStarted());
  ASSERT_TRUE(h.engine->CommandOutstanding());
  h.TakeEvents();

  // AbandonAll writes into the outbox directly, without Drain, so the events are read in the order
  // emitted.
  h.engine->AbandonAll(h.out);
  std::vector<TLinkEvent> got;
  for (auto& a : h.out) got.push_back(std::get<TLinkEvent>(a));
  h.out.clear();
  // Expected order: the incoming transfer, the started transfer, the queued transfer, the
  // outstanding command, then the queued command. Transfers carry empty bodies; commands carry
  // their own bodies.
  struct Want {
    uint8_t Address;
    int Port;
    const char* Ip;
    std::vector<uint8_t> Body;
  } want[] = {{9, 7009, "127.0.0.9", {}}, {1, 6001, "127.0.0.1", {}}, {2, 6002, "127.0.0.2", {}},
              {3, 6003, "127.0.0.3", query}, {4, 6004, "127.0.0.4", power}};
  ASSERT_EQ(got.size(), std::size(want));  // the campaign time awaits nothing and is dropped
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Kind, leTimeout) << i;
    EXPECT_EQ(got[i].Address, want[i].Address) << i;
    EXPECT_EQ(got[i].CardPort, want[i].Port) << i;
    EXPECT_EQ(got[i].CardIp, want[i].Ip) << i;
    EXPECT_EQ(got[i].Body, want[i].Body) << i;
  }
  // Afterwards nothing remains and no deadline is set.
  EXPECT_FALSE(h.engine->Receiving());
  EXPECT_FALSE(h.engine->TransferStarted());
  EXPECT_FALSE(h.engine->CommandOutstanding());
  EXPECT_EQ(h.engine->QueuedTransfers() + h.engine->QueuedCommands(), 0u);
  EXPECT_FALSE(h.engine->NextDeadline());
}

TEST_P(LinkEngine, SerialLinesPauseAfterEachFrameInCorvaneOnly) {
  THarness serial(GetParam(), SerialTraits());
  // Answering the start sends one frame; Corvane over serial then asks for the 10 ms SerialPauseMs
  // set in the harness.
  serial.Feed(Message(ckStart, 10));
  EXPECT_EQ(serial.pauses, GetParam() == vCorvane ? std::vector<int64_t>{10} : std::vector<int64_t>{});
  THarness udp(GetParam(), UdpTraits());
  udp.Feed(Message(ckStart, 10));
  EXPECT_TRUE(udp.pauses.empty());
}

TEST_P(LinkEngine, DeadlinesSurviveTheOld32BitWrap) {
  // 0xFFFFFFFF - 100 puts the 2500 ms deadline past the largest 32-bit millisecond count, and 1 <<
  // 40 lies far beyond it. Commands are not sent again, so the single time-out at exactly 2500 ms
  // is all that is checked.
  for (int64_t start : {int64_t(0xFFFFFFFF) - 100, int64_t(1) << 40}) {
    THarness h(GetParam(), UdpTraits());
    // The clock is set before SetTiming, which rebuilds the engine but keeps now.
    h.now = start;
    h.SetTiming(2500, 1, 1);
    h.engine->QueueCommand(Message(ckQuery, 0, {}, kHostAddress, kCard), 6666, "127.0.0.1", kCard);
    h.Tick();
    h.Tick(2499);
    EXPECT_TRUE(h.events.empty()) << start;
    h.Tick(1);
    EXPECT_EQ(h.EventsOf(leTimeout).size(), 1u) << start;
  }
}

TEST(LinkEnginePanelcast, OptionsTakeEffectAtTheNextUse) {
  TTransferOptions options;
  std::vector<uint8_t> buffer(1024);
  // Built straight from PanelcastPolicy with local options that change after construction; the
  // test expects a new value to apply when a wait starts, not to a wait already running.
  TLinkEngine engine(PanelcastPolicy(options), UdpTraits(), buffer);
  TLinkOutbox out;
  options.TimeoutMs = 100;
  options.Retries = 0;
  engine.QueueData(Pattern(10), 6666, "127.0.0.1", kCard);
  // At time 0 the start goes out with a wait of TimeoutMs, 100.
  engine.RunSendTimers(0, out);
  EXPECT_EQ(engine.NextDeadline(), 100);
  options.TimeoutMs = 5000;  // the running wait keeps its deadline
  // At 100 the wait runs out, and with 0 retries the transfer ends, leaving the queue empty.
  engine.RunSendTimers(100, out);
  EXPECT_EQ(engine.QueuedTransfers(), 0u);
  engine.QueueData(Pattern(10), 6666, "127.0.0.1", kCard);
  // A new transfer at 200 uses the new 5000, so its deadline is 5200.
  engine.RunSendTimers(200, out);
  EXPECT_EQ(engine.NextDeadline(), 5200);
}

}  // namespace
