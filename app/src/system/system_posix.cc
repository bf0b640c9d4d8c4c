// The Linux stand-ins of the smaller system seams.
#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "app/src/system/system_seams.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

class PosixAdminRunner final : public AdminRunner {
 public:
  explicit PosixAdminRunner(ToolRunner& runner) : runner_(runner) {}
  AdminRun run_as_admin(const fs::path& program, std::string_view parameter) override {
    const ToolRun run = runner_.run(program, {std::string(parameter)}, false);
    // The default AdminRun reads as declined, with exit code 1, so a failed start cannot pass for
    // success.
    if (!run.started) return {};
    return {true, run.exit_code};
  }
  bool start_as_admin(const fs::path& program, const std::vector<std::string>& args) override {
    return runner_.start(program, args).ok();
  }

 private:
  // Not owned: the runner must outlive this object.
  ToolRunner& runner_;
};

}  // namespace

std::unique_ptr<InputProfiles> system_input_profiles(Registry& registry) { return registry_input_profiles(registry); }

std::unique_ptr<AdminRunner> system_admin_runner(ToolRunner& runner) { return std::make_unique<PosixAdminRunner>(runner); }

std::optional<std::string> account_display_name() {
  // getpwuid_r puts the entry's strings in this buffer, so it must live until the name has been
  // copied out.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives a return value of 0 and a null result, so both are checked.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  // The full name is the first comma-separated field of the comment.
  std::string name = found->pw_gecos ? found->pw_gecos : "";
  // "Full Name,Room 5" becomes "Full Name"; without a comma the whole field is kept.
  name = name.substr(0, name.find(','));
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace kiv::app
