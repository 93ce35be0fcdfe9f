/*
 * Runs the card protocol without touching a port: the link thread passes in received bytes and the
 * current time (Receive, RunSendTimers, CheckReceiveTimeout), and each call appends actions
 * (frames to send, pauses, events) to an outbox that the caller carries out after leaving the
 * lock. Callers append transfers and commands to two queues, and only the head of each is ever in
 * flight. A transfer goes out as a start message, numbered blocks sent in bursts, and an end
 * message; a command is sent whole and waits for one reply. Incoming transfers are collected into
 * the caller's buffer through a sliding window. NextDeadline tells the thread when the next call
 * is due.
 */
#include "LinkEngine.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/base/ByteOrder.h"

namespace cardlink {

// The port is stored in network byte order. The IP text is copied into a zero-terminated buffer,
// cut at the first NUL or at kIpTextSize characters, because a string_view need not be terminated.
// Ip is set only when inet_pton accepts the text.
TLinkPeer MakePeer(uint16_t kind, int port, std::string_view ipText) {
  TLinkPeer peer;
  peer.Kind = kind;
  peer.Port = htons(uint16_t(port));
  char text[kIpTextSize + 1] = {};
  size_t n = std::min({ipText.size(), ipText.find('\0'), kIpTextSize});
  std::memcpy(text, ipText.data(), n);
  in_addr addr{};
  if (inet_pton(AF_INET, text, &addr) == 1) peer.Ip = addr.s_addr;
  return peer;
}

// The inverse of MakePeer's htons, so MakePeer(kind, 5000, ip) gives back 5000 here.
int PeerPort(const TLinkPeer& peer) { return ntohs(peer.Port); }

std::string PeerIpText(const TLinkPeer& peer) {
  in_addr addr{};
  addr.s_addr = peer.Ip;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, text, sizeof text);
  return text;
}

namespace {

// An answer from `source` about a queued item, raised with the item's card port and IP.
TLinkEvent ReplyEvent(uint8_t source, std::span<const uint8_t> body, const TQueueItem& item) {
  TLinkEvent e;
  e.Kind = leReply;
  e.Address = source;
  e.Body.assign(body.begin(), body.end());
  e.CardPort = item.Port;
  e.CardIp = item.Ip;
  return e;
}

}  // namespace

// Only the timing is set; every other policy field keeps its default.
TLinkPolicy CorvanePolicy(const TLinkTiming& timing) {
  TLinkPolicy p;
  p.Timing = timing;
  return p;
}

// Stores a pointer to `options`, not a copy, so the options must outlive the policy.
// AnswerTimeout, Retries and Burst load its atomics on each call, so a change takes effect on a
// running link.
TLinkPolicy PanelcastPolicy(const TTransferOptions& options, const TLinkTiming& timing) {
  TLinkPolicy p;
  p.Timing = timing;
  p.Options = &options;
  p.Gaps = false;
  p.CommandsWithoutReply = false;
  p.PauseOnSerialLines = false;
  p.Resend = brGoBack;
  p.OverflowEndsTransfer = true;
  return p;
}

std::vector<uint8_t> ReplyFrame(const TReplyHead& head, std::span<const uint8_t> payload) {
  uint8_t packed[kReplyHeadSize];
  PackReplyHead(head, packed);
  // Answer payloads are small (a parameter block at most); a frame cannot carry more anyway.
  size_t count = std::min(payload.size(), kMaxFrame - 2 - kReplyHeadSize);
  // The vector is sized for the worst-case encoding and then shrunk to the length EncodeFrame
  // actually wrote.
  std::vector<uint8_t> frame(EncodedFrameCapacity(kReplyHeadSize + count));
  frame.resize(EncodeFrame(packed, kReplyHeadSize, payload.data(), uint16_t(count), frame.data()));
  return frame;
}

TLinkEngine::TLinkEngine(const TLinkPolicy& policy, const TLinkTraits& traits, std::span<uint8_t> receiveBuffer)
    : policy_(policy), traits_(traits), buffer_(receiveBuffer) {
  // Reserving kMaxFrame means FeedByte never reallocates, since it drops any frame that reaches
  // that size.
  frame_.reserve(kMaxFrame);
}

