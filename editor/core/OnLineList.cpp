/*
 * Keeps the list of network control cards heard over UDP, serves it to other programs, and drives
 * the online dialog that shows and imports those cards. TTransfer::Start binds a socket and runs a
 * TListener on its own thread. ReadOnLineDatagram sorts each datagram by its magic, and Handle
 * passes card reports and the remote server's entries into TOnLineTable, or answers requests
 * through TRequestLimiter. Each pass of the loop also pulls the server, expires old cards and
 * posts at most one pending refresh message through MarkChanged. On the GUI thread,
 * TOnLineFormLogic::Refresh copies the table into TOnLineGrid with TakeSnapshot, and Import adds
 * the chosen card to the project through the hooks.
 */
#include "editor/core/OnLineList.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "model/FormConstructEx.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/GbkText.h"
#include "platform/base/WaitableEvent.h"
#include "platform/comm/UdpSocket.h"

namespace editor {

namespace {

// Byte offsets inside the 64-byte card image: a 32-byte name, then identifier, IP, hardware
// address and port, each field ending where the next begins (36 + 4 = 40, 40 + 2 = 42).
constexpr size_t NameOffset = 0;
constexpr size_t IdOffset = 32;
constexpr size_t IpOffset = 36;
constexpr size_t AddressOffset = 40;
constexpr size_t PortOffset = 42;

// Datagrams taken from the socket in one go before pulls and expiry get their turn.
constexpr int MaxDatagramsPerWake = 256;

// 24 characters hold the longest int64, "-9223372036854775808" at 20, so to_chars cannot run out
// of room and result.ptr always marks the end of the digits.
std::string Decimal(int64_t value) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

// --- the card image -----------------------------------------------------------------------------

std::string TCardImage::Name() const {
  const uint8_t* begin = Bytes.data() + NameOffset;
  // With no zero byte among the 32, the whole 32 bytes form the name.
  const uint8_t* end = std::find(begin, begin + CardNameSize, uint8_t(0));
  return std::string(begin, end);
}

uint32_t TCardImage::DeviceId() const { return platform::LoadU32(Bytes.data() + IdOffset); }

std::array<uint8_t, 4> TCardImage::Ip() const {
  return {Bytes[IpOffset], Bytes[IpOffset + 1], Bytes[IpOffset + 2], Bytes[IpOffset + 3]};
}

std::string TCardImage::DottedIp() const {
  auto ip = Ip();
  return Decimal(ip[0]) + "." + Decimal(ip[1]) + "." + Decimal(ip[2]) + "." + Decimal(ip[3]);
}

uint16_t TCardImage::Address() const { return platform::LoadU16(Bytes.data() + AddressOffset); }

uint16_t TCardImage::Port() const { return platform::LoadU16(Bytes.data() + PortOffset); }

void TCardImage::SetSource(uint32_t ipNetworkOrder, uint16_t portNetworkOrder) {
  // The IP bytes are copied unchanged, but the port is turned into host order before StoreU16, so
  // Port() reads back 8888 for a source port of 8888.
  std::memcpy(Bytes.data() + IpOffset, &ipNetworkOrder, 4);  // network order is byte order a.b.c.d
  platform::StoreU16(Bytes.data() + PortOffset, ntohs(portNetworkOrder));
}

// --- datagrams ----------------------------------------------------------------------------------

TOnLineDatagram ReadOnLineDatagram(const uint8_t* data, size_t size) {
  TOnLineDatagram result;
  // Kind stays Ignored, so anything with no whole magic is dropped by Handle.
  if (data == nullptr || size < 4) return result;
  switch (platform::LoadU32(data)) {
    case OnLineRequestMagic:
      result.Kind = TOnLineDatagramKind::Request;
      break;
    case CardReportMagic:
    case OnLineEntryMagic:
      // A short one would otherwise take its missing bytes from whatever came before.
      if (size < OnLineEntrySize) break;
      // Both magics share the length check, so the magic is read again to pick the kind.
      result.Kind = platform::LoadU32(data) == CardReportMagic ? TOnLineDatagramKind::CardReport
                                                               : TOnLineDatagramKind::Entry;
      // Only the 64 bytes after the magic are kept; anything past byte 68 is dropped.
      std::memcpy(result.Image.Bytes.data(), data + 4, CardImageSize);
      break;
    default:
      break;
  }
  return result;
}

std::array<uint8_t, OnLineEntrySize> OnLineEntryDatagram(const TCardImage& image) {
  // Zero-filled first, then 4 bytes of magic and the 64-byte image fill all 68 bytes.
  std::array<uint8_t, OnLineEntrySize> datagram{};
  platform::StoreU32(datagram.data(), OnLineEntryMagic);
  std::memcpy(datagram.data() + 4, image.Bytes.data(), CardImageSize);
  return datagram;
}

std::array<uint8_t, OnLineRequestSize> OnLineRequestDatagram() {
  std::array<uint8_t, OnLineRequestSize> datagram{};
  platform::StoreU32(datagram.data(), OnLineRequestMagic);
  return datagram;
}

// --- the table ----------------------------------------------------------------------------------

bool TOnLineTable::Report(const TCardImage& image, uint32_t ip, uint16_t port, int64_t nowMs,
                          platform::TDateTime local) {
  // The copy keeps the caller's image unchanged. A default source (Remote false) marks the card as
  // heard directly, and because Store overwrites Source, such a report replaces an entry that was
  // learned from a server.
  TCardImage copy = image;
  copy.SetSource(ip, port);
  std::lock_guard guard(lock_);
  return Store(copy, TOnLineSource{}, nowMs, local);
}

bool TOnLineTable::AddEntry(const TCardImage& image, uint32_t ip, uint16_t port, int64_t nowMs,
                            platform::TDateTime local) {
  const TOnLineSource server{true, ip, port};
  const uint32_t id = image.DeviceId();
  std::lock_guard guard(lock_);
  if (auto found = index_.find(id); found != index_.end()) {
    // A card listed from its own reports has Remote false, so it never equals a server source and
    // a server cannot overwrite it; neither can a second server.
    if (!(entries_[found->second].Source == server)) return false;
  } else if (auto held = heldDownUntil_.find(id); held != heldDownUntil_.end() && held->second > nowMs) {
    return false;
  }
  return Store(image, server, nowMs, local);
}

bool TOnLineTable::Store(const TCardImage& image, const TOnLineSource& source, int64_t nowMs,
                         platform::TDateTime local) {
  const uint32_t id = image.DeviceId();
  auto found = index_.find(id);
  if (found == index_.end()) {
    // A new identifier is refused once 4095 are listed, but a known one is always refreshed.
    if (entries_.size() >= MaxOnLineCards) return false;
    // The index is taken from the size before emplace_back, so it names the slot about to be
    // appended.
    found = index_.emplace(id, entries_.size()).first;
    entries_.emplace_back();
  }
  TOnLineEntry& entry = entries_[found->second];
  entry.Image = image;
  entry.LastReportMs = nowMs;
  entry.Shown = local;
  entry.Source = source;
  return true;
}

template <typename Gone>
bool TOnLineTable::RemoveIf(Gone gone) {
  auto end = std::remove_if(entries_.begin(), entries_.end(), gone);
  if (end == entries_.end()) return false;
  entries_.erase(end, entries_.end());
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].Image.DeviceId(), i);
  return true;
}

