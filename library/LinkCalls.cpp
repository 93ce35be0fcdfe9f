// The link, command, option and notification exports, on the library's link manager.

#include <cstring>
#include <optional>
#include <string_view>

#include "library/Library.h"
#include "library/TransferOptions.h"
#include "library/panelcast.h"
#include "link/TransferBuffer.h"
#include "platform/comm/IpAddress.h"

namespace panelcast {

namespace {

// What became of the calling thread's last command or send (LED_GetLastResult).
thread_local int32_t tLastResult = 0;

// A card IP as the caller gave it: at most 16 bytes are read, a missing terminator or a null
// text is no crash.
std::string_view IpText(const char* ip) {
  if (!ip) return {};
  return std::string_view(ip, strnlen(ip, sizeof(TNotifyRecord::CardIP)));
}

// Where a UDP link can send: a dotted IPv4 address of at most 15 characters, terminated within
// the 16 bytes read, and a port 1-65535.
bool IsCardAddress(const char* ip, int32_t port) {
  if (port < 1 || port > 65535) return false;
  const std::string_view text = IpText(ip);
  return text.size() < sizeof(TNotifyRecord::CardIP) && platform::ParseIPv4(text).has_value();
}

// Runs `call` on the manager under its lock; `none` outside the library's life and for
// anything that escapes.
template <typename R, typename F>
R WithManager(R none, F call) {
  TLibraryState* state = Library();
  if (!state) return none;
  try {
    std::lock_guard lock(state->ManagerLock);
    if (!state->Manager) return none;
    return call(*state->Manager);
  } catch (...) {
    return none;
  }
}

// Why a call to `device` cannot go out, or 0 when it can: the device is not open, `valueOk`
// is false, or on a UDP link the card's IP or port is no address.
int32_t Refusal(const cardlink::TLEDManager& manager, int32_t device, bool valueOk, const char* ip,
                int32_t port) {
  const cardlink::TDeviceEntry* entry = manager.GetDevice(device);
  if (!entry) return LED_RESULT_NO_DEVICE;
  if (!valueOk) return LED_RESULT_BAD_VALUE;
  if (entry->Record.LinkKind == LED_LINK_UDP && !IsCardAddress(ip, port))
    return LED_RESULT_BAD_ADDRESS;
  return 0;
}

// One command or send to a card. A refused one sends nothing; an open device's window hears
// of it as a time-out whose status says why, as it would of any call that got no answer.
// `command` is the head of the command (none for a send); `queue` queues it and returns
// whether it did. The result is kept for LED_GetLastResult.
template <typename F>
void Issue(int32_t device, uint8_t address, const char* ip, int32_t port, bool valueOk,
           std::optional<cardlink::TMessageHead> command, F queue) {
  tLastResult = WithManager(int32_t(LED_RESULT_NO_DEVICE), [&](cardlink::TLEDManager& m) {
    int32_t refusal = Refusal(m, device, valueOk, ip, port);
    if (refusal == 0) refusal = queue(m);
    if (refusal == 0) return int32_t(LED_RESULT_QUEUED);
    m.ReportRefused(device, address, port, IpText(ip), refusal, command);
    return refusal;
  });
}

// A command of `kind` with `value`, queued by `send`.
template <typename F>
void Command(int32_t device, uint8_t address, const char* ip, int32_t port, uint16_t kind,
             uint32_t value, bool valueOk, F send) {
  Issue(device, address, ip, port, valueOk,
        cardlink::TMessageHead{kind, cardlink::kHostAddress, address, value},
        [&](cardlink::TLEDManager& m) {
          return send(m) ? int32_t(0) : int32_t(LED_RESULT_NO_DEVICE);
        });
}

}  // namespace

}  // namespace panelcast

using cardlink::TLEDManager;
using panelcast::Command;
using panelcast::IpText;
using panelcast::WithManager;

extern "C" {

PANELCAST_API int32_t LED_Open(const TDeviceRecord* record, int32_t notifyFlag, TLEDWindow window,
                               uint32_t message) {
  if (!record) return -1;
  return WithManager(int32_t(-1), [&](TLEDManager& manager) {
    return int32_t(manager.OpenDevice(panelcast::ImportDeviceRecord(*record), notifyFlag,
                                      platform::TWindowHandle(window), message));
  });
}

PANELCAST_API void LED_Close(int32_t device) {
  WithManager(0, [&](TLEDManager& manager) {
    manager.CloseDevice(device);
    return 0;
  });
}

PANELCAST_API void LED_Query(int32_t device, uint8_t cardAddress, const char* cardIP,
                             int32_t cardPort) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckQuery, 0, true,
          [&](TLEDManager& m) { return m.Query(device, cardAddress, cardPort, IpText(cardIP)); });
}