int64_t TLinkEngine::AnswerTimeout() const {
  // Clamped to at least 1 ms, so a zero or negative setting still puts the deadline after `now`
  // instead of expiring at once.
  int64_t t = policy_.Options ? policy_.Options->TimeoutMs.load() : policy_.Timing.AnswerTimeoutMs;
  return std::max<int64_t>(t, 1);
}

int TLinkEngine::Retries() const {
  return std::max(policy_.Options ? policy_.Options->Retries.load() : policy_.Timing.Retries, 0);
}

int TLinkEngine::Burst() const {
  // At least 1, so SendBurst always sends one message. Retries above is clamped to at least 0.
  return std::max(policy_.Options ? policy_.Options->Burst.load() : policy_.Timing.Burst, 1);
}

// ---- caller side ----

bool TLinkEngine::QueueData(std::span<const uint8_t> data, int port, std::string_view ip, uint8_t address) {
  if (data.size() > kMaxTransferSize) return false;
  auto item = MakeQueueItem(data.data(), data.size(), port, ip, address, true);
  if (!item) return false;
  if (transfers_.AppendNode(std::move(*item)) < 0) return false;
  // With gaps enabled and no transfer in progress, INT64_MIN makes the next RunSendTimers start
  // this transfer without waiting.
  if (policy_.Gaps && !started_) transferDeadline_ = INT64_MIN;
  return true;
}

bool TLinkEngine::QueueCommand(std::span<const uint8_t> body, int port, std::string_view ip, uint8_t address) {
  // The body must hold a whole message head, because its first two bytes are later matched against
  // a reply's AnsweredKind. It must also fit in one frame.
  if (body.size() < kMessageHeadSize || body.size() > kMaxFrame - 2) return false;
  auto item = MakeQueueItem(body.data(), body.size(), port, ip, address, true);
  if (!item) return false;
  if (commands_.AppendNode(std::move(*item)) < 0) return false;
  if (policy_.Gaps && !outstanding_) commandDeadline_ = INT64_MIN;
  return true;
}

bool TLinkEngine::QueueCommandNoReply(std::span<const uint8_t> body, int port, std::string_view ip,
                                      uint8_t address) {
  if (!policy_.CommandsWithoutReply) return false;
  // The kind checks and the copy happen in QueueCommand; only the reply flag differs.
  if (!QueueCommand(body, port, ip, address)) return false;
  // The node just appended is the tail; walk to it.
  auto* node = commands_.Head();
  while (node->Next) node = node->Next;
  // Without an awaited reply, RunSendTimers pops the command as soon as it is sent, and AbandonAll
  // reports no time-out for it.
  node->Item.ReplyAwaited = false;
  return true;
}

// ---- receiving ----

void TLinkEngine::Receive(std::span<const uint8_t> bytes, const TLinkPeer& from, int64_t now, TLinkOutbox& out) {
  if (bytes.empty()) return;
  // On datagram links, a datagram framed by start and end bytes is taken as one frame. Anything
  // else goes through the byte assembler, whose state carries over between calls, which is what a
  // serial stream needs.
  if (traits_.WholeDatagrams && bytes.front() == kFrameStart && bytes.back() == kFrameEnd) {
    HandleFrame(bytes.data(), bytes.size(), from, now, out);
    return;
  }
  for (uint8_t b : bytes) FeedByte(b, from, now, out);
}

void TLinkEngine::FeedByte(uint8_t b, const TLinkPeer& from, int64_t now, TLinkOutbox& out) {
  if (b == kFrameStart) {
    // A start byte always opens a new frame, dropping anything half built.
    assembling_ = true;
    frame_.assign(1, b);
    return;
  }
  // Bytes between frames (after an end, before the next start) are noise and are ignored.
  if (!assembling_) return;
  frame_.push_back(b);
  if (b == kFrameEnd) {
    assembling_ = false;
    HandleFrame(frame_.data(), frame_.size(), from, now, out);
    frame_.clear();
  } else if (frame_.size() >= kMaxFrame) {
    // A run of kMaxFrame bytes without an end byte is dropped, and nothing more is collected until
    // the next start byte.
    assembling_ = false;  // longer than any frame: not a frame
    frame_.clear();
  }
}