bool TOnLineTable::Expire(int64_t nowMs, int64_t maxAgeMs, int64_t holdDownMs) {
  std::lock_guard guard(lock_);
  // Hold-downs are appended with nowMs + holdDownMs, so while holdDownMs stays the same between
  // calls the front of the deque ends first.
  while (!heldDown_.empty() && heldDown_.front().UntilMs <= nowMs) {
    auto held = heldDownUntil_.find(heldDown_.front().Id);
    // A card held down again later has a later end in the map, so an old deque record must not
    // erase it.
    if (held != heldDownUntil_.end() && held->second <= nowMs) heldDownUntil_.erase(held);
    heldDown_.pop_front();
  }
  return RemoveIf([&](const TOnLineEntry& e) {
    // Age must exceed maxAgeMs: a card last heard at 1000 with maxAge 60000 stays at 61000 and
    // goes at 61001.
    if (nowMs - e.LastReportMs <= maxAgeMs) return false;
    // Only cards heard directly are held down; entries from a server just leave.
    if (!e.Source.Remote && holdDownMs > 0) {
      const uint32_t id = e.Image.DeviceId();
      heldDownUntil_[id] = nowMs + holdDownMs;
      heldDown_.push_back({nowMs + holdDownMs, id});
    }
    return true;
  });
}

