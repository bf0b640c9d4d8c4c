/*
 * Maps announcements and replies to their JSON keys and decides whether either may be used.
 * Reading a reply settles only its shape; feed_is_valid and broadcast_is_valid then judge the
 * values, separately, so that a good reply carrying a bad announcement still counts as a reply. No
 * state is kept between calls, and the caller passes in the time.
 */
#include "app/src/announce/broadcast.h"

#include "app/src/announce/date_time.h"
#include "app/src/online/uuid.h"
#include "app/src/online/version.h"
#include "core/src/base/utf.h"

namespace kiv::core::json {

std::span<const FieldDef<app::Broadcast>> RecordTable<app::Broadcast>::fields() {
  using app::Broadcast;
  static const FieldDef<Broadcast> k[] = {
      field<&Broadcast::id>("id", kRequired),
      field<&Broadcast::title>("title", kRequired),
      field<&Broadcast::body>("body", kRequired),
      field<&Broadcast::target_version>("targetVersion", kRequired),
      field<&Broadcast::published_at>("publishedAt", kRequired),
      field<&Broadcast::expires_at>("expiresAt", kRequired),
  };
  return k;
}

// A reply without "broadcast" still reads, as one with nothing to announce. One without "platform"
// reads too, but feed_is_valid then refuses it.
std::span<const FieldDef<app::Feed>> RecordTable<app::Feed>::fields() {
  using app::Feed;
  static const FieldDef<Feed> k[] = {
      field<&Feed::protocol>("protocol", kRequired),
      field<&Feed::server_time>("serverTime", kRequired),
      field<&Feed::platform>("platform"),
      field<&Feed::broadcast>("broadcast"),
  };
  return k;
}

}  // namespace kiv::core::json

namespace kiv::app {

namespace {

bool is_c0_or_c1(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

template <class Refused>
bool is_showable(std::string_view text, size_t limit, Refused refused) {
  // The limit counts UTF-16 units, so a character beyond U+FFFF takes two: 60 such characters fill
  // a title.
  if (core::trim(text).empty() || core::utf16_length(text) > limit) return false;
  for (size_t pos = 0; pos < text.size();) {
    // decode_utf8 moves pos past the character it reads; the loop has no step of its own.
    if (refused(core::decode_utf8(text, pos))) return false;
  }
  return true;
}

bool title_is_valid(std::string_view title) {
  // U+2028 and U+2029 separate lines and paragraphs, so a one-line title may not hold them. A body
  // may.
  return is_showable(title, kTitleLimit,
                     [](char32_t c) { return is_c0_or_c1(c) || c == 0x2028 || c == 0x2029; });
}

bool body_is_valid(std::string_view body) {
  return is_showable(body, kBodyLimit, [](char32_t c) {
    return is_c0_or_c1(c) && c != '\t' && c != '\n' && c != '\r';
  });
}

}  // namespace

bool broadcast_is_valid(const Broadcast& broadcast, int64_t now) {
  const std::optional<int64_t> published = parse_date_time(broadcast.published_at);
  const std::optional<int64_t> expires = parse_date_time(broadcast.expires_at);
  if (!published || !expires) return false;
  // Checked by hand: a pattern's "$" would let a final line feed through.
  if (!is_hyphenated_uuid(broadcast.id)) return false;
  if (!title_is_valid(broadcast.title)) return false;
  if (!body_is_valid(broadcast.body)) return false;
  if (!is_valid_version(broadcast.target_version) || !version_newer_than_own(broadcast.target_version)) {
    return false;
  }
  // With now at 1000, a start of 1300 passes and 1301 does not. The end is exclusive: at expiresAt
  // itself the announcement is already over.
  return *published < *expires && *published <= now + kClockAllowance && now < *expires &&
         *expires - *published <= kLongestLife;
}

bool feed_is_valid(const Feed& feed) {
  // An absent platform compares unequal to "windows", so it needs no test of its own.
  return feed.protocol == 1 && feed.platform == "windows" && parse_date_time(feed.server_time).has_value();
}

core::Result<Feed> read_feed(std::string_view body) { return core::json::read_text<Feed>(body); }

std::string broadcast_json(const Broadcast& broadcast) { return core::json::write_text(broadcast); }

}  // namespace kiv::app
