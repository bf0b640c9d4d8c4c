/*
 * Keeps the process-wide counters and computes the engine Context and the install folder behind
 * run-once guards. spawn_warm_up starts a thread that runs warm_up_engine, which stores context_
 * first and then sets built_ with release order. context() reads the pointer only after it has
 * seen that flag, so readers need no lock.
 */
#include "tsf/src/module.h"

#include <system_error>

#include "core/src/suggest/engine_data.h"
#include "tsf/src/service_hooks.h"

namespace kiv::tsf {

Module::Module(Platform platform) : platform_(std::move(platform)) {}

Module::~Module() = default;

void Module::lock_server(bool lock) {
  if (lock) {
    locks_.fetch_add(1);
    return;
  }
  // A failed exchange reloads `count`, so zero is tested again each time: of two unlocks racing at
  // 1, one finds 0 and stops instead of wrapping round.
  uint32_t count = locks_.load();
  while (count != 0 && !locks_.compare_exchange_weak(count, count - 1)) {
  }
}

void Module::remove_live_object() {
  uint32_t count = live_.load();
  while (count != 0 && !live_.compare_exchange_weak(count, count - 1)) {
  }
}

std::shared_ptr<core::Context> Module::context() const {
  return context_built() ? context_ : nullptr;
}

void Module::spawn_warm_up() {
  if (context_built()) return;
  if (warm_up_started_.exchange(true)) return;
  std::call_once(pin_once_, [this] { platform_.file->pin(); });
  if (!platform_.threads->start([this] { warm_up_engine(); }, kWarmUpStack)) {
    throw InternalFailure("the engine warm-up thread did not start");
  }
}

void Module::warm_up_engine() {
  try {
    std::call_once(context_once_, [this] {
      std::shared_ptr<core::Context> context;
      try {
        context = platform_.make_context();
      } catch (...) {
        // Caught inside the call_once body so that the guard counts as done; an exception leaving
        // it would make the next caller build again.
        context = nullptr;
      }
      if (context) {
        context_ = std::move(context);
        built_.store(true, std::memory_order_release);
      }
    });
  } catch (...) {
    // A thread's body must not throw: the host would end.
  }
}

const std::optional<std::filesystem::path>& Module::install_dir() {
  std::call_once(install_once_, [this] {
    std::filesystem::path library;
    if (succeeded(platform_.file->path(&library))) install_dir_ = find_install_dir(library);
  });
  return install_dir_;
}

std::shared_ptr<core::Context> builtin_context() {
  auto context = core::Context::create(core::builtin_engine_data());
  return context.ok() ? std::move(context).value() : nullptr;
}

std::optional<std::filesystem::path> find_install_dir(const std::filesystem::path& library) {
  std::filesystem::path folder = library.parent_path();
  // For /a/b/lib.so this tries /a/b and /a, then stops at the root.
  for (int level = 0; level < 3 && !folder.empty(); ++level) {
    if (!folder.has_relative_path()) break;  // a root: anyone may write there
    std::error_code error;
    if (std::filesystem::is_directory(folder / "art", error)) return folder;
    folder = folder.parent_path();
  }
  return std::nullopt;
}

}  // namespace kiv::tsf