bool TOnLineTable::DropUnlisted(uint32_t ip, uint16_t port, int64_t sinceMs) {
  const TOnLineSource server{true, ip, port};
  std::lock_guard guard(lock_);
  // Entries from other sources and entries the server listed at or after sinceMs stay.
  return RemoveIf([&](const TOnLineEntry& e) { return e.Source == server && e.LastReportMs < sinceMs; });
}

std::optional<int64_t> TOnLineTable::OldestReportMs() const {
  std::lock_guard guard(lock_);
  if (entries_.empty()) return std::nullopt;
  int64_t oldest = entries_.front().LastReportMs;
  // The search is a linear scan; the listener calls this once per pass of its loop.
  for (const auto& e : entries_) oldest = std::min(oldest, e.LastReportMs);
  return oldest;
}

std::vector<TCardImage> TOnLineTable::AnswerFor(uint32_t ip, uint16_t port) const {
  // Own-report entries have Remote false, so they never match the requester and are always in the
  // answer.
  const TOnLineSource requester{true, ip, port};
  std::lock_guard guard(lock_);
  std::vector<TCardImage> images;
  images.reserve(entries_.size());
  for (const auto& e : entries_)
    if (!(e.Source == requester)) images.push_back(e.Image);
  return images;
}

size_t TOnLineTable::AnswerCount(uint32_t ip, uint16_t port) const {
  const TOnLineSource requester{true, ip, port};
  std::lock_guard guard(lock_);
  // Same filter as AnswerFor. Handle calls this and then Answer back to back on the listener
  // thread, so the limiter is charged for the images that are then sent.
  return size_t(std::count_if(entries_.begin(), entries_.end(),
                              [&](const TOnLineEntry& e) { return !(e.Source == requester); }));
}

size_t TOnLineTable::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

std::vector<TOnLineEntry> TOnLineTable::Snapshot() const {
  std::lock_guard guard(lock_);
  return entries_;
}

bool TOnLineTable::MarkChanged() {
  std::lock_guard guard(lock_);
  // exchange returns the old flag: true only for the first change since the last TakeSnapshot.
  return !std::exchange(refreshPending_, true);
}

std::vector<TOnLineEntry> TOnLineTable::TakeSnapshot() {
  std::lock_guard guard(lock_);
  // The flag is cleared under the same lock as the copy, so no change can fall between the two
  // unseen.
  refreshPending_ = false;
  return entries_;
}

// --- the request limiter ------------------------------------------------------------------------

// A tenth of the period is left for network jitter, so an instance that pulls every period is
// never refused because its request arrived a little early.
TRequestLimiter::TRequestLimiter(int64_t periodMs, size_t budgetBytes, size_t maxNewSources)
    : periodMs_(std::max<int64_t>(periodMs, 1)),
      spacingMs_(periodMs_ - periodMs_ / 10),
      budget_(budgetBytes),
      maxNew_(maxNewSources) {}

void TRequestLimiter::StartPeriod(int64_t period) {
  period_ = period;
  spent_ = 0;
  newSources_ = 0;
  reserved_ = 0;
  // Sources that have not asked for more than RegularPeriods periods are forgotten: one last
  // asking in period 3 stays at period 8 and goes at period 9.
  std::erase_if(sources_, [&](const auto& s) { return period - s.second.Asked > RegularPeriods; });
  // No source has been answered in the new period yet, so each remaining source's last answer size
  // is set aside again.
  for (const auto& [key, source] : sources_) reserved_ += source.Bytes;
  if (reserved_ <= budget_) return;
  // Answers grew: the sources answered first most lately give up their room first.
  std::vector<std::pair<int64_t, uint64_t>> youngest;
  youngest.reserve(sources_.size());
  for (const auto& [key, source] : sources_) youngest.emplace_back(source.First, key);
  // The sort is on (First, key) in descending order, so the latest first-answered sources come
  // first and ties go by the larger key.
  std::sort(youngest.begin(), youngest.end(), std::greater<>());
  for (const auto& [first, key] : youngest) {
    if (reserved_ <= budget_) break;
    auto found = sources_.find(key);
    // The keys come from sources_ itself, so find always succeeds here.
    reserved_ -= found->second.Bytes;
    sources_.erase(found);
  }
}

