/*
 * Turns key paths and value names into file paths, and value files into typed values and back.
 * Reading and writing build their paths with the same escaping, which is what makes a written
 * value findable. Opening a key checks only that its folder is there; each value is read from disk
 * when asked for, so an open key sees later writes.
 */
#include "core/src/platform/file_registry.h"

#include <charconv>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "kiv-registry-value ";
constexpr std::string_view kSuffix = ".value";

// The percent sign is itself escaped, so different names never share a file name. Only a leading
// full stop is escaped: ".." becomes "%2E.", which is an ordinary name to the file system.
std::string escape_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Unsigned, because bytes above 127 could otherwise be negative and index outside the digit
    // table below.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == ' ' || c == '_' || c == '-' || (c == '.' && i > 0);
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<fs::path> key_folder(const fs::path& root, std::string_view key_path) {
  fs::path folder = root;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(key_path.find('\\', start), key_path.size());
    const std::string_view component = key_path.substr(start, end - start);
    // Refuses an empty path as well as a leading, doubled or trailing backslash. For "a\" the
    // second round starts at the end of the string and finds an empty component.
    if (component.empty()) return std::nullopt;
    folder /= escape_name(component);
    if (end == key_path.size()) return folder;
    start = end + 1;
  }
}

class FileRegistryKey final : public RegistryKey {
 public:
  explicit FileRegistryKey(fs::path folder) : folder_(std::move(folder)) {}

  std::optional<RegistryValue> value(std::string_view name) const override {
    const Result<std::string> file =
        read_file_bytes(folder_ / (escape_name(name) + std::string(kSuffix)));
    // A file that cannot be read, for whatever reason, looks the same to the caller as a value
    // that is not there.
    if (!file.ok()) return std::nullopt;
    return parse_value_file(*file);
  }

  // A file that is not in the form above holds no value.
  static std::optional<RegistryValue> parse_value_file(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    const size_t newline = bytes.find('\n', kHeader.size());
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view digits = bytes.substr(kHeader.size(), newline - kHeader.size());
    uint32_t type = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
    // The number must fill the whole line: no digits, a value too large for 32 bits, or anything
    // after the digits makes the file damaged.
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    // Only the first newline separates, so the data may hold newlines and zero bytes of its own.
    return RegistryValue{type, std::string(bytes.substr(newline + 1))};
  }

 private:
  fs::path folder_;
};

}  // namespace

std::optional<std::string> unescape_registry_name(std::string_view file_name) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < file_name.size(); ++i) {
    if (file_name[i] != '%') {
      out.push_back(file_name[i]);
      continue;
    }
    // Both hex digits must be present: for "%4" the index of the second digit equals the length,
    // and the name is refused.
    if (i + 2 >= file_name.size() || hex(file_name[i + 1]) < 0 || hex(file_name[i + 2]) < 0) return std::nullopt;
    out.push_back(static_cast<char>(hex(file_name[i + 1]) * 16 + hex(file_name[i + 2])));
    i += 2;
  }
  // Escaping the result again must give the same name. "%41" decodes to "A", which is never
  // written escaped, so it is refused and each name keeps a single spelling.
  if (escape_name(out) != file_name) return std::nullopt;
  return out;
}

std::optional<fs::path> default_registry_root(const EnvLookup& env) {
  if (std::optional<fs::path> config = absolute_env_path(env, "XDG_CONFIG_HOME")) {
    return *config / "kiv" / "registry" / "HKCU";
  }
  if (std::optional<fs::path> home = absolute_env_path(env, "HOME")) {
    return *home / ".config" / "kiv" / "registry" / "HKCU";
  }
  return std::nullopt;
}

std::optional<fs::path> registry_value_path(const fs::path& root, std::string_view key_path,
                                            std::string_view name) {
  std::optional<fs::path> folder = key_folder(root, key_path);
  if (!folder) return std::nullopt;
  // The suffix is added after escaping, so its own full stop stays plain even when the value name
  // is empty and the file is just ".value".
  return *folder / (escape_name(name) + std::string(kSuffix));
}

Result<std::unique_ptr<RegistryKey>> FileRegistryMirror::open_user_key(std::string_view path) const {
  if (!root_) return Error::missing("no registry folder: neither XDG_CONFIG_HOME nor HOME is set");
  std::optional<fs::path> folder = key_folder(*root_, path);
  if (!folder) return Error::invalid("not a registry key path: " + std::string(path));
  os::FileInfo info;
  if (const int err = os::file_info(*folder, info); err != 0) {
    Error error = file_error(*folder, err);
    // Only the text is replaced; the error code from the file system stays, so callers can still
    // tell a missing key from other failures.
    error.detail = "could not open registry key " + std::string(path) + ": " + os::error_text(err);
    return error;
  }
  if (!info.folder) return Error::io("registry key " + std::string(path) + " is not a folder");
  return std::unique_ptr<RegistryKey>(std::make_unique<FileRegistryKey>(std::move(*folder)));
}

Status write_registry_value(const fs::path& root, std::string_view key_path, std::string_view name,
                            const RegistryValue& value) {
  std::optional<fs::path> path = registry_value_path(root, key_path, name);
  if (!path) return Error::invalid("not a registry key path: " + std::string(key_path));
  // The form parse_value_file expects: type 1 with data "ab" is written as "kiv-registry-value 1",
  // a newline, then "ab". The data goes in unescaped.
  std::string content(kHeader);
  content += std::to_string(value.type);
  content.push_back('\n');
  content += value.data;
  return replace_file(*path, content);
}

}  // namespace kiv::core
