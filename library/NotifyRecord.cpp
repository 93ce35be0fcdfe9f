/*
 * Converts the link layer's device and notification records to and from the layouts the library
 * exports, and keeps the last exported notification for clients to copy. Store fills the kept
 * record and returns its address. Copy hands out a copy under the data lock. Store takes no lock
 * of its own.
 */
#include "NotifyRecord.h"

#include <cstring>
#include <mutex>

namespace panelcast {

// CardIP is memcpy'd with the exported array's size, so the two IP arrays must be equal in size or
// the copy would overrun or cut short; the asserts keep the layouts tied at compile time.
static_assert(sizeof(TNotifyRecord::CardIP) == cardlink::kIpTextSize);
static_assert(LED_RESULT_PORT_FAILED == cardlink::kPortFailed);

TDeviceRecord ExportDeviceRecord(const cardlink::TDeviceRecord& r) {
  TDeviceRecord out;
  // Zeroed first so every field the link record does not supply reads as 0.
  std::memset(&out, 0, sizeof out);
  out.LinkKind = r.LinkKind;
  out.SpeedIndex = r.SpeedIndex;
  out.ComPort = r.ComPort;
  out.Handshake = r.Handshake;
  out.LocalPort = r.LocalPort;
  out.ReceiveBuffer = r.ReceiveBuffer;
  out.BufferSize = r.ReceiveBufferSize;
  out.NotifyFlag = r.NotifyFlag;
  out.Window = TLEDWindow(r.Window);
  out.Message = r.Message;
  out.DeviceIndex = r.DeviceIndex;
  return out;
}

// Only the link settings come in; the notify flag, window and message reach OpenDevice as separate
// arguments.
cardlink::TDeviceRecord ImportDeviceRecord(const TDeviceRecord& r) {
  cardlink::TDeviceRecord out;
  out.LinkKind = r.LinkKind;
  out.SpeedIndex = r.SpeedIndex;
  out.ComPort = r.ComPort;
  out.Handshake = r.Handshake;
  out.LocalPort = r.LocalPort;
  return out;
}

void ExportNotifyRecord(const cardlink::TNotifyRecord& r, TNotifyRecord& out) {
  // Cleared whole, padding included, so a client comparing records byte for byte sees only
  // what was filled.
  std::memset(&out, 0, sizeof out);
  out.Code = r.Code;
  out.Kind = r.AnsweredKind;
  out.Status = r.Status;
  out.Number = r.Number;
  out.Address = r.CardAddress;
  out.Length = r.Length;
  out.Data = r.Data;
  out.Device = ExportDeviceRecord(r.Device);
  std::memcpy(out.CardIP, r.CardIp, sizeof out.CardIP);
  out.CardPort = r.CardPort;
}

// `out` may be null, and then only the flag is read; the bytes are copied even before any Store,
// while the result tells whether one has happened.
bool TLibraryNotifyRecord::Copy(TNotifyRecord* out) const {
  std::lock_guard lock(DataLock());
  if (out) std::memcpy(out, &exported_, sizeof exported_);
  return valid_;
}

// The returned address stays the same across Stores, and each later Store overwrites what it
// points at.
uintptr_t TLibraryNotifyRecord::Store(const cardlink::TNotifyRecord& record) {
  ExportNotifyRecord(record, exported_);
  valid_ = true;
  return reinterpret_cast<uintptr_t>(&exported_);
}

}  // namespace panelcast
