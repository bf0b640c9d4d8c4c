#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/layouts/compose_fixed.h"
#include "core/src/layouts/layout_table.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

namespace {

constexpr std::string_view kFixedUsage =
    "Usage: kivtool fixed LAYOUT [--OPTION=on|off ...] KEYS...\n"
    "  Types KEYS (each character is one key; an argument starting with AltGr+\n"
    "  types its keys with AltGr held) on a built-in layout and prints the text.\n"
    "  Options: fixedVowelForming, fixedOldReph, fixedChandraFix, fixedOldKarOrder,\n"
    "  fixedTraditionalKar.\n";

std::string layout_ids() {
  std::string ids;
  for (const core::Layout& l : core::layout_table().all()) ids += (ids.empty() ? "" : ", ") + l.id;
  return ids;
}

// "--fixedOldKarOrder=on" and the like; false when the argument is not one.
bool set_option(std::string_view arg, core::FixedOptions& o, bool& bad) {
  if (!arg.starts_with("--")) return false;
  const size_t eq = arg.find('=');
  const std::string_view name = arg.substr(2, eq == std::string_view::npos ? eq : eq - 2);
  const std::string_view value = eq == std::string_view::npos ? "" : arg.substr(eq + 1);
  bool* target = name == "fixedVowelForming"     ? &o.vowel_forming
                 : name == "fixedOldReph"        ? &o.old_reph
                 : name == "fixedChandraFix"     ? &o.chandra_fix
                 : name == "fixedOldKarOrder"    ? &o.old_kar_order
                 : name == "fixedTraditionalKar" ? &o.traditional_kar
                                                 : nullptr;
  if (!target || (value != "on" && value != "off")) {
    bad = true;
    return true;
  }
  *target = value == "on";
  return true;
}

}  // namespace

int layouts(Args args, Io io) {
  if (!args.empty()) {
    io.err << "Usage: kivtool layouts\n";
    return 2;
  }
  io.out << core::layout_table().json() << "\n";
  return 0;
}

// Types like the composer: a key with a text goes into the composition; a
// key without one commits the composition and reaches the document as it is.
int fixed(Args args, Io io) {
  if (args.empty()) {
    io.err << kFixedUsage;
    return 2;
  }
  const core::Layout* layout = core::layout_table().find(args[0]);
  if (!layout) {
    io.err << "There is no built-in layout named \"" << args[0] << "\". The layouts are: "
           << layout_ids() << ".\n";
    return 2;
  }
  core::FixedOptions options;
  core::FixedComposition state;
  std::string document;
  for (std::string_view arg : args.subspan(1)) {
    bool bad = false;
    if (set_option(arg, options, bad)) {
      if (bad) {
        io.err << "Unknown option \"" << arg << "\".\n" << kFixedUsage;
        return 2;
      }
      continue;
    }
    const bool alt_gr = arg.starts_with("AltGr+") && arg.size() > 6;
    if (alt_gr) arg.remove_prefix(6);
    if (!core::is_valid_utf8(arg)) {
      io.err << "The keys are not valid UTF-8 text.\n";
      return 1;
    }
    for (char32_t key : core::utf8_to_utf32(arg)) {
      if (const auto text = core::layout_output(*layout, key, alt_gr)) {
        core::compose_fixed(state, *text, options);
      } else {
        document += state.take_commit();
        core::append_utf8(document, key);
      }
    }
  }
  io.out << document << state.marked_text() << "\n";
  return 0;
}

}  // namespace kiv::tool
