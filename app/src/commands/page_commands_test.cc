// The page's command names against the command table, both ways: every
// name the page calls (through api.js's `call` and `raw`, or callCommand
// by name) and every name the preview backend (mock.js) answers is a
// command of the table; every command of the table is called by the page
// and answered by the preview, except the few the page never calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/commands/command_table.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// Commands for other callers (`kiv-app call`, later pages): the page has
// no English word editor and no dictation screen.
const Names kNeverCalled = {"english_words",  "english_save",   "english_meaning",
                            "dictation_info", "dictation_save", "dictation_install"};

struct PageNames {
  Names called;    // by the page's modules
  Names answered;  // by the preview backend
};

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool is_word_char(char c) { return is_name_char(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The name of lower-case letters and `_` at `at`, or "".
std::string name_at(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && is_name_char(text[end])) ++end;
  return std::string(text.substr(at, end - at));
}

// Literal names handed to `call`, `raw` or `callCommand`: `call('name'`,
// not `x.call(` nor `recall(`.
Names called_names(std::string_view text) {
  Names out;
  for (std::string_view callee : {"call(", "raw(", "callCommand("}) {
    for (size_t at = text.find(callee); at != std::string_view::npos; at = text.find(callee, at + 1)) {
      if (at > 0 && (is_word_char(text[at - 1]) || text[at - 1] == '.')) continue;
      size_t quote = at + callee.size();
      while (quote < text.size() && (text[quote] == ' ' || text[quote] == '\n')) ++quote;
      if (quote >= text.size() || text[quote] != '\'') continue;
      const std::string name = name_at(text, quote + 1);
      const size_t close = quote + 1 + name.size();
      if (!name.empty() && close < text.size() && text[close] == '\'') out.insert(name);
    }
  }
  return out;
}

// The keys of mock.js's `handlers` object: the lines at its first
// indentation that start with a name and a colon.
Names handler_names(std::string_view text) {
  Names out;
  constexpr std::string_view kOpen = "\nconst handlers = {\n";
  const size_t begin = text.find(kOpen);
  if (begin == std::string_view::npos) return out;
  const size_t end = text.find("\n};", begin);
  std::string_view block = text.substr(begin + kOpen.size(), end - begin - kOpen.size());
  while (!block.empty()) {
    const size_t line_end = std::min(block.find('\n'), block.size());
    const std::string_view line = block.substr(0, line_end);
    if (line.starts_with("  ") && line.size() > 2 && is_name_char(line[2])) {
      const std::string name = name_at(line, 2);
      if (line.substr(2 + name.size()).starts_with(':')) out.insert(name);
    }
    block.remove_prefix(std::min(line_end + 1, block.size()));
  }
  return out;
}

// The names of the page's sources below `folder`: what its modules call
// and what mock.js answers.
PageNames page_names(const fs::path& folder) {
  PageNames page;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".js") continue;
    const std::string text = core::testing::read(entry.path());
    if (entry.path().filename() == "mock.js") page.answered.merge(handler_names(text));
    else page.called.merge(called_names(text));
  }
  return page;
}

// One line per name that one side has and the other lacks.
std::vector<std::string> mismatches(const PageNames& page, const Names& table, const Names& never_called) {
  std::vector<std::string> out;
  for (const std::string& name : page.called) {
    if (!table.contains(name)) out.push_back("the page calls `" + name + "`, which the command table lacks");
    else if (never_called.contains(name)) out.push_back("the page calls `" + name + "`, listed as never called");
    else if (!page.answered.contains(name)) out.push_back("mock.js doesn't answer `" + name + "`");
  }
  for (const std::string& name : page.answered) {
    if (!table.contains(name)) out.push_back("mock.js answers `" + name + "`, which the command table lacks");
  }
  for (const std::string& name : table) {
    if (!page.called.contains(name) && !never_called.contains(name)) {
      out.push_back("the command table has `" + name + "`, which the page never calls");
    }
  }
  for (const std::string& name : never_called) {
    if (!table.contains(name)) out.push_back("`" + name + "` is listed as never called, but the command table lacks it");
  }
  return out;
}

Names table_names() {
  Names out;
  for (const Command& command : command_table()) out.emplace(command.name);
  return out;
}

TEST(PageCommands, ThePageAndThePreviewCallExactlyTheTablesCommands) {
  const PageNames page = page_names(fs::path(KIV_SOURCE_DIR) / "app/ui/src");
  EXPECT_THAT(mismatches(page, table_names(), kNeverCalled), ::testing::IsEmpty());
  EXPECT_TRUE(page.called.contains("broadcast_poll"));  // called by name, outside api.js
}

TEST(PageCommands, NamesOnOneSideOnlyAreTold) {
  const PageNames page = page_names(fs::path(KIV_TESTDATA_DIR) / "page");
  EXPECT_EQ(page.called, (Names{"about", "get_settings", "no_such_command", "save_png", "summary"}));
  EXPECT_EQ(page.answered, (Names{"about", "get_settings", "no_such_command", "save_png"}));
  const Names table = {"about", "get_settings", "save_png", "summary", "history", "english_words"};
  EXPECT_THAT(mismatches(page, table, {"english_words", "english_gone"}),
              ::testing::ElementsAre("the page calls `no_such_command`, which the command table lacks",
                                     "mock.js doesn't answer `summary`",
                                     "mock.js answers `no_such_command`, which the command table lacks",
                                     "the command table has `history`, which the page never calls",
                                     "`english_gone` is listed as never called, but the command table lacks it"));
}

}  // namespace
}  // namespace kiv::app