void TLinkEngine::HandleFrame(const uint8_t* frame, size_t length, const TLinkPeer& peer, int64_t now,
                              TLinkOutbox& out) {
  if (length > kMaxFrame) return;
  size_t n = DecodeFrame(frame, uint16_t(length), body_);
  // DecodeFrame returns 0 for a frame it rejects, and such a frame is dropped silently.
  if (n == 0) return;
  // Queued ahead of any answer this frame produces, so on serial lines the outbox sleeps before
  // replying.
  if (traits_.SerialLine && policy_.PauseOnSerialLines && policy_.Timing.SerialPauseMs > 0)
    out.emplace_back(TPauseAction{policy_.Timing.SerialPauseMs});

  std::span<const uint8_t> body(body_, n);
  auto head = UnpackMessageHead(body);
  if (!head) return;  // shorter than a head: not a message
  // On a shared line, messages addressed to other stations are skipped.
  if (head->Destination != kHostAddress) return;

  switch (head->Kind) {
    case ckStart:
      HandleStart(*head, peer, now, out);
      break;
    case ckBlock:
      HandleBlock(*head, body.subspan(kMessageHeadSize), peer, now, out);
      break;
    case ckEnd:
      HandleEnd(*head, peer, out);
      break;
    case ckReply: {
      auto reply = UnpackReplyHead(body);
      if (reply) HandleAnswer(*reply, body, peer, now, out);
      break;
    }
    // An unsolicited card message is raised like a reply, addressed back to the peer it came from,
    // because no queue item supplies a card port or IP.
    case ckCardMessage: {
      TLinkEvent e;
      e.Kind = leReply;
      e.Address = head->Source;
      e.Body.assign(body.begin(), body.end());
      e.CardPort = PeerPort(peer);
      e.CardIp = PeerIpText(peer);
      out.emplace_back(std::move(e));
      break;
    }
    // Any other kind goes to the application as a request, which it can answer with SendReply.
    default: {
      TLinkEvent e;
      e.Kind = leRequest;
      e.Body.assign(body.begin(), body.end());
      e.Peer = peer;
      out.emplace_back(std::move(e));
      break;
    }
  }
}

void TLinkEngine::Answer(const TMessageHead& m, uint16_t status, const TLinkPeer& peer, TLinkOutbox& out) {
  Answer(MakeReplyHead(m, kHostAddress, status), peer, out);
}

void TLinkEngine::Answer(const TReplyHead& r, const TLinkPeer& peer, TLinkOutbox& out) {
  out.emplace_back(TSendAction{ReplyFrame(r), peer});
}

void TLinkEngine::HandleStart(const TMessageHead& m, const TLinkPeer& peer, int64_t now, TLinkOutbox& out) {
  // While receiving, only the card we receive from may start again: it repeats its start when
  // our answer got lost, or starts anew after giving up. Ignoring it would leave both sides
  // waiting for the inactivity limit. Anyone else waits until this transfer is over.
  if (receiving_ && !sender_.Is(m.Source, peer)) return;
  receiving_ = true;
  // Forgets the last completed sender, so a stray repeated end from the earlier transfer is no
  // longer answered.
  completed_ = TSender{};
  Answer(m, kStatusAccepted, peer, out);
  received_ = 0;
  bitmap_ = 0;
  base_ = 1;
  receiveDeadline_ = now + policy_.Timing.ReceiveIdleMs;
  // The start's Value is the announced total, used only as the progress total.
  announced_ = m.Value;
  sender_ = TSender{m.Source, true, peer};
}

