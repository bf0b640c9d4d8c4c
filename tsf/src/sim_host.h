// The simulated host on Linux: the keyboard, the input queue, the
// foreground window and the executable belong to the program that plays
// the framework (kiv-sim, the tests). Its thread manager answers
// QueryInterface for SimHost as well, and HostLink keeps the SimHost of the
// thread manager the service was last activated with, so the library's
// KeyboardState, InputSender, Desktop and ProcessInfo reach the host even
// from inside the loaded library. Without a host they see no key down, send
// nothing, have no foreground window and the process's own executable.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tsf/src/app_identity.h"
#include "tsf/src/com.h"
#include "tsf/src/framework.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/module.h"
#include "tsf/src/send_key.h"

namespace kiv::tsf {

class SimHost : public ComUnknown {
 public:
  virtual void KIV_COM_CALL keyboard_snapshot(KeyboardSnapshot* out) = 0;
  virtual uint64_t KIV_COM_CALL foreground_window() = 0;
  virtual uint32_t KIV_COM_CALL send_input(const KeyInput* inputs, uint32_t count) = 0;
  // Writes the executable's path (UTF-8, no terminator) when it fits;
  // answers its length in bytes, 0 for none.
  virtual uint32_t KIV_COM_CALL executable_path(char* buffer, uint32_t capacity) = 0;

 protected:
  ~SimHost() = default;
};

inline constexpr Guid kIidSimHost = {0x20DD0310, 0x40E1, 0x42F3,
                                     {0xA8, 0x39, 0x0D, 0x48, 0x64, 0xF4, 0xD7, 0xE8}};

class HostLink {
 public:
  // `own_executable` names this process's executable when no host does.
  explicit HostLink(std::function<std::optional<std::string>()> own_executable);

  // Keeps the thread manager's SimHost, when it has one.
  void attach(ComUnknown* thread_mgr);
  SimHost* host() const { return host_.get(); }
  std::optional<std::string> executable_path() const;

 private:
  ComRef<SimHost> host_;
  std::function<std::optional<std::string>()> own_executable_;
};

// The Linux seams over one link; the framework attaches the link at every
// activation.
std::unique_ptr<Framework> linked_framework(std::shared_ptr<HostLink> link);
std::unique_ptr<KeyboardState> linked_keyboard(std::shared_ptr<HostLink> link);
std::unique_ptr<InputSender> linked_input(std::shared_ptr<HostLink> link);
std::unique_ptr<Desktop> linked_desktop(std::shared_ptr<HostLink> link);
std::unique_ptr<ProcessInfo> linked_process(std::shared_ptr<HostLink> link);

}  // namespace kiv::tsf