PANELCAST_API void LED_AdjustTime(int32_t device, uint8_t cardAddress, const char* cardIP,
                                  int32_t cardPort) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckSetTime, 0, true,
          [&](TLEDManager& m) {
            return m.AdjustTime(device, cardAddress, cardPort, IpText(cardIP));
          });
}

PANELCAST_API void LED_SetPower(int32_t device, uint8_t cardAddress, const char* cardIP,
                                int32_t cardPort, int32_t value) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckSetPower, uint32_t(value),
          value == 0 || value == 1, [&](TLEDManager& m) {
            return m.SetPower(device, cardAddress, uint32_t(value), cardPort, IpText(cardIP));
          });
}

PANELCAST_API void LED_GetPower(int32_t device, uint8_t cardAddress, const char* cardIP,
                                int32_t cardPort) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckReadPower, 0, true,
          [&](TLEDManager& m) { return m.GetPower(device, cardAddress, cardPort, IpText(cardIP)); });
}

PANELCAST_API void LED_SetBrightness(int32_t device, uint8_t cardAddress, const char* cardIP,
                                     int32_t cardPort, int32_t value) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckSetBrightness, uint32_t(value),
          value >= 0 && value <= LED_BRIGHTNESS_MAX, [&](TLEDManager& m) {
            return m.SetBrightness(device, cardAddress, uint32_t(value), cardPort,
                                   IpText(cardIP));
          });
}

PANELCAST_API void LED_GetBrightness(int32_t device, uint8_t cardAddress, const char* cardIP,
                                     int32_t cardPort) {
  Command(device, cardAddress, cardIP, cardPort, cardlink::ckReadBrightness, 0, true,
          [&](TLEDManager& m) {
            return m.GetBrightness(device, cardAddress, cardPort, IpText(cardIP));
          });
}

PANELCAST_API void LED_SendToScreen(int32_t device, uint8_t cardAddress, const char* cardIP,
                                    int32_t cardPort) {
  panelcast::TLibraryState* state = panelcast::Library();
  std::vector<uint8_t> program;
  if (state) {
    try {
      std::lock_guard lock(state->BuilderLock);
      program = state->Builder.Snapshot();
    } catch (...) {
      program.clear();
    }
  }
  panelcast::Issue(device, cardAddress, cardIP, cardPort, true, std::nullopt,
                   [&](TLEDManager& m) {
                     if (program.empty()) return int32_t(LED_RESULT_NO_PROGRAM);
                     return m.SendData(device, program, cardPort, IpText(cardIP), cardAddress) < 0
                                ? int32_t(LED_RESULT_NO_DEVICE)
                                : int32_t(0);
                   });
}

PANELCAST_API int32_t LED_DownLoadFontSet(int32_t device, uint8_t cardAddress,
                                          const char* cardIP, int32_t cardPort,
                                          const char* fileName) {
  if (!fileName) return -1;
  return WithManager(int32_t(-1), [&](TLEDManager& m) {
    if (panelcast::Refusal(m, device, true, cardIP, cardPort) != 0) return int32_t(-1);
    const auto buffer = cardlink::LoadFontSetBuffer(fileName);
    if (!buffer || buffer->size() > LED_MAX_TRANSFER_SIZE) return int32_t(-1);
    return m.SendData(device, *buffer, cardPort, IpText(cardIP), cardAddress) < 0 ? int32_t(-1)
                                                                                  : int32_t(1);
  });
}

PANELCAST_API int32_t LED_GetLastResult(void) { return panelcast::tLastResult; }

PANELCAST_API int32_t LED_SetOption(int32_t option, int32_t value) {
  return panelcast::SetOption(option, value) ? 1 : 0;
}

PANELCAST_API int32_t LED_GetOption(int32_t option) { return panelcast::GetOption(option); }

PANELCAST_API int32_t LED_GetNotifyMessage(TNotifyRecord* buffer) {
  panelcast::TLibraryState* state = panelcast::Library();
  if (!state || !state->Notify) return 0;
  return state->Notify->Copy(buffer) ? 1 : 0;
}

}  // extern "C"