void TLinkEngine::HandleBlock(const TMessageHead& m, std::span<const uint8_t> payload, const TLinkPeer& peer,
                              int64_t now, TLinkOutbox& out) {
  if (!receiving_) return;
  // No sender cuts blocks larger than this; such a frame is not one of ours.
  if (payload.size() > kBlockSize) return;
  receiveDeadline_ = now + policy_.Timing.ReceiveIdleMs;
  const int64_t n = m.Value;
  if (n >= 1 && n < base_) {
    // Below the window: received already (a repeated datagram, or a resend whose first copy
    // was answered late). Acknowledge it as such; "resend from base" would send the sender
    // back over blocks that are in flight.
    Answer(m, kStatusAccepted, peer, out);
    return;
  }
  // Beyond the window, or numbered 0: refused, with Number set to base_ so the sender goes back to
  // the first missing block.
  if (n < 1 || n > base_ + int64_t(kReceiveWindow) - 1) {
    TReplyHead r = MakeReplyHead(m, kHostAddress, kStatusRefused);
    r.Number = uint32_t(base_);
    Answer(r, peer, out);
    return;
  }
  // Bit k stands for block base_ + k. For example, with base_ 3, block 5 sets bit 2.
  const uint32_t bit = uint32_t(1) << (n - base_);
  if (bitmap_ & bit) {
    Answer(m, kStatusAccepted, peer, out);
    return;
  }
  const uint64_t offset = uint64_t(n - 1) * kBlockSize;
  // Checking offset first keeps `buffer_.size() - offset` from wrapping. A block that would end
  // past the caller's buffer ends the whole incoming transfer.
  if (offset > buffer_.size() || payload.size() > buffer_.size() - offset) {
    receiving_ = false;
    TReplyHead r = MakeReplyHead(m, kHostAddress, kStatusRefused);
    r.AnsweredKind = kAnsweredBufferOverflow;
    Answer(r, peer, out);
    AbandonIncoming(out);  // whoever waits for this transfer hears that it failed
    return;
  }
  bitmap_ |= bit;
  if (!payload.empty()) std::memcpy(buffer_.data() + offset, payload.data(), payload.size());
  received_ += int64_t(payload.size());
  Answer(m, kStatusAccepted, peer, out);
  TLinkEvent e;
  e.Kind = leProgress;
  e.Direction = 2;
  e.SoFar = received_;
  e.Total = announced_;
  e.Address = m.Destination;
  out.emplace_back(std::move(e));
  // Slides the window over every block now held contiguously. For example, with base_ 3 and block
  // 5 already held (bitmap 0b100), block 3 makes the bitmap 0b101; one shift gives base_ 4 and
  // bitmap 0b10, and the loop stops because block 4 is still missing.
  if (n == base_) {
    for (uint32_t i = 0; i < kReceiveWindow && (bitmap_ & 1); ++i) {
      bitmap_ >>= 1;
      ++base_;
    }
  }
}

void TLinkEngine::HandleEnd(const TMessageHead& m, const TLinkPeer& peer, TLinkOutbox& out) {
  if (!receiving_) {
    // The sender repeats the end it completed with when our answer got lost: answer it again
    // so it does not report a failure; the data was delivered once already.
    if (completed_.Is(m.Source, peer) && m.Value == completedEnd_) Answer(m, kStatusAccepted, peer, out);
    return;
  }
  // The end carries blocks + 1 (see EndNumber), so it equals base_ only once every block before it
  // has arrived. Three blocks mean end 4, which needs base_ at 4.
  if (int64_t(m.Value) == base_) {
    Answer(m, kStatusAccepted, peer, out);
    receiving_ = false;
    completed_ = TSender{m.Source, true, peer};
    completedEnd_ = m.Value;
    sender_ = TSender{};
    TLinkEvent e;
    e.Kind = leDataReceived;
    // The whole caller buffer is passed; Total says how many bytes of it hold data.
    e.Buffer = buffer_;
    e.Peer = peer;
    e.Address = m.Source;
    e.Total = received_;
    out.emplace_back(std::move(e));
  } else {
    // Blocks are missing: ask for them and go on receiving. The sender stays remembered, so
    // a transfer that then stalls still ends in a time-out event.
    TReplyHead r = MakeReplyHead(m, kHostAddress, kStatusRefused);
    r.AnsweredKind = kAnsweredBlocksMissing;
    r.Number = uint32_t(base_);
    Answer(r, peer, out);
  }
}

