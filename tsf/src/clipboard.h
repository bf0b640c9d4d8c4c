// The clipboard as a sticker or GIF paste uses it: it only opens, empties,
// registers formats, places bytes and closes. The Windows clipboard
// (win32/clipboard_win32.cc), kiv-sim's clipboard through the simulated
// host (sim_host.h), a recording fake in tests. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::tsf {

inline constexpr uint32_t kCfUnicodeText = 13;
inline constexpr uint32_t kCfHdrop = 15;
inline constexpr uint32_t kCfDibV5 = 17;
inline constexpr std::string_view kExcludeFromHistory = "ExcludeClipboardContentFromMonitorProcessing";

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Opens it without an owner window; false when it cannot be had.
  virtual bool open() = 0;
  virtual bool empty() = 0;
  // The number of a registered format; 0 when it cannot be registered.
  virtual uint32_t register_format(std::string_view name) = 0;
  // Hands `bytes` to the clipboard under `format` while it is open; a
  // failure leaves the format out.
  virtual void set_bytes(uint32_t format, std::string_view bytes) = 0;
  virtual void close() = 0;
};

// One block of a paste: a standard format by number, or a registered one
// by name (number 0).
struct ClipboardBlock {
  uint32_t format = 0;
  std::string name;
  std::string bytes;
  bool operator==(const ClipboardBlock&) const = default;
};

}  // namespace kiv::tsf
