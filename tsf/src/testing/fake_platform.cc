/*
 * Builds a Module whose platform parts are fakes that record calls or wait for the test, and a
 * fixture that runs a text service on it. TestModule hands ownership of each fake to the Platform
 * and keeps plain pointers for the test to script and inspect. Registration calls all write into
 * one shared CallLog, which can also make a chosen call fail. ServiceFixture adds the service and
 * a simulated thread manager; a test activates the service, runs the queued thread bodies to warm
 * the engine, and then sends keys.
 */
#include "tsf/src/testing/fake_platform.h"

#include "candidate/src/clipboard_history_file.h"

#include <memory>

#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/fake_registry.h"
#include "core/src/testing/fixture_engine.h"
#include "tsf/src/typing_hooks.h"

namespace kiv::tsf::testing {

bool DeferredThreads::start(std::function<void()> body, size_t stack_bytes) {
  // A refused start leaves no trace in started or stacks.
  if (fail) return false;
  started.push_back(std::move(body));
  stacks.push_back(stack_bytes);
  return true;
}

void DeferredThreads::run_all() {
  // The list is moved out before the loop, so a body that starts another thread adds to a fresh
  // list and cannot disturb the iteration. That new body waits for the next run_all.
  std::vector<std::function<void()>> bodies = std::move(started);
  started.clear();
  for (auto& body : bodies) body();
}

HResult FakeFile::path(std::filesystem::path* out) {
  // A scripted failure wins over the path. With no library set the answer is kEFail, and in both
  // failing cases the output stays untouched.
  if (failed(failure)) return failure;
  if (!library) return kEFail;
  *out = *library;
  return kSOk;
}

uint32_t RecordingInput::send(std::span<const KeyInput> inputs) {
  sent.insert(sent.end(), inputs.begin(), inputs.end());
  return static_cast<uint32_t>(inputs.size());
}

HResult CallLog::record(std::string line) {
  // A prefix test: rfind searching from position 0 can match only at the start. With fail_at
  // "create " every key creation fails while "set ..." lines pass. The empty check is needed
  // because an empty prefix would match every line. The test comes before the move, and a failing
  // call is logged too.
  const bool fails = !fail_at.empty() && line.rfind(fail_at, 0) == 0;
  lines.push_back(std::move(line));
  return fails ? failure : kSOk;
}

namespace {

class FakeClassKey final : public ClassKey {
 public:
  FakeClassKey(std::shared_ptr<CallLog> log, std::string path)
      : log_(std::move(log)), path_(std::move(path)) {}
  HResult set_string(std::optional<std::string_view> name, std::string_view text) override {
    // A missing name stands for the key's default value and is logged as "@".
    return log_->record("set " + path_ + " " + std::string(name.value_or("@")) + " = " +
                        std::string(text));
  }