void TLinkEngine::DropTransfer(TLinkOutbox& out) {
  // Requires a transfer at the head. It raises a time-out for that transfer and clears both flags,
  // so RunSendTimers can start the next one.
  const TQueueItem& item = transfers_.Head()->Item;
  TLinkEvent e;
  e.Kind = leTimeout;
  e.Address = item.Address;
  e.CardPort = item.Port;
  e.CardIp = item.Ip;
  transfers_.PopNode();
  started_ = flowing_ = false;
  out.emplace_back(std::move(e));
}

void TLinkEngine::ReportProgress(int64_t confirmed, uint8_t address, TLinkOutbox& out) {
  const int64_t total = int64_t(transfers_.Head()->Item.Data.size());
  // Progress is counted in whole blocks, so a short last block would overshoot the length. For
  // example, 2.5 blocks of data with block 3 accepted gives 3 blocks' worth, clamped here to the
  // data size.
  confirmed = std::min(confirmed, total);
  // Late, repeated and out-of-order answers tell nothing new.
  if (confirmed <= reported_) return;
  reported_ = confirmed;
  TLinkEvent e;
  e.Kind = leProgress;
  e.Direction = 1;
  e.SoFar = confirmed;
  e.Total = total;
  e.Address = address;
  out.emplace_back(std::move(e));
}

void TLinkEngine::AbandonIncoming(TLinkOutbox& out) {
  // A time-out is raised only when a start named a sender; the receive state is cleared either
  // way.
  if (sender_.Valid) {
    TLinkEvent e;
    e.Kind = leTimeout;
    e.Address = sender_.Address;
    e.CardPort = PeerPort(sender_.Peer);
    e.CardIp = PeerIpText(sender_.Peer);
    out.emplace_back(std::move(e));
  }
  sender_ = TSender{};
  receiving_ = false;
}

// ---- sending ----

uint32_t TLinkEngine::EndNumber() const {
  size_t length = transfers_.Head()->Item.Data.size();
  // Block count rounded up, plus one. For example, 2.5 blocks of data needs 3 blocks and gives end
  // 4, and empty data gives end 1.
  return uint32_t((length + kBlockSize - 1) / kBlockSize + 1);
}

void TLinkEngine::SendMessage(uint16_t kind, uint32_t value, std::span<const uint8_t> payload, TLinkOutbox& out) {
  const TQueueItem& item = transfers_.Head()->Item;
  uint8_t head[kMessageHeadSize];
  PackMessageHead(TMessageHead{kind, kHostAddress, item.Address, value}, head);
  TSendAction send;
  // transferPeer_ is resolved once, when RunSendTimers starts the transfer.
  send.Peer = transferPeer_;
  send.Frame.resize(EncodedFrameCapacity(kMessageHeadSize + payload.size()));
  send.Frame.resize(EncodeFrame(head, kMessageHeadSize, payload.data(), uint16_t(payload.size()), send.Frame.data()));
  out.emplace_back(std::move(send));
}

void TLinkEngine::SendBurst(int n, TLinkOutbox& out) {
  const std::vector<uint8_t>& data = transfers_.Head()->Item.Data;
  const int64_t length = int64_t(data.size());
  const int64_t block = int64_t(kBlockSize);
  for (int i = 0; i < n; ++i) {
    // next_ 0 stands for the start message and is not advanced: only the start's answer moves
    // next_ to 1.
    if (next_ == 0) {
      SendMessage(ckStart, 0, {}, out);
    } else if (next_ * block <= length) {
      SendMessage(ckBlock, uint32_t(next_), std::span(data).subspan(size_t((next_ - 1) * block), kBlockSize), out);
      ++next_;
    } else if ((next_ - 1) * block < length) {
      size_t offset = size_t((next_ - 1) * block);
      SendMessage(ckBlock, uint32_t(next_), std::span(data).subspan(offset), out);
      ++next_;
    } else if ((next_ - 2) * block < length) {
      SendMessage(ckEnd, uint32_t(next_), {}, out);
      break;
    }
  }
}