bool TRequestLimiter::Allow(uint32_t ip, uint16_t port, size_t bytes, int64_t nowMs) {
  // The origin is not set by an empty answer either, so periods count from the first request that
  // costs bytes.
  if (bytes == 0) return true;
  if (!originMs_) originMs_ = nowMs;
  const int64_t since = nowMs - *originMs_;
  // A clock reading before the origin counts as period 0. Skipped periods are jumped over in a
  // single StartPeriod.
  const int64_t period = since >= 0 ? since / periodMs_ : 0;
  if (period > period_) StartPeriod(period);

  // The 32-bit IP sits above the 16-bit port, so each ip:port pair gets its own key.
  const uint64_t key = uint64_t(ip) << 16 | port;
  auto found = sources_.find(key);
  if (found == sources_.end()) {
    // A newcomer gets only what is neither spent nor set aside. With the default budget of
    // 1,113,840, 1,000,000 already reserved and a full 278,460-byte answer, 1,278,460 is over
    // budget and the newcomer is refused.
    if (newSources_ >= maxNew_ || spent_ + reserved_ + bytes > budget_) return false;
    ++newSources_;
    spent_ += bytes;
    // Answer time, answer period, size, first period, asked period.
    sources_.emplace(key, TSource{nowMs, period_, bytes, period_, period_});
    return true;
  }
  TSource& source = found->second;
  // With a period of 2000 the spacing is 1800: a source answered at 10,000 is refused until
  // 11,800, and this refusal leaves its record untouched.
  if (nowMs - source.AnsweredMs < spacingMs_) return false;
  // A regular not yet answered in this period may use what is set aside for it.
  const bool pending = source.Period < period_;
  // A pending regular's own room is still inside reserved_, so it is taken out rather than counted
  // twice against itself.
  const size_t others = reserved_ - (pending ? source.Bytes : 0);
  source.Asked = period_;
  if (spent_ + others + bytes > budget_) {
    // It keeps its place, with room for this answer set aside from now on.
    if (pending) reserved_ = others + bytes;
    source.Bytes = bytes;
    return false;
  }
  // The reservation becomes spending: its room leaves reserved_ and the bytes join spent_.
  reserved_ = others;
  spent_ += bytes;
  source.AnsweredMs = nowMs;
  source.Period = period_;
  source.Bytes = bytes;
  return true;
}

// --- settings -----------------------------------------------------------------------------------

TRemoteServerSettings ReadRemoteServerSettings(const platform::TSettingsFile& file) {
  TRemoteServerSettings s;
  s.Ip = file.ReadString("Param", "RemoteServerIP", s.Ip);
  s.Port = file.ReadInteger("Param", "RemoteServerPort", s.Port);
  // Only an integer 1 turns the download on; a missing key reads as 0.
  s.AutoDownLoad = file.ReadInteger("Param", "AutoDownLoad", 0) == 1;
  return s;
}

bool WriteRemoteServerSettings(platform::TSettingsFile& file, const TRemoteServerSettings& s) {
  file.WriteString("Param", "RemoteServerIP", s.Ip);
  file.WriteInteger("Param", "RemoteServerPort", s.Port);
  // Written as the strings "1" and "0", which ReadInteger reads back as 1 and 0.
  file.WriteString("Param", "AutoDownLoad", s.AutoDownLoad ? "1" : "0");
  return file.Save();
}

