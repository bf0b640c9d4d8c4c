// The process-wide part of the library: one Module per process that loaded
// it, made by the library's exports (its composition root) and handed by
// reference to every object. It holds the two counters that decide whether
// the library may unload, the platform seams, the engine Context built once
// by a warm-up thread, the flags of that warm-up and of the one first-key
// wait, the pin that keeps the library loaded while its thread may run, and
// the install folder.
//
// Threads: the counters, the Context and the flags are atomic or behind
// run-once guards, so any thread may use them; the seams are used on the
// host's UI threads (the warm-up thread only builds the Context).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/src/session/context.h"
#include "tsf/src/com_object.h"
#include "tsf/src/platform.h"
#include "tsf/src/service_hooks.h"

namespace kiv::tsf {

class Module {
 public:
  // Every member of `platform` must be set.
  explicit Module(Platform platform);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The instance handle DllMain keeps.
  void set_instance(void* instance) { instance_.store(instance); }
  void* instance() const { return instance_.load(); }

  // IClassFactory::LockServer; unlocking past zero stays at zero.
  void lock_server(bool lock);
  uint32_t server_locks() const { return locks_.load(); }
  void add_live_object() { live_.fetch_add(1); }
  void remove_live_object();
  uint32_t live_objects() const { return live_.load(); }
  bool can_unload() const { return locks_.load() == 0 && live_.load() == 0; }

  // The engine Context once the warm-up built it; null before.
  std::shared_ptr<core::Context> context() const;
  bool context_built() const { return built_.load(std::memory_order_acquire); }
  // Starts the warm-up thread once per process (pinning the library first);
  // throws InternalFailure when the thread cannot start.
  void spawn_warm_up();
  // The warm-up body: builds the Context once; later callers wait for it.
  // Catches every failure, so the Context then stays unbuilt.
  void warm_up_engine();
  // True for the one caller that may wait for the Context.
  bool take_first_key_wait() { return !first_key_waited_.exchange(true); }

  // The folder holding the "art" directory beside the library, computed
  // once per process.
  const std::optional<std::filesystem::path>& install_dir();

  Platform& platform() { return platform_; }
  ServiceHooks& hooks() { return *platform_.hooks; }
  Marshaler& marshaler() { return *platform_.marshaler; }

 private:
  Platform platform_;
  std::atomic<void*> instance_{nullptr};
  std::atomic<uint32_t> locks_{0};
  std::atomic<uint32_t> live_{0};

  std::once_flag context_once_;
  std::shared_ptr<core::Context> context_;
  std::atomic<bool> built_{false};
  std::atomic<bool> warm_up_started_{false};
  std::atomic<bool> first_key_waited_{false};
  std::once_flag pin_once_;

  std::once_flag install_once_;
  std::optional<std::filesystem::path> install_dir_;
};

// One unit of the live-object count, given back when dropped.
class LiveObject {
 public:
  explicit LiveObject(Module& module) : module_(&module) { module.add_live_object(); }
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
  ~LiveObject() { module_->remove_live_object(); }

 private:
  Module* module_;
};

// The engine Context over the built-in data in the default user folder;
// null when the data does not read. The Context factory of the library.
std::shared_ptr<core::Context> builtin_context();

// The nearest of the library's folder and the two above it that holds a
// directory named "art"; a root folder never counts.
std::optional<std::filesystem::path> find_install_dir(const std::filesystem::path& library);

}  // namespace kiv::tsf