void TLinkEngine::HandleAnswer(const TReplyHead& r, std::span<const uint8_t> body, const TLinkPeer& peer,
                               int64_t now, TLinkOutbox& out) {
  switch (r.AnsweredKind) {
    case ckStart:
      // A start answer counts only while a transfer is started; it opens the flow from block 1
      // with a full burst.
      if (!started_) return;
      next_ = 1;
      flowing_ = true;
      SendBurst(Burst(), out);
      transferDeadline_ = now + AnswerTimeout();
      return;
    case ckEnd:
      if (!flowing_) return;
      if (r.Status != kStatusRefused) {
        // Only an answer to an end message this transfer has sent completes it: a late copy of
        // the previous transfer's end answer must not report this one as delivered.
        if (next_ != EndNumber()) return;
        ReportProgress(int64_t(transfers_.Head()->Item.Data.size()), r.Destination, out);
        started_ = flowing_ = false;
        TLinkEvent e;
        e.Kind = leSendDone;
        e.Address = r.Source;
        e.Peer = peer;
        transfers_.PopNode();
        if (policy_.Gaps) transferDeadline_ = now + policy_.Timing.GapMs;
        out.emplace_back(std::move(e));
      } else {
        // A refused end asks for missing blocks from Number onward, and the sender resends from
        // there.
        if (r.Number < 1 || r.Number > EndNumber()) return;  // asks for a block that never was
        next_ = r.Number;
        SendBurst(Burst(), out);
      }
      return;
    case ckBlock: {
      if (!flowing_) return;
      if (r.Number < 1 || r.Number > EndNumber()) return;
      transferDeadline_ = now + AnswerTimeout();
      // Any valid block answer shows the card is alive, so the retry count starts over.
      retries_ = 0;
      if (r.Status != kStatusRefused) {
        // An answer to the newest block sent (Number one below next_) releases a full burst, while
        // an answer to an older block releases one more. This keeps about a burst's worth of
        // blocks in flight.
        SendBurst(int64_t(r.Number) + 1 == next_ ? Burst() : 1, out);
      } else if (policy_.Resend == brGoBack) {
        next_ = r.Number;
        SendBurst(1, out);
      } else {
        int64_t reached = next_;
        next_ = r.Number;
        SendBurst(1, out);
        next_ = std::max(reached, next_);
      }
      // An accepted block is there, and so is everything before a block asked for again.
      const int64_t confirmed = r.Status != kStatusRefused ? int64_t(r.Number) : int64_t(r.Number) - 1;
      ReportProgress(confirmed * int64_t(kBlockSize), r.Destination, out);
      return;
    }
    case kAnsweredBufferOverflow: {
      // The card gave up receiving. Without the policy the time-outs end the transfer.
      if (!policy_.OverflowEndsTransfer || !flowing_) return;
      if (r.Number < 1 || r.Number > EndNumber()) return;
      const TQueueItem& item = transfers_.Head()->Item;
      // Another card's overflow on the same line does not end this transfer.
      if (r.Source != item.Address) return;  // another card on the line
      out.emplace_back(ReplyEvent(r.Source, body, item));
      DropTransfer(out);
      return;
    }
    default:
      break;
  }
  if (!outstanding_ || commands_.Empty()) return;
  const TQueueItem& item = commands_.Head()->Item;
  // Commands are matched by kind only: the first two bytes of the outstanding command against the
  // reply's AnsweredKind. Replies that do not match are ignored.
  if (platform::LoadU16(item.Data.data()) != r.AnsweredKind) return;
  TLinkEvent e = ReplyEvent(r.Source, body, item);
  commands_.PopNode();
  outstanding_ = false;
  if (policy_.Gaps) commandDeadline_ = now + policy_.Timing.GapMs;
  out.emplace_back(std::move(e));
}

