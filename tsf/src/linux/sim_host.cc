/*
 * Reaches the simulated host through one shared HostLink. The seam objects here each hold the link
 * and ask it for the host anew at every call instead of keeping the pointer. Activation goes
 * through LinkedFramework, which attaches the link before it queries the thread manager, so the
 * other seams over the same link see a new host without being rebuilt.
 */
#include "tsf/src/linux/sim_host.h"

#include <utility>

namespace kiv::tsf {

HostLink::HostLink(std::function<std::optional<std::string>()> own_executable)
    : own_executable_(std::move(own_executable)) {}

// A null manager, or one that does not answer for SimHost, leaves the host of an earlier call in
// place.
void HostLink::attach(ComUnknown* thread_mgr) {
  void* found = nullptr;
  if (thread_mgr != nullptr && succeeded(thread_mgr->QueryInterface(&kIidSimHost, &found))) {
    // By COM's rules QueryInterface hands out a counted reference, so it is adopted and not
    // counted again.
    host_ = ComRef<SimHost>::adopt(static_cast<SimHost*>(found));
  }
}

// Asks the host twice: with no buffer for the length, then with a buffer of just that size, as the
// host writes no terminator. An attached host that answers 0 gives none; own_executable_ is asked
// only when there is no host.
std::optional<std::string> HostLink::executable_path() const {
  if (!host_) return own_executable_ ? own_executable_() : std::nullopt;
  const uint32_t length = host_->executable_path(nullptr, 0);
  if (length == 0) return std::nullopt;
  std::string path(length, '\0');
  // A second answer of another length means the buffer may not hold the whole path, so none is
  // given.
  if (host_->executable_path(path.data(), length) != length) return std::nullopt;
  return path;
}

namespace {

class LinkedFramework final : public Framework {
 public:
  explicit LinkedFramework(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  ComRef<ThreadManager> thread_manager(ComUnknown* thread_mgr) override {
    link_->attach(thread_mgr);
    return query_.thread_manager(thread_mgr);
  }
  ComRef<DocumentContext> document(ComUnknown* context) override {
    return query_.document(context);
  }

 private:
  std::shared_ptr<HostLink> link_;
  QueryFramework query_;
};

class LinkedKeyboard final : public KeyboardState {
 public:
  explicit LinkedKeyboard(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  KeyboardSnapshot snapshot() override {
    KeyboardSnapshot keyboard;
    if (SimHost* host = link_->host()) host->keyboard_snapshot(&keyboard);
    return keyboard;
  }

 private:
  std::shared_ptr<HostLink> link_;
};

class LinkedInput final : public InputSender {
 public:
  explicit LinkedInput(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  uint32_t send(std::span<const KeyInput> inputs) override {
    SimHost* host = link_->host();
    return host ? host->send_input(inputs.data(), static_cast<uint32_t>(inputs.size())) : 0;
  }

 private:
  std::shared_ptr<HostLink> link_;
};

class LinkedDesktop final : public Desktop {
 public:
  explicit LinkedDesktop(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  WindowHandle foreground_window() override {
    SimHost* host = link_->host();
    return host ? host->foreground_window() : 0;
  }

 private:
  std::shared_ptr<HostLink> link_;
};

class LinkedProcess final : public ProcessInfo {
 public:
  explicit LinkedProcess(std::shared_ptr<HostLink> link) : link_(std::move(link)) {}
  std::optional<std::string> executable_path() override { return link_->executable_path(); }

 private:
  std::shared_ptr<HostLink> link_;
};

}  // namespace

// The seams must be made over copies of the same link: one with a link of its own would not see
// the host that the framework attaches.
std::unique_ptr<Framework> linked_framework(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedFramework>(std::move(link));
}
std::unique_ptr<KeyboardState> linked_keyboard(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedKeyboard>(std::move(link));
}
std::unique_ptr<InputSender> linked_input(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedInput>(std::move(link));
}
std::unique_ptr<Desktop> linked_desktop(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedDesktop>(std::move(link));
}
std::unique_ptr<ProcessInfo> linked_process(std::shared_ptr<HostLink> link) {
  return std::make_unique<LinkedProcess>(std::move(link));
}

}  // namespace kiv::tsf
