/*
 * Writes and removes the service's system entries through the two seams it is given.
 * register_server goes from the COM class to the profile to the categories, each step depending on
 * the success of the one before. unregister_server takes these groups in the opposite order and
 * ignores every result, so it can also clear a registration that stopped halfway.
 */
#include "tsf/src/registration.h"

namespace kiv::tsf {

std::string class_key_path() { return "CLSID\\" + format_guid(kTextServiceClsid); }

namespace {

// The path as the registry stores it. On Windows a path that is not valid
// UTF-16 throws and the export answers E_FAIL.
std::string path_text(const std::filesystem::path& path) {
  // u8string gives UTF-8 whatever the platform's narrow encoding is; its char8_t units are then
  // copied, as they do not convert to std::string by themselves.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

HResult write_class(ClassRegistry& classes, const std::string& library) {
  const std::string path = class_key_path();
  std::unique_ptr<ClassKey> key;
  HResult hr = classes.create_key(path, &key);
  if (failed(hr)) return hr;
  hr = key->set_string(std::nullopt, kServiceDescription);
  if (failed(hr)) return hr;
  std::unique_ptr<ClassKey> server;
  // The path starts again at the classes root; it is not relative to the key opened above.
  hr = classes.create_key(path + "\\InprocServer32", &server);
  if (failed(hr)) return hr;
  hr = server->set_string(std::nullopt, library);
  if (failed(hr)) return hr;
  return server->set_string("ThreadingModel", kThreadingModel);
}

}  // namespace

HResult register_server(ClassRegistry& classes, KeyboardProfiles& profiles,
                        const std::filesystem::path& library) {
  const std::string library_text = path_text(library);
  HResult hr = write_class(classes, library_text);
  if (failed(hr)) return hr;

  std::unique_ptr<ProfileManager> profile_manager;
  hr = profiles.profile_manager(&profile_manager);
  if (failed(hr)) return hr;
  // The library doubles as the icon file, with icon index 0, and the profile is registered as
  // enabled.
  hr = profile_manager->register_profile(ProfileRegistration{
      kTextServiceClsid, kProfileLangId, kProfileGuid, std::string(kServiceDescription),
      library_text, 0, true});
  if (failed(hr)) return hr;

  std::unique_ptr<CategoryManager> category_manager;
  hr = profiles.category_manager(&category_manager);
  if (failed(hr)) return hr;
  for (const Guid& category : kServiceCategories) {
    hr = category_manager->register_category(kTextServiceClsid, category);
    if (failed(hr)) return hr;
  }
  return kSOk;
}

HResult unregister_server(ClassRegistry& classes, KeyboardProfiles& profiles) {
  std::unique_ptr<CategoryManager> category_manager;
  // Without a manager only its own removals are skipped; the steps after it still run.
  if (succeeded(profiles.category_manager(&category_manager))) {
    for (const Guid& category : kServiceCategories) {
      (void)category_manager->unregister_category(kTextServiceClsid, category);
    }
  }
  std::unique_ptr<ProfileManager> profile_manager;
  if (succeeded(profiles.profile_manager(&profile_manager))) {
    (void)profile_manager->unregister_profile(kTextServiceClsid, kProfileLangId, kProfileGuid);
  }
  (void)classes.delete_tree(class_key_path());
  return kSOk;
}

}  // namespace kiv::tsf