void TLinkEngine::RunSendTimers(int64_t now, TLinkOutbox& out) {
  // Starts the head transfer once nothing is in progress and any gap has passed. The counters are
  // reset and only the start message is sent.
  if (!started_ && !transfers_.Empty() && (!policy_.Gaps || now >= transferDeadline_)) {
    const TQueueItem& item = transfers_.Head()->Item;
    transferPeer_ = MakePeer(traits_.LinkKind, item.Port, item.Ip);
    started_ = true;
    flowing_ = false;
    next_ = 0;
    retries_ = 0;
    reported_ = 0;
    transferDeadline_ = now + AnswerTimeout();
    SendBurst(1, out);
  } else if (started_ && now >= transferDeadline_) {
    // Each expiry resends one message (the start, the next unsent block, or the end). With Retries
    // 2 the message goes out three times, and the transfer is dropped at the third expiry.
    if (retries_ < Retries()) {
      SendBurst(1, out);
      transferDeadline_ = now + AnswerTimeout();
      ++retries_;
    } else {
      DropTransfer(out);
    }
  }

  // Only one command awaits a reply at a time; the next is sent after its reply, its time-out, and
  // any gap.
  if (!outstanding_ && !commands_.Empty() && (!policy_.Gaps || now >= commandDeadline_)) {
    const TQueueItem& item = commands_.Head()->Item;
    TSendAction send;
    send.Peer = MakePeer(traits_.LinkKind, item.Port, item.Ip);
    send.Frame = EncodeFrameBytes(item.Data);
    out.emplace_back(std::move(send));
    if (!item.ReplyAwaited) {
      commands_.PopNode();
    } else {
      commandDeadline_ = now + AnswerTimeout();
      outstanding_ = true;
    }
  } else if (outstanding_ && now >= commandDeadline_) {
    TQueueItem& item = commands_.Head()->Item;
    TLinkEvent e;
    e.Kind = leTimeout;
    e.Address = item.Address;
    // The command's data moves into the event, because the node is popped right after.
    e.Body = std::move(item.Data);
    e.CardPort = item.Port;
    e.CardIp = item.Ip;
    commands_.PopNode();
    outstanding_ = false;
    out.emplace_back(std::move(e));
  }
}

void TLinkEngine::CheckReceiveTimeout(int64_t now, TLinkOutbox& out) {
  if (receiving_ && now >= receiveDeadline_) AbandonIncoming(out);
}

// Every queued transfer and every command still waiting for a reply ends in a time-out event, as
// does an incoming transfer with a known sender. Then both queues and the flags are cleared.
void TLinkEngine::AbandonAll(TLinkOutbox& out) {
  if (receiving_) AbandonIncoming(out);
  completed_ = TSender{};
  for (auto* node = transfers_.Head(); node; node = node->Next) {
    TLinkEvent e;
    e.Kind = leTimeout;
    e.Address = node->Item.Address;
    e.CardPort = node->Item.Port;
    e.CardIp = node->Item.Ip;
    out.emplace_back(std::move(e));
  }
  for (auto* node = commands_.Head(); node; node = node->Next) {
    if (!node->Item.ReplyAwaited) continue;
    TLinkEvent e;
    e.Kind = leTimeout;
    e.Address = node->Item.Address;
    e.Body = std::move(node->Item.Data);
    e.CardPort = node->Item.Port;
    e.CardIp = node->Item.Ip;
    out.emplace_back(std::move(e));
  }
  transfers_.Clear();
  commands_.Clear();
  started_ = flowing_ = outstanding_ = false;
}

std::optional<int64_t> TLinkEngine::NextDeadline() const {
  std::optional<int64_t> next;
  // The earliest of all pending deadlines. INT64_MIN means due now, so the link thread polls with
  // 0, and nullopt means there is nothing to wait for.
  auto consider = [&](int64_t t) { next = next ? std::min(*next, t) : t; };
  if (receiving_) consider(receiveDeadline_);
  if (started_) consider(transferDeadline_);
  else if (!transfers_.Empty()) consider(policy_.Gaps ? transferDeadline_ : INT64_MIN);
  if (outstanding_) consider(commandDeadline_);
  else if (!commands_.Empty()) consider(policy_.Gaps ? commandDeadline_ : INT64_MIN);
  return next;
}

}  // namespace cardlink
