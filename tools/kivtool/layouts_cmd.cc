/*
 * Prints the built-in layouts as JSON, or types keys on one of them and prints the resulting text.
 * For typing, the first argument picks the layout, the options set flags on a composer, and each
 * remaining character goes through that composer into an in-memory document. The flags are set
 * before the first key, so they hold for the whole text. The option names stand both in the
 * parser's specs and in the function that maps a name to its flag, and the two have to agree.
 */
#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/layouts/layout_table.h"
#include "core/src/session/composer.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/testing/fake_document.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

namespace {

constexpr std::string_view kFixedUsage =
    "Usage: kivtool fixed LAYOUT [--OPTION=on|off ...] KEYS...\n"
    "  Types KEYS (each character is one key; an argument starting with AltGr+\n"
    "  types its keys with AltGr held) on a built-in layout and prints the text.\n"
    "  Options: fixedVowelForming, fixedOldReph, fixedChandraFix, fixedOldKarOrder,\n"
    "  fixedTraditionalKar.\n";

// Joins the ids for the error message; the separator goes in front of each id but the first, as in
// "a, b, c".
std::string layout_ids() {
  std::string ids;
  for (const core::Layout& l : core::layout_table().all()) ids += (ids.empty() ? "" : ", ") + l.id;
  return ids;
}

// Each takes a value, so a bare "--fixedOldReph" consumes the next argument as its value, which is
// then refused unless it is on or off.
constexpr OptionSpec kFixedSpecs[] = {{"fixedVowelForming", true},
                                      {"fixedOldReph", true},
                                      {"fixedChandraFix", true},
                                      {"fixedOldKarOrder", true},
                                      {"fixedTraditionalKar", true}};

// Gives a pointer into o, so that the caller can write the flag directly; it is valid as long as o
// is. A name missing here gives null, and the caller would then skip that option silently.
bool* option_target(std::string_view name, core::FixedOptions& o) {
  return name == "fixedVowelForming"     ? &o.vowel_forming
         : name == "fixedOldReph"        ? &o.old_reph
         : name == "fixedChandraFix"     ? &o.chandra_fix
         : name == "fixedOldKarOrder"    ? &o.old_kar_order
         : name == "fixedTraditionalKar" ? &o.traditional_kar
                                         : nullptr;
}

}  // namespace

int layouts(Args args, Io io) {
  constexpr std::string_view kUsage = "Usage: kivtool layouts\n";
  const std::optional<Options> parsed = parse_or_usage(args, {}, kUsage, io);
  if (!parsed) return 2;
  if (!parsed->positional().empty()) {
    io.err << kUsage;
    return 2;
  }
  io.out << core::layout_table().json() << "\n";
  return 0;
}

// Types the keys through a composer on the layout, as a session does, into a
// document that gets what the composer commits and the keys it lets
// through.
int fixed(Args args, Io io) {
  const std::optional<Options> parsed = parse_or_usage(args, kFixedSpecs, kFixedUsage, io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& rest = parsed->positional();
  if (rest.empty()) {
    io.err << kFixedUsage;
    return 2;
  }
  const core::Layout* layout = core::layout_table().find(rest[0]);
  if (!layout) {
    io.err << "There is no built-in layout named \"" << rest[0] << "\". The layouts are: "
           << layout_ids() << ".\n";
    return 2;
  }
  core::Composer composer(core::builtin_engine());
  composer.set_layout(layout->id);
  // Only the options given are written; the other flags keep the values the composer started with.
  for (const auto& [name, value] : parsed->given()) {
    if (value != "on" && value != "off") {
      io.err << "--" << name << " is on or off, not \"" << value << "\".\n" << kFixedUsage;
      return 2;
    }
    if (bool* target = option_target(name, composer.fixed)) *target = value == "on";
  }
  core::testing::FakeDocument document;
  // The first argument was the layout id. The others are typed one after another with nothing
  // between them, so "a b" in quotes types a space and a b without quotes does not.
  for (std::string_view arg : std::span(rest).subspan(1)) {
    // The prefix is 6 characters long and needs at least one key after it: "AltGr+ab" types a and
    // b with AltGr held, while "AltGr+" alone is typed as six plain keys.
    const bool alt_gr = arg.starts_with("AltGr+") && arg.size() > 6;
    if (alt_gr) arg.remove_prefix(6);
    if (!core::is_valid_utf8(arg)) {
      io.err << "The keys are not valid UTF-8 text.\n";
      return 1;
    }
    // One key per code point, not per byte, so a character that takes several bytes in UTF-8 is
    // still one key.
    for (char32_t ch : core::utf8_to_utf32(arg)) {
      const core::KeyPress key{ch, alt_gr ? core::kAltGr : 0u};
      document.apply(key, composer.handle(key.code, key.modifiers));
    }
  }
  // Nothing commits the composer at the end, so text still being composed is handed over as marked
  // text before the document is printed; otherwise the last keys could be missing from the output.
  document.set_marked(composer.marked_text());
  io.out << document.shown() << "\n";
  return 0;
}

}  // namespace kiv::tool
