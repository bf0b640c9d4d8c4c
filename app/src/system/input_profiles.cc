#include "app/src/system/system_seams.h"

namespace kiv::app {

namespace {

// The language profile's key of each language id the program adds.
constexpr std::string_view kUserProfileKey = "Control Panel\\International\\User Profile\\";
constexpr std::string_view kBanglaId = "0845:";
constexpr std::string_view kBanglaTag = "bn-BD";

class RegistryInputProfiles final : public InputProfiles {
 public:
  explicit RegistryInputProfiles(Registry& registry) : registry_(registry) {}

  void install_layout_or_tip(std::string_view entry) override {
    if (!entry.starts_with(kBanglaId)) return;
    core::Result<std::unique_ptr<RegKey>> key =
        registry_.create(Hive::kCurrentUser, std::string(kUserProfileKey) + std::string(kBanglaTag));
    if (!key) return;
    // Windows keeps the entry's place in the list as its number.
    (void)(*key)->set(entry, registry_dword(1));
  }

 private:
  Registry& registry_;
};

}  // namespace

std::unique_ptr<InputProfiles> registry_input_profiles(Registry& registry) {
  return std::make_unique<RegistryInputProfiles>(registry);
}

}  // namespace kiv::app