 private:
  std::shared_ptr<CallLog> log_;
  std::string path_;
};

class FakeProfileManager final : public ProfileManager {
 public:
  explicit FakeProfileManager(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  HResult register_profile(const ProfileRegistration& p) override {
    char lang[8];
    std::snprintf(lang, sizeof lang, "0x%04X", p.langid);
    return log_->record("RegisterProfile " + format_guid(p.clsid) + " " + lang + " " +
                        format_guid(p.profile) + " " + p.description + " | " + p.icon_file +
                        " " + std::to_string(p.icon_index) + " " + (p.enabled ? "TRUE" : "FALSE"));
  }
  HResult unregister_profile(const Guid& clsid, uint16_t langid, const Guid& profile) override {
    // Eight bytes are enough: a 16-bit id prints as at most four hex digits, so 0x0042 takes six
    // characters and the terminator.
    char lang[8];
    std::snprintf(lang, sizeof lang, "0x%04X", langid);
    return log_->record("UnregisterProfile " + format_guid(clsid) + " " + lang + " " +
                        format_guid(profile));
  }

 private:
  std::shared_ptr<CallLog> log_;
};

class FakeCategoryManager final : public CategoryManager {
 public:
  explicit FakeCategoryManager(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  HResult register_category(const Guid& clsid, const Guid& category) override {
    return log_->record("RegisterCategory " + format_guid(clsid) + " " + format_guid(category));
  }
  HResult unregister_category(const Guid& clsid, const Guid& category) override {
    return log_->record("UnregisterCategory " + format_guid(clsid) + " " + format_guid(category));
  }

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace

HResult FakeClassRegistry::create_key(std::string_view path, std::unique_ptr<ClassKey>* out) {
  // The call is logged before the key exists, and a scripted failure leaves the output unset. The
  // key writes to the same log, so its "set" lines appear in true order among the other calls.
  const HResult hr = log_->record("create " + std::string(path));
  if (succeeded(hr)) *out = std::make_unique<FakeClassKey>(log_, std::string(path));
  return hr;
}

HResult FakeClassRegistry::delete_tree(std::string_view path) {
  return log_->record("delete " + std::string(path));
}

HResult FakeKeyboardProfiles::profile_manager(std::unique_ptr<ProfileManager>* out) {
  // Obtaining the manager is a logged step of its own, so a test can make it fail with fail_at
  // "profile manager", apart from the registrations made through it.
  const HResult hr = log_->record("profile manager");
  if (succeeded(hr)) *out = std::make_unique<FakeProfileManager>(log_);
  return hr;
}

HResult FakeKeyboardProfiles::category_manager(std::unique_ptr<CategoryManager>* out) {
  const HResult hr = log_->record("category manager");
  if (succeeded(hr)) *out = std::make_unique<FakeCategoryManager>(log_);
  return hr;
}

// Reports success with the key not eaten, so only the recorded call shows that the hook was
// reached.
HResult RecordingHooks::key_down(const Service&, ComUnknown*, uint16_t, Bool* eaten) {
  calls.push_back("key_down");
  *eaten = 0;
  return kSOk;
}

TestModule::TestModule(std::filesystem::path folder, Hooks hooks_kind,
                       std::shared_ptr<HostLink> link) {
  // The pattern below repeats for each fake: the raw pointer is taken before the unique_ptr is
  // moved into the platform, as it would be null afterwards. The Module ends up owning the fakes,
  // so the pointers are good only while it lives.
  Platform platform;
  platform.marshaler = std::make_unique<NoApartmentMarshaler>();
  platform.framework = std::make_unique<QueryFramework>();
  platform.classes = std::make_unique<FakeClassRegistry>(log);
  platform.profiles = std::make_unique<FakeKeyboardProfiles>(log);
  auto owned_keyboard = std::make_unique<FakeKeyboard>();
  keyboard = owned_keyboard.get();
  platform.keyboard = std::move(owned_keyboard);
  auto owned_input = std::make_unique<RecordingInput>();
  input = owned_input.get();
  platform.input = std::move(owned_input);
  auto owned_process = std::make_unique<FakeProcess>();
  process = owned_process.get();
  platform.process = std::move(owned_process);
  auto owned_desktop = std::make_unique<FakeDesktop>();
  desktop = owned_desktop.get();
  platform.desktop = std::move(owned_desktop);
  auto owned_threads = std::make_unique<DeferredThreads>();
  threads = owned_threads.get();
  platform.threads = std::move(owned_threads);
  auto owned_file = std::make_unique<FakeFile>();
  file = owned_file.get();
  platform.file = std::move(owned_file);
  if (hooks_kind == Hooks::kTyping) {
    platform.hooks = std::make_unique<TypingHooks>();
  } else {
    auto owned_hooks = std::make_unique<RecordingHooks>();
    hooks = owned_hooks.get();
    platform.hooks = std::move(owned_hooks);
  }
  auto owned_popups = std::make_unique<RecordingPopups>();
  popups = owned_popups.get();
  platform.popups = std::move(owned_popups);
  auto owned_timers = std::make_unique<FakeTimers>();
  timers = owned_timers.get();
  platform.timers = std::move(owned_timers);
  auto owned_launcher = std::make_unique<RecordingLauncher>();
  launcher = owned_launcher.get();
  platform.launcher = std::move(owned_launcher);
  auto owned_dictation = std::make_unique<FakeDictationClient>();
  dictation = owned_dictation.get();
  dictation->models = folder / "dictation" / "models";
  platform.dictation = std::move(owned_dictation);
  // Registry, log and clock are shared rather than handed over, so the test can go on reading or
  // changing what the Module uses.
  platform.registry = registry;
  auto owned_clipboard = std::make_unique<sim::SimClipboard>();
  clipboard = owned_clipboard.get();
  platform.clipboard = std::move(owned_clipboard);
  // The clipboard history of the user folder, read at once on the test's
  // thread.
  platform.clipboard_history = std::make_shared<candidate::ClipboardHistory>(
      [folder] { return candidate::file_clipboard_history(folder); },
      [](std::function<void()> body) {
        body();
        return true;
      });
  if (link) {
    // The host's parts take the place of these fakes, so the pointers to them are cleared instead
    // of being left dangling. Threads, file, hooks and dictation stay fakes, and warm_up still
    // works with a link.
    link_platform(platform, link);
    keyboard = nullptr;
    input = nullptr;
    process = nullptr;
    desktop = nullptr;
    popups = nullptr;
    timers = nullptr;
    launcher = nullptr;
    clipboard = nullptr;
  }
  // The lambda outlives this constructor inside the Module, so it captures copies of the folder
  // and the shared counter. The counter goes up before the build, so failed attempts count as
  // well; a failure gives a null context.
  platform.make_context = [folder, built = contexts_built]() -> std::shared_ptr<core::Context> {
    ++*built;
    core::ContextOptions options;
    options.folder = folder;
    options.mirror = std::make_shared<core::testing::FakeRegistry>();
    auto context = core::Context::create(core::testing::fixture_engine_data(), std::move(options));
    return context.ok() ? std::move(context).value() : nullptr;
  };
  platform.clock = clock;
  // This must come last, since the platform is moved away here and later changes to it would not
  // reach the Module.
  module = std::make_unique<Module>(std::move(platform));
}

// The members are built in their declared order: the folder, the fakes in it, then the service,
// which needs the fakes' Module. Destruction runs the other way, so the service reference is
// dropped before the Module goes.
ServiceFixture::ServiceFixture(Hooks hooks)
    : dir_(core::testing::scratch_folder()),
      fakes_(dir_, hooks),
      service_(ComRef<TextService>::adopt(TextService::create(*fakes_.module))),
      manager_(ComRef<sim::SimThreadManager>::adopt(sim::SimThreadManager::create())) {}

ServiceFixture::~ServiceFixture() {
  // Breaks the reference the state holds to the service's own sink.
  if (service_) (void)service_->Deactivate();
}

HResult ServiceFixture::activate() {
  return service_->ActivateEx(static_cast<ThreadManager*>(manager_.get()), 7, 0);
}

HResult ServiceFixture::test_key_result(uint16_t vk, ComUnknown* context, Bool* eaten) {
  // Calls the service directly, past the manager's key sink, so a test can pass a context of its
  // own and see the raw result.
  return service_->OnTestKeyDown(context, vk, 0, eaten);
}

bool ServiceFixture::test_key(uint16_t vk, std::vector<uint16_t> down,
                              std::vector<uint16_t> toggled) {
  // Each call starts from an empty keyboard, so keys held in an earlier call do not carry over.
  // The tested key itself is not marked as down unless the caller lists it.
  fakes_.keyboard->keys = KeyboardSnapshot{};
  for (uint16_t key : down) fakes_.keyboard->keys.press(key);
  for (uint16_t key : toggled) fakes_.keyboard->keys.toggle_on(key);
  Bool eaten = 0;
  EXPECT_EQ(test_key_result(vk, manager_->document(), &eaten), kSOk);
  return eaten != 0;
}

bool ServiceFixture::press(uint16_t vk, std::vector<uint16_t> down) {
  fakes_.keyboard->keys = KeyboardSnapshot{};
  for (uint16_t key : down) fakes_.keyboard->keys.press(key);
  // Unlike test_key, the pressed key is in the snapshot too, and the event goes through the
  // manager. Without an advised key sink the press is therefore not eaten.
  fakes_.keyboard->keys.press(vk);
  bool eaten = false;
  EXPECT_EQ(manager_->test_key_down(vk, &eaten), kSOk);
  // As key_down overwrites the flag, the result is its answer whenever it runs: a key eaten in the
  // test but declined in key_down returns false.
  if (eaten) {
    EXPECT_EQ(manager_->key_down(vk, &eaten), kSOk);
  }
  return eaten;
}

void ServiceFixture::warm() {
  // Activation comes first, so that the thread bodies it starts are already queued when warm_up
  // runs them. A failed ASSERT leaves only this function; the calling test goes on unless it
  // checks for the failure.
  ASSERT_EQ(activate(), kSOk);
  fakes_.warm_up();
  ASSERT_TRUE(fakes_.module->context_built());
}

core::Session& ServiceFixture::session() {
  auto state = fields();
  core::Session* session = engine_session(*fakes_.module, *state);
  if (session == nullptr) ADD_FAILURE() << "the engine is not warm";
  return *session;
}

}  // namespace kiv::tsf::testing