std::optional<TRemoteServerSettings> AcceptRemoteServerFields(TDialogs& dialogs, TRemoteServerFields& fields,
                                                              const TRemoteServerSettings& shown) {
  // A server is reached at a port of its own: 0 has no meaning here.
  const std::optional<std::string> ip = DottedIpText(fields.Ip);
  if (!ip) {
    // The typed text is saved before the field is reset, so the message can show what was refused.
    const std::string typed = fields.Ip;
    fields.Ip = shown.Ip;
    RefuseIp(dialogs, platform::Utf8ToGbk("远程服务器IP地址"), typed);
    return std::nullopt;
  }
  const std::optional<int> port = ParsePort(fields.Port, TPortUse::Remote);
  if (!port) {
    const std::string typed = fields.Port;
    fields.Port = std::to_string(shown.Port);
    RefusePort(dialogs, platform::Utf8ToGbk("远程服务器端口"), typed, TPortUse::Remote);
    return std::nullopt;
  }
  // IP and port have both passed, and the checkbox is taken as it stands.
  return TRemoteServerSettings{*ip, *port, fields.AutoDownLoad};
}

uint16_t OnLinePortFromEnvironment() {
  const char* text = std::getenv("CORVANE_ONLINE_PORT");
  // Unset or empty falls back to 8888.
  if (text == nullptr || *text == 0) return DefaultOnLinePort;
  unsigned value = 0;
  const char* end = text + std::strlen(text);
  auto result = std::from_chars(text, end, value);
  // The whole text must be digits: "8888x", "+8888" and "70000" all fall back to 8888, while "0"
  // passes.
  if (result.ec != std::errc() || result.ptr != end || value > 65535) return DefaultOnLinePort;
  return uint16_t(value);
}

// --- the listener -------------------------------------------------------------------------------

struct TTransfer::TState {
  // Recreated on each Start and dropped by Stop, so a restart gets a new socket and an unset
  // event.
  platform::TUdpSocket Socket;
  platform::TWaitableEvent Stop;
};

struct TTransfer::TCounters {
  // Atomic because the listener thread adds to them while Counts reads them from another thread.
  std::atomic<uint64_t> Handled{0};
  std::atomic<uint64_t> Sent{0};
  std::atomic<uint64_t> AnswerBytes{0};
};

TTransfer::TTransfer(TOnLineTable& table, TTransferOptions options)
    : table_(table), options_(std::move(options)), counters_(std::make_unique<TCounters>()) {
  // Null clocks are replaced once, so the listener uses them without checks.
  if (options_.Clock == nullptr) options_.Clock = &platform::SteadyClock();
  if (options_.WallClock == nullptr) options_.WallClock = &platform::WallClock();
}

// Stop sets the event that the loop watches before it joins; the loop never looks at the jthread's
// own stop request.
TTransfer::~TTransfer() { Stop(); }

namespace {

class TListener {
 public:
  TListener(TOnLineTable& table, const TTransferOptions& options, platform::TUdpSocket& socket,
            const platform::TWaitableEvent& stop, TTransfer::TCounters& counters)
      : table_(table),
        o_(options),
        socket_(socket),
        stop_(stop),
        counters_(counters),
        limiter_(options.PullPeriodMs, options.AnswerBudgetBytes, options.MaxNewSources) {}

