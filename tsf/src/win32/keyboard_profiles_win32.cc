// The keyboard input profile and its categories, through the framework's
// profile manager and category manager (created in-process, as
// registration runs in regsvr32).
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

class Win32ProfileManager final : public ProfileManager {
 public:
  explicit Win32ProfileManager(Held<ITfInputProcessorProfileMgr> manager)
      : manager_(std::move(manager)) {}

  HResult register_profile(const ProfileRegistration& p) override {
    // The converted ids and strings are kept in locals because RegisterProfile gets references and
    // raw pointers to them, which must stay valid until it returns. No substitute keyboard layout
    // and no preferred one are given, and `enabled` sets only whether the profile is on by
    // default.
    const GUID clsid = to_guid(p.clsid);
    const GUID profile = to_guid(p.profile);
    const std::wstring description = core::wide(p.description);
    const std::wstring icon = core::wide(p.icon_file);
    // Counted strings: no terminator counted.
    return manager_->RegisterProfile(clsid, p.langid, profile, description.c_str(),
                                     static_cast<ULONG>(description.size()), icon.c_str(),
                                     static_cast<ULONG>(icon.size()), p.icon_index, nullptr, 0,
                                     p.enabled ? TRUE : FALSE, 0);
  }

  HResult unregister_profile(const Guid& clsid, uint16_t langid, const Guid& profile) override {
    // A profile is found by class, language and profile id together, so all three must be those it
    // was registered with.
    return manager_->UnregisterProfile(to_guid(clsid), langid, to_guid(profile), 0);
  }

 private:
  Held<ITfInputProcessorProfileMgr> manager_;
};

class Win32CategoryManager final : public CategoryManager {
 public:
  explicit Win32CategoryManager(Held<ITfCategoryMgr> manager) : manager_(std::move(manager)) {}

  HResult register_category(const Guid& clsid, const Guid& category) override {
    const GUID item = to_guid(clsid);
    // The class id is passed twice: as the text service that owns the entry and as the item put
    // into the category. The service itself is thus what a search of the category finds.
    return manager_->RegisterCategory(item, to_guid(category), item);
  }
  HResult unregister_category(const Guid& clsid, const Guid& category) override {
    const GUID item = to_guid(clsid);
    // The same three ids as in register_category, or the entry would not be found.
    return manager_->UnregisterCategory(item, to_guid(category), item);
  }

 private:
  Held<ITfCategoryMgr> manager_;
};

class Win32KeyboardProfiles final : public KeyboardProfiles {
 public:
  HResult profile_manager(std::unique_ptr<ProfileManager>* out) override {
    Held<ITfInputProcessorProfileMgr> manager;
    // COM must already be initialized on the calling thread; nothing here does it, and
    // CoCreateInstance's failure is returned as it is. `out` is set only on success.
    const HRESULT hr =
        CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                         IID_ITfInputProcessorProfileMgr, reinterpret_cast<void**>(manager.put()));
    if (FAILED(hr)) return hr;
    *out = std::make_unique<Win32ProfileManager>(std::move(manager));
    return kSOk;
  }

  HResult category_manager(std::unique_ptr<CategoryManager>* out) override {
    Held<ITfCategoryMgr> manager;
    // Created apart from the profile manager, so one can fail while the other is available and
    // each result needs its own check.
    const HRESULT hr =
        CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ITfCategoryMgr,
                         reinterpret_cast<void**>(manager.put()));
    if (FAILED(hr)) return hr;
    *out = std::make_unique<Win32CategoryManager>(std::move(manager));
    return kSOk;
  }
};

}  // namespace

// No framework object is created yet; that waits until one of the two managers is asked for, so
// failures show up there.
std::unique_ptr<KeyboardProfiles> keyboard_profiles() {
  return std::make_unique<Win32KeyboardProfiles>();
}

}  // namespace kiv::tsf::win32
