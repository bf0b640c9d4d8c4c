#include "core/src/insights/app_category.h"

#include <span>
#include <string>

#include "core/src/base/unicode.h"

namespace kiv::core {

namespace {

constexpr std::string_view kAi[] = {
    "com.openai.chat", "com.anthropic.claudefordesktop", "com.google.geminimacos",
    "ai.perplexity.mac", "chatgpt.exe", "claude.exe", "perplexity.exe"};
constexpr std::string_view kPersonal[] = {
    "net.whatsapp.whatsapp", "com.apple.mobilesms", "ru.keepcoder.telegram",
    "org.whispersystems.signal-desktop", "com.hnc.discord", "com.facebook.archon",
    "com.facebook.messenger", "whatsapp.exe", "telegram.exe", "discord.exe", "signal.exe",
    "messenger.exe", "telegram-desktop", "discord", "signal-desktop"};
constexpr std::string_view kWork[] = {
    "com.tinyspeck.slackmacgap", "com.microsoft.teams2", "com.microsoft.teams", "us.zoom.xos",
    "slack.exe", "ms-teams.exe", "teams.exe", "zoom.exe", "slack"};
constexpr std::string_view kEmail[] = {
    "com.apple.mail", "com.microsoft.outlook", "com.google.gmail", "outlook.exe", "olk.exe",
    "thunderbird.exe", "thunderbird", "evolution"};
constexpr std::string_view kDocuments[] = {
    "com.apple.notes", "com.apple.textedit", "com.apple.iwork.pages", "com.apple.iwork.keynote",
    "com.microsoft.word", "com.microsoft.powerpoint", "com.microsoft.excel", "notion.id",
    "md.obsidian", "winword.exe", "powerpnt.exe", "excel.exe", "onenote.exe", "notepad.exe",
    "wordpad.exe", "notion.exe", "obsidian.exe", "soffice.bin", "libreoffice", "gedit",
    "gnome-text-editor", "kate", "obsidian"};
constexpr std::string_view kWeb[] = {
    "com.google.chrome", "com.apple.safari", "company.thebrowser.browser", "org.mozilla.firefox",
    "com.microsoft.edgemac", "com.brave.browser", "chrome.exe", "msedge.exe", "firefox.exe",
    "brave.exe", "opera.exe", "firefox", "google-chrome", "chromium", "brave-browser"};

struct KnownApps {
  AppCategory category;
  std::span<const std::string_view> ids;
};

constexpr KnownApps kKnown[] = {
    {AppCategory::Ai, kAi},         {AppCategory::Personal, kPersonal},
    {AppCategory::Work, kWork},     {AppCategory::Email, kEmail},
    {AppCategory::Documents, kDocuments}, {AppCategory::Web, kWeb},
};

constexpr std::string_view kTitles[] = {"AI chats",  "Personal messages", "Work messages",
                                        "Emails",    "Documents",         "Web",
                                        "Other apps"};

}  // namespace

AppCategory app_category(std::string_view app_id) {
  const std::string id = to_lower_full(app_id);
  for (const KnownApps& known : kKnown) {
    for (std::string_view k : known.ids) {
      if (id == k) return known.category;
    }
  }
  for (std::string_view ai : {"chatgpt", "claude", "gemini"}) {
    if (id.find(ai) != std::string::npos) return AppCategory::Ai;
  }
  if (id.find("mail") != std::string::npos) return AppCategory::Email;
  return AppCategory::Other;
}

std::string_view app_category_title(AppCategory category) {
  return kTitles[static_cast<size_t>(category)];
}

}  // namespace kiv::core