  void Run() {
    const TRemoteServerSettings settings = ReadRemoteServerSettings(o_.Settings);
    // A server is pulled only when the download is on, the port fits in 16 bits and the IP parses;
    // otherwise serverIp_ stays empty and Entry datagrams are ignored.
    if (settings.AutoDownLoad && settings.Port >= 0 && settings.Port <= 65535) serverIp_ = ParseDottedIp(settings.Ip);
    // Stored in network order because it is compared with the source ports the socket reports.
    serverPort_ = htons(uint16_t(settings.Port));

    // The first pull is due at once.
    int64_t nextPull = o_.Clock->NowMs();
    while (!stop_.IsSet()) {
      int64_t now = o_.Clock->NowMs();
      if (serverIp_ && now >= nextPull) {
        Pull(now);
        nextPull = now + o_.PullPeriodMs;
      }
      // Expiry runs on every wake. The handled count is published only after the wake's answers,
      // pull and expiry are done.
      if (table_.Expire(now, o_.ExpiryMs, o_.HoldDownMs)) Notify();
      counters_.Handled += std::exchange(handled_, 0);

      int64_t deadline = now + o_.WaitMs;
      if (serverIp_) deadline = std::min(deadline, nextPull);
      // Expire drops a card only when its age is over ExpiryMs, so the wake comes 1 ms later:
      // oldest 5000 with 60000 gives 65001.
      if (auto oldest = table_.OldestReportMs()) deadline = std::min(deadline, *oldest + o_.ExpiryMs + 1);
      // A deadline already past gives 0, and poll then returns at once.
      const int timeout = int(std::clamp<int64_t>(deadline - now, 0, INT_MAX));

      pollfd fds[2] = {{socket_.Fd(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
      // A timeout or a failed poll goes back to the top to check the stop event and the timers
      // again.
      if (::poll(fds, 2, timeout) <= 0) continue;
      // A stop wins over datagrams still waiting.
      if (stop_.IsSet()) break;
      if (fds[0].revents != 0) ReadDatagrams();
    }
  }

 private:
  // Each pull ends the round of the one before. Entries of the server that its last two answers
  // left out are no longer listed there; one answer alone may have lost a datagram.
  void Pull(int64_t now) {
    // Only answered rounds move the marks. With pulls at 2000, 4000 and 6000 all answered, the
    // pull at 6000 drops the server's entries last listed before 2000, that is, missing from both
    // rounds begun at 2000 and 4000.
    if (roundAnswered_) {
      olderAnswerMs_ = std::exchange(lastAnswerMs_, roundStartMs_);
      if (olderAnswerMs_ && table_.DropUnlisted(*serverIp_, serverPort_, *olderAnswerMs_)) Notify();
    }
    roundStartMs_ = now;
    roundAnswered_ = false;
    auto request = OnLineRequestDatagram();
    Send(request.data(), request.size(), *serverIp_, serverPort_);
  }

  void ReadDatagrams() {
    uint8_t buffer[MaxOnLineDatagram];
    // At most 256 per wake, with the stop event checked each time, so pulls and expiry still get
    // their turn under a flood.
    for (int i = 0; i < MaxDatagramsPerWake && !stop_.IsSet(); ++i) {
      uint32_t ip = 0;
      uint16_t port = 0;
      const size_t size = socket_.ReceiveFrom(buffer, sizeof buffer, ip, port);
      // A zero result ends the batch; anything left waits for the next poll.
      if (size == 0) return;
      Handle(ReadOnLineDatagram(buffer, size), ip, port);
      // Counted after Handle, so answers the datagram caused have already been sent.
      ++handled_;
    }
  }

  void Handle(const TOnLineDatagram& datagram, uint32_t ip, uint16_t port) {
    const int64_t now = o_.Clock->NowMs();
    switch (datagram.Kind) {
      case TOnLineDatagramKind::Request:
        // The limiter is charged for the full answer, 68 bytes per image: ten images cost 680.
        if (limiter_.Allow(ip, port, table_.AnswerCount(ip, port) * OnLineEntrySize, now)) Answer(ip, port);
        break;
      case TOnLineDatagramKind::CardReport:
        // False only for a new card when the table is full; then there is nothing to refresh.
        if (table_.Report(datagram.Image, ip, port, now, o_.WallClock->Now())) Notify();
        break;
      case TOnLineDatagramKind::Entry:
        // Only the remote server's table is taken: anyone else could aim an imported screen
        // anywhere.
        if (!serverIp_ || ip != *serverIp_ || port != serverPort_) break;
        // Any entry from the server shows the round was answered, even one AddEntry refuses.
        roundAnswered_ = true;
        if (table_.AddEntry(datagram.Image, ip, port, now, o_.WallClock->Now())) Notify();
        break;
      case TOnLineDatagramKind::Ignored:
        break;
    }
  }

  void Answer(uint32_t ip, uint16_t port) {
    for (const TCardImage& image : table_.AnswerFor(ip, port)) {
      auto datagram = OnLineEntryDatagram(image);
      // The first failed send drops the rest of the answer, though the limiter has already counted
      // all of it.
      if (!Send(datagram.data(), datagram.size(), ip, port)) return;
      counters_.AnswerBytes += datagram.size();
    }
  }

  // A full send buffer is waited on briefly; when it stays full the rest of the answer is dropped.
  // A datagram is counted before it goes, so that a count of handled datagrams never runs ahead.
  bool Send(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) {
    ++counters_.Sent;
    if (SendOrWait(data, size, ip, port)) return true;
    --counters_.Sent;
    return false;
  }

  bool SendOrWait(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) {
    for (;;) {
      if (socket_.SendTo(data, size, ip, port)) return true;
      // A failure other than a full buffer gives up at once.
      if (!socket_.SendWouldBlock()) return false;
      pollfd fds[2] = {{socket_.Fd(), POLLOUT, 0}, {stop_.Fd(), POLLIN, 0}};
      // The wait ends on room to send, on stop or after SendWaitMs; a timeout or stop gives up,
      // and room to send tries again.
      if (::poll(fds, 2, o_.SendWaitMs) <= 0 || stop_.IsSet()) return false;
    }
  }

  void Notify() {
    // With no window, MarkChanged is never called, so no refresh is ever marked pending.
    if (o_.NotifyWindow != 0 && table_.MarkChanged())
      platform::PostMessageTo(o_.NotifyWindow, o_.NotifyMessage);
  }

  TOnLineTable& table_;
  const TTransferOptions& o_;
  platform::TUdpSocket& socket_;
  const platform::TWaitableEvent& stop_;
  TTransfer::TCounters& counters_;
  TRequestLimiter limiter_;
  std::optional<uint32_t> serverIp_;  // while the server is pulled
  uint16_t serverPort_ = 0;
  // Rounds of pulls: when the latest began, whether the server has answered it, and when the
  // last two answered rounds began.
  int64_t roundStartMs_ = 0;
  bool roundAnswered_ = false;
  std::optional<int64_t> lastAnswerMs_;
  std::optional<int64_t> olderAnswerMs_;
  uint64_t handled_ = 0;  // handled since the last count
};

}  // namespace

bool TTransfer::Start() {
  // Already running: no new socket and no rebind.
  if (thread_.joinable()) return true;
  state_ = std::make_unique<TState>();
  if (!state_->Socket.Bind(options_.LocalPort, options_.LocalIp)) {
    // On failure the state is dropped; Stop then returns early because no thread was started.
    state_.reset();
    return false;
  }
  boundPort_ = state_->Socket.LocalPort();
  thread_ = std::jthread([this] {
    // The thread uses this object's members, so the destructor's Stop keeps them alive until it
    // has been joined.
    TListener(table_, options_, state_->Socket, state_->Stop, *counters_).Run();
    state_->Socket.Close();
  });
  return true;
}

void TTransfer::Stop() {
  if (!thread_.joinable()) return;
  // The event wakes the thread's poll; the state is reset only after the join, once nothing uses
  // the socket.
  state_->Stop.Set();
  thread_.join();
  state_.reset();
}

TTransfer::TCounts TTransfer::Counts() const {
  // Each counter is loaded separately, so the three values can come from slightly different
  // moments.
  return {counters_->Handled.load(), counters_->Sent.load(), counters_->AnswerBytes.load()};
}

bool TTransfer::Running() const { return thread_.joinable(); }

// --- the grid -----------------------------------------------------------------------------------

const std::array<std::string_view, TOnLineGrid::ColumnCount>& TOnLineGrid::Headings() {
  static const std::array<std::string_view, ColumnCount> headings = {
      "控制卡名称", "硬件地址", "IP地址", "端口号", "设备标识", "最后通讯时间"};
  return headings;
}

void TOnLineGrid::Update(std::vector<TOnLineEntry> entries) {
  entries_ = std::move(entries);
  // Rows only grow: 40 entries in 32 rows make 41, and a shrinking table keeps its rows.
  if (rowCount_ <= int(entries_.size())) rowCount_ = int(entries_.size()) + 1;
}

const TOnLineEntry* TOnLineGrid::EntryAt(int row) const {
  // Row 0 is the heading, and rows past the entries are empty; both give null.
  if (row < 1 || row > int(entries_.size())) return nullptr;
  return &entries_[size_t(row - 1)];
}

std::string TOnLineGrid::Cell(int column, int row) const {
  const TOnLineEntry* entry = EntryAt(row);
  if (entry == nullptr) return {};
  const TCardImage& image = entry->Image;
  switch (column) {
    case 0:
      return image.Name();
    case 1:
      return Decimal(image.Address());
    case 2:
      return image.DottedIp();
    case 3:
      return Decimal(image.Port());
    case 4: {
      char text[16];
      // "0x" and eight hex digits plus the terminator take 11 of the 16 bytes, e.g. "0x00ABCDEF".
      std::snprintf(text, sizeof text, "0x%08X", unsigned(image.DeviceId()));
      return text;
    }
    case 5:
      return platform::FormatDateTime(entry->Shown);
    default:
      return {};
  }
}

// --- import -------------------------------------------------------------------------------------

namespace {

bool IsBlank(std::string_view text) {
  // Every byte up to a space counts as blank, and an empty name is blank as well.
  return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) <= ' '; });
}

}  // namespace

