// A Module over scriptable fakes for the tests of this folder: threads that
// run when the test says, a clock that sleeping moves on, a keyboard the
// test sets, logs of registry and profile calls, the library's own hooks
// (or hooks that record what they were asked), pop-ups that record what
// they would show, timers the test fires, a dictation client of scripted
// workers, and the engine Context built from the fixture data in the
// test's scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/src/testing/fake_clock.h"
#include "core/src/testing/fake_registry.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/module.h"
#include "tsf/src/service_hooks.h"
#include "tsf/src/sim/sim_clipboard.h"
#include "tsf/src/sim/sim_document.h"
#include "tsf/src/sim/sim_thread_manager.h"
#include "tsf/src/testing/fake_seams.h"
#include "tsf/src/testing/recording_popups.h"
#include "tsf/src/text_service.h"

namespace kiv::tsf::testing {

class DeferredThreads final : public ThreadStarter {
 public:
  bool start(std::function<void()> body, size_t stack_bytes) override;
  // Runs the started bodies on the calling thread.
  void run_all();

  bool fail = false;
  std::vector<std::function<void()>> started;
  std::vector<size_t> stacks;
};

class FakeFile final : public ModuleFile {
 public:
  HResult path(std::filesystem::path* out) override;
  void pin() override { ++pins; }

  std::optional<std::filesystem::path> library =
      std::filesystem::path("/opt/kiv/tsf-1/x64/kiv_tsf.so");
  HResult failure = kSOk;
  int pins = 0;
};

class FakeKeyboard final : public KeyboardState {
 public:
  KeyboardSnapshot snapshot() override { return keys; }
  KeyboardSnapshot keys;
};

class RecordingInput final : public InputSender {
 public:
  uint32_t send(std::span<const KeyInput> inputs) override;
  std::vector<KeyInput> sent;
};

class FakeProcess final : public ProcessInfo {
 public:
  std::optional<std::string> executable_path() override { return path; }
  std::optional<std::string> path = std::string("C:\\Windows\\notepad.exe");
};

class FakeDesktop final : public Desktop {
 public:
  WindowHandle foreground_window() override { return foreground; }
  WindowHandle foreground = 0x1000;
};

// Lines such as "create CLSID\{...}", "set CLSID\{...} @ = Kiv Keyboard",
// "RegisterProfile ...". `fail_at` makes the call whose line starts with
// it answer `failure`.
struct CallLog {
  std::vector<std::string> lines;
  std::string fail_at;
  HResult failure = kEFail;

  HResult record(std::string line);
};

class FakeClassRegistry final : public ClassRegistry {
 public:
  explicit FakeClassRegistry(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  HResult create_key(std::string_view path, std::unique_ptr<ClassKey>* out) override;
  HResult delete_tree(std::string_view path) override;

 private:
  std::shared_ptr<CallLog> log_;
};

class FakeKeyboardProfiles final : public KeyboardProfiles {
 public:
  explicit FakeKeyboardProfiles(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  HResult profile_manager(std::unique_ptr<ProfileManager>* out) override;
  HResult category_manager(std::unique_ptr<CategoryManager>* out) override;

 private:
  std::shared_ptr<CallLog> log_;
};

class RecordingHooks final : public ServiceHooks {
 public:
  void stop_dictation(const Service&) override { calls.push_back("stop_dictation"); }
  void commit_and_hide(const Service&) override { calls.push_back("commit_and_hide"); }
  void hide_candidates(const Service&) override { calls.push_back("hide_candidates"); }
  void hide_windows_now(const Service&) override { calls.push_back("hide_windows_now"); }
  void dismiss_suggestions(const Service&) override { calls.push_back("dismiss_suggestions"); }
  HResult key_down(const Service&, ComUnknown*, uint16_t, Bool* eaten) override;
  void click(const Service&, const ui::ClickAction&) override { calls.push_back("click"); }

  std::vector<std::string> calls;
};

enum class Hooks { kRecording, kTyping };

// A Module over the fakes above; the pointers stay valid while it lives.
struct TestModule {
  // `folder` is the user folder of the Context the warm-up builds.
  // With a `link`, the keyboard, input, desktop, process, framework,
  // pop-ups, timers and launcher are the simulated host's (their fakes
  // below stay null).
  explicit TestModule(std::filesystem::path folder, Hooks hooks = Hooks::kRecording,
                      std::shared_ptr<HostLink> link = nullptr);

  std::unique_ptr<Module> module;
  DeferredThreads* threads = nullptr;
  FakeFile* file = nullptr;
  FakeKeyboard* keyboard = nullptr;
  RecordingInput* input = nullptr;
  FakeProcess* process = nullptr;
  FakeDesktop* desktop = nullptr;
  RecordingHooks* hooks = nullptr;  // none with the library's hooks
  RecordingPopups* popups = nullptr;
  FakeTimers* timers = nullptr;
  RecordingLauncher* launcher = nullptr;
  FakeDictationClient* dictation = nullptr;
  sim::SimClipboard* clipboard = nullptr;  // none with a link: the host's
  std::shared_ptr<core::testing::FakeRegistry> registry = std::make_shared<core::testing::FakeRegistry>();
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<core::testing::FakeMonotonicClock> clock = std::make_shared<core::testing::FakeMonotonicClock>();
  std::shared_ptr<int> contexts_built = std::make_shared<int>(0);
  // Runs the warm-up now.
  void warm_up() { threads->run_all(); }
};

// A text service on the fakes, with the simulated thread manager and its
// document.
class ServiceFixture : public ::testing::Test {
 protected:
  explicit ServiceFixture(Hooks hooks = Hooks::kRecording);
  ~ServiceFixture() override;

  HResult activate();
  // OnTestKeyDown with the keys in `down` held (and `toggled` on); the
  // document is the manager's unless `context` says otherwise.
  bool test_key(uint16_t vk, std::vector<uint16_t> down = {}, std::vector<uint16_t> toggled = {});
  HResult test_key_result(uint16_t vk, ComUnknown* context, Bool* eaten);
  // The framework's whole press: the key test, then OnKeyDown when the
  // service eats it; whether it ate the key.
  bool press(uint16_t vk, std::vector<uint16_t> down = {});
  // Activates and builds the engine.
  void warm();
  // The session, once the engine is warm; a test failure otherwise.
  core::Session& session();
  StateBorrow<ServiceFields> fields() { return service_->state()->write(); }

  std::filesystem::path dir_;
  TestModule fakes_;
  ComRef<TextService> service_;
  ComRef<sim::SimThreadManager> manager_;
};

// The interface `iid` of an object, or null.
template <class T>
ComRef<T> query(ComUnknown* object, const Guid& iid) {
  void* found = nullptr;
  if (failed(object->QueryInterface(&iid, &found))) return nullptr;
  return ComRef<T>::adopt(static_cast<T*>(found));
}

// The object's reference count, read by one AddRef and one Release.
inline uint32_t references(ComUnknown* object) {
  object->AddRef();
  return object->Release();
}

}  // namespace kiv::tsf::testing
