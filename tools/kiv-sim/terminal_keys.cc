/*
 * Decodes the bytes of one terminal read into key events and command prefixes, in the order they
 * came. decode_terminal takes a plain byte or a whole escape sequence at a time, spells the key as
 * a token for parse_sim_keys, and add_token appends the parsed keys. Nothing is carried from one
 * call to the next, so a sequence must be complete within `bytes`.
 */
#include "tools/kiv-sim/terminal_keys.h"

#include <string>

namespace kiv::sim {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kCommandByte = '\x1d';  // Ctrl+]

void add_token(std::vector<TerminalEvent>& out, const std::string& token) {
  auto keys = tsf::sim::parse_sim_keys(token);
  // A token the parser rejects adds no event; the caller still moves past its bytes.
  if (!keys.ok()) return;
  for (tsf::sim::SimKey& key : *keys) out.emplace_back(std::move(key));
}

// The key of a printable ASCII character, braced where the key reader
// would take it for something else.
std::string char_token(char c) {
  if (c == ' ') return "{Space}";
  if (c == '{' || c == '}') return std::string("{") + c + "}";
  return std::string(1, c);
}

// The escape sequences of the keys we read: "[A" ... after the Esc.
const char* sequence_key(std::string_view rest, size_t* used) {
  struct Sequence {
    std::string_view bytes;
    const char* token;
  };
  // Terminals send the arrows, Home and End with "[" or with "O" depending on their mode, so both
  // forms are listed. No entry is the start of another, so their order does not matter.
  static constexpr Sequence kSequences[] = {
      {"[A", "{Up}"},     {"[B", "{Down}"},    {"[C", "{Right}"},   {"[D", "{Left}"},
      {"[Z", "{Shift+Tab}"}, {"[H", "{Home}"}, {"[F", "{End}"},     {"[3~", "{Delete}"},
      {"OA", "{Up}"},     {"OB", "{Down}"},    {"OC", "{Right}"},   {"OD", "{Left}"},
      {"OH", "{Home}"},   {"OF", "{End}"},     {"[1~", "{Home}"},   {"[4~", "{End}"},
  };
  for (const Sequence& s : kSequences) {
    if (rest.starts_with(s.bytes)) {
      *used = s.bytes.size();
      return s.token;
    }
  }
  // `used` is left untouched here and has a meaning only with a non-null result.
  return nullptr;
}

}  // namespace

std::vector<TerminalEvent> decode_terminal(std::string_view bytes) {
  std::vector<TerminalEvent> out;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == kCommandByte) {
      out.emplace_back(CommandPrefix{});
      ++i;
    } else if (c == kEsc) {
      const std::string_view rest = bytes.substr(i + 1);
      size_t used = 0;
      if (const char* token = sequence_key(rest, &used)) {
        add_token(out, token);
        i += 1 + used;
      } else if (rest.empty() || rest[0] == kEsc) {
        // A second Esc is left for the next round, so Esc Esc "[A" gives Esc and then Up.
        add_token(out, "{Esc}");
        ++i;
      } else if (rest[0] == '[' || rest[0] == 'O') {
        // A sequence of a key we do not read: skip to its final byte.
        size_t end = 1;
        while (end < rest.size() && !(rest[end] >= 0x40 && rest[end] <= 0x7e)) ++end;
        // For "[15~b" the scan starts after "[", which itself lies in the range of final bytes,
        // and stops at "~", index 3; with the Esc, 5 bytes are skipped and "b" is read next. The
        // minimum keeps an unfinished sequence from running past the end.
        i += 1 + std::min(end + 1, rest.size());
      } else if (static_cast<unsigned char>(rest[0]) >= 0x20 && rest[0] != 0x7f) {
        const std::string key = char_token(rest[0]);
        // A braced token loses its own braces first, so a space gives "{Alt+Space}".
        add_token(out, key.size() == 1 ? "{Alt+" + key + "}"
                                       : "{Alt+" + key.substr(1, key.size() - 2) + "}");
        i += 2;
      } else {
        // The control byte after this Esc is decoded on its own in the next round.
        add_token(out, "{Esc}");
        ++i;
      }
    } else if (c == '\r' || c == '\n') {
      add_token(out, "{Enter}");
      ++i;
    } else if (c == '\t') {
      add_token(out, "{Tab}");
      ++i;
    } else if (c == 0x7f || c == 0x08) {
      add_token(out, "{Backspace}");
      ++i;
    } else if (u >= 0x01 && u <= 0x1a) {
      // Backspace, Tab, LF and CR also lie in this range and are taken above, so Ctrl with H, I, J
      // or M is never reported. Byte 0x13 is 19 and gives 'a' + 18, Ctrl+S.
      add_token(out, std::string("{Ctrl+") + static_cast<char>('a' + u - 1) + "}");
      ++i;
    } else if (u >= 0x20 && u < 0x7f) {
      add_token(out, char_token(c));
      ++i;
    } else {
      ++i;  // no key types it
    }
  }
  return out;
}

}  // namespace kiv::sim