bool CanImportOnLineCard(const model::TConstructer& root, const std::string& name) {
  return root.FindScreen(name) == nullptr;
}

std::string OnLineCardExistsText(const std::string& name) {
  return "\"" + name + "\"" + platform::Utf8ToGbk(" 已存在，无法引入!");
}

model::TLEDScreen* ImportOnLineCard(const TOnLineEntry& entry, const TOnLineImportHooks& hooks, TDialogs& dialogs) {
  // Without a Root hook, or with no project yet, nothing is imported and no message is shown.
  model::TConstructer* root = hooks.Root ? hooks.Root() : nullptr;
  if (root == nullptr) return nullptr;
  const std::string name = entry.Image.Name();
  // The duplicate check comes first, so a blank name already in the project still shows the error;
  // any other blank name returns null silently.
  if (!CanImportOnLineCard(*root, name)) {
    dialogs.MessageBox(OnLineCardExistsText(name), MessageCaption(), TMessageIcon::Error, TMessageButtons::Ok);
    return nullptr;
  }
  if (IsBlank(name)) return nullptr;
  model::TLEDScreen* screen = root->AddScreen(name);
  screen->SetAddress(entry.Image.Address());
  model::TCommunication& link = screen->Communicate();
  link.SetIP(entry.Image.DottedIp());
  link.SetRemotePort(entry.Image.Port());
  link.SetLocalPort(ImportedCardLocalPort);
  // The screen is linked over the network at the card's dotted IP and port.
  link.SetCommunicationType(model::ctNetWork);
  // A screen added here is an edit like any other: closing must ask before losing it.
  if (hooks.SetModified) hooks.SetModified();
  if (hooks.RebuildTree) hooks.RebuildTree();
  return screen;
}

