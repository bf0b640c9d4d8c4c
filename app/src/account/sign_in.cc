/*
 * Makes the secrets and the address that open a browser sign-in, keeps the secrets in a JSON
 * record on disk, and checks the link that comes back against that record. new_pending draws the
 * verifier and state, write_pending stores them with the time, and read_pending gives them back
 * for check_link, which takes the link apart with link_query and form_value. Both the state
 * comparison and the age come from the record, so a link without one is refused.
 */
#include "app/src/account/sign_in.h"

#include <vector>

#include "app/src/account/private_file.h"
#include "app/src/online/digest.h"
#include "core/src/base/base64.h"
#include "core/src/base/file_io.h"
#include "core/src/base/percent.h"
#include "core/src/base/utf.h"

namespace kiv::core::json {

std::span<const FieldDef<app::Pending>> RecordTable<app::Pending>::fields() {
  using app::Pending;
  static const FieldDef<Pending> k[] = {
      field<&Pending::verifier>("verifier", kRequired),
      field<&Pending::state>("state", kRequired),
      field<&Pending::at>("at", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json

namespace kiv::app {

namespace fs = std::filesystem;

std::optional<std::string> random_token(RandomSource& random, size_t n) {
  std::vector<uint8_t> bytes(n);
  // A source that fails may have filled part of the buffer, so none of it is used.
  if (!random.fill(bytes)) return std::nullopt;
  return core::base64url(bytes);
}

std::string challenge_for(std::string_view verifier) { return core::base64url(sha256(verifier)); }

// Nothing is escaped here: the challenge and state must hold no character with a meaning in a
// query, which base64url ensures.
std::string start_address(std::string_view base, std::string_view challenge, std::string_view state,
                          bool signup) {
  std::string address(base);
  address += kStartPath;
  address += "?challenge=";
  address += challenge;
  address += "&state=";
  address += state;
  if (signup) address += "&mode=signup";
  return address;
}

std::optional<Pending> new_pending(RandomSource& random, uint64_t now) {
  std::optional<std::string> verifier = random_token(random, 32);
  // The second draw is skipped when the first failed, so the one test of state below covers both.
  std::optional<std::string> state = verifier ? random_token(random, 16) : std::nullopt;
  if (!state) return std::nullopt;
  return Pending{std::move(*verifier), std::move(*state), now};
}

void write_pending(const fs::path& folder, const Pending& pending) {
  (void)replace_private_file(folder / kPendingFile, core::json::write_text(pending, core::json::Form::Pretty));
}

std::optional<Pending> read_pending(const fs::path& folder) {
  core::Result<std::string> text = core::read_text_file(folder / kPendingFile, core::kMaxUserFileBytes);
  if (!text) return std::nullopt;
  core::Result<Pending> pending = core::json::read_text<Pending>(*text);
  if (!pending) return std::nullopt;
  return std::move(pending).value();
}

namespace {

bool is_scheme_char(char c) {
  return core::is_ascii_letter(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Code points an opaque host may not hold.
bool is_forbidden_host_char(char c) {
  // The colon matters although the port is cut off at the last one: "a:b:80" leaves the host
  // "a:b", which is refused. The brackets rule out IPv6 literals.
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Form decoding: "+" is a space, and bytes that are not UTF-8 become U+FFFD.
std::string form_decode(std::string_view text) {
  // Escapes are decoded first because one character may be spread over several of them; checked
  // one by one, the bytes of %E0%A6%95 would not be UTF-8.
  return core::lossy_utf8(core::percent_decode(text, core::PlusSign::kSpace));
}

}  // namespace

std::optional<std::string> link_query(std::string_view raw) {
  // Leading and trailing C0 controls and spaces are dropped, and tabs and
  // line breaks anywhere, as browsers read addresses.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string link;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') link.push_back(c);
  }

  const size_t colon = link.find(':');
  // An empty link has no colon and leaves before link[0] is looked at.
  if (colon == std::string::npos || colon == 0 || !core::is_ascii_letter(static_cast<unsigned char>(link[0]))) {
    return std::nullopt;
  }
  for (size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(link[i])) return std::nullopt;
  }
  // This view and those cut from it point into the local link, so the query is returned as a copy.
  std::string_view rest = std::string_view(link).substr(colon + 1);
  // Without "//" there is no host or port to check, and "kiv:x?code=c" goes straight to the search
  // for the query.
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (const size_t port_at = authority.rfind(':'); port_at != std::string_view::npos) {
      host = authority.substr(0, port_at);
      const std::string_view port = authority.substr(port_at + 1);
      // Five digits keep the value at 99999 or less, so the sum cannot overflow before the range
      // check. An empty port, as in "host:", passes as 0.
      if (port.size() > 5) return std::nullopt;
      uint32_t value = 0;
      for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
      }
      if (value > 65535) return std::nullopt;
    }
    for (char c : host) {
      if (is_forbidden_host_char(c)) return std::nullopt;
    }
    if (host.empty() && authority.find(':') != std::string_view::npos) return std::nullopt;
  }
  // The fragment goes first, so that a "?" inside it does not start a query: "kiv:x#a?b" has an
  // empty one.
  const size_t hash = rest.find('#');
  if (hash != std::string_view::npos) rest = rest.substr(0, hash);
  const size_t question = rest.find('?');
  if (question == std::string_view::npos) return std::string();
  return std::string(rest.substr(question + 1));
}

std::optional<std::string> form_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // The query moves past the piece before either continue below, so each round shortens it and
    // the loop ends.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    const size_t equals = piece.find('=');
    const std::string_view key = piece.substr(0, equals);
    if (form_decode(key) != name) continue;
    return equals == std::string_view::npos ? std::string() : form_decode(piece.substr(equals + 1));
  }
  return std::nullopt;
}

std::optional<std::string_view> check_link(std::string_view link, const std::optional<Pending>& pending,
                                           uint64_t now, std::string& code) {
  const std::optional<std::string> query = link_query(link);
  if (!query) return kExpiredLink;
  // The code is held here until the other checks pass, so a refused link leaves the caller's
  // string as it was. An empty code counts as found.
  std::optional<std::string> found = form_value(*query, "code");
  if (!pending || !found) return kExpiredLink;
  const std::optional<std::string> state = form_value(*query, "state");
  if (!state || *state != pending->state) return kExpiredLink;
  // The subtraction is unsigned: with now 10 and a record from 1000 it would wrap to a huge age,
  // so such a record gets age 0.
  const uint64_t age = now > pending->at ? now - pending->at : 0;
  if (age > kPendingLife) return kExpiredLink;
  code = std::move(*found);
  return std::nullopt;
}

}  // namespace kiv::app