TOnLineFormLogic::TOnLineFormLogic(TOnLineTable& table, TOnLineImportHooks hooks, TDialogs& dialogs)
    : table_(table), hooks_(std::move(hooks)), dialogs_(dialogs) {}

// TakeSnapshot clears the pending flag, so the next change posts a fresh refresh message.
void TOnLineFormLogic::Refresh() { grid_.Update(table_.TakeSnapshot()); }

bool TOnLineFormLogic::ClickRow(int row) {
  const TOnLineEntry* entry = grid_.EntryAt(row);
  clicked_ = true;
  // The entry is copied because EntryAt points into the grid's vector, which the next Refresh
  // replaces.
  selected_ = entry ? std::optional<TOnLineEntry>(*entry) : std::nullopt;
  model::TConstructer* root = hooks_.Root ? hooks_.Root() : nullptr;
  const std::string name = entry ? entry->Image.Name() : std::string();
  // With no project the button stays enabled; an empty row checks an empty name.
  importEnabled_ = root == nullptr || CanImportOnLineCard(*root, name);
  return importEnabled_;
}

model::TLEDScreen* TOnLineFormLogic::Import() {
  // Before any click the grid's current row is its first.
  if (!clicked_) {
    // With an empty table there is no first row, and nothing is imported.
    const TOnLineEntry* first = grid_.EntryAt(1);
    return first ? ImportOnLineCard(*first, hooks_, dialogs_) : nullptr;
  }
  // An empty row imports nothing, as a blank name does.
  return selected_ ? ImportOnLineCard(*selected_, hooks_, dialogs_) : nullptr;
}

}  // namespace editor
