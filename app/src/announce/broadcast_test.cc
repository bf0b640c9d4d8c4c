/*
 * Checks three things with a fixed clock: which date-time texts are read and to which instant,
 * where each broadcast rule flips between accepted and refused, and how feeds and broadcasts
 * travel as JSON. The cases sit in tables, and a loop runs each row and prints its text or name on
 * failure. The broadcast tests start from valid(), whose times come from at(), a writer that goes
 * from seconds to text without calling the reader under test. Feeds are judged in two steps, first
 * whether the JSON reads at all and then whether the values read are valid.
 */
#include "app/src/announce/broadcast.h"

#include <gtest/gtest.h>

#include "app/src/announce/date_time.h"

namespace kiv::app {
namespace {

constexpr int64_t kNow = 1'700'000'000;  // 2023-11-14T22:13:20Z

TEST(DateTimeTest, ReadsEveryFormTheSiteMayWrite) {
  struct Case {
    std::string_view text;
    // An empty optional means the text must be refused, so -1 stays free to be a real instant, the
    // second before 1970.
    std::optional<int64_t> instant;
  };
  // The rows with +06:00 and -06:00 name the same instant as the Z rows: 04:13:20 on the 15th less
  // six hours is 22:13:20 on the 14th. February 29 appears twice, accepted in 2024 and refused in
  // 2023.
  const Case cases[] = {
      {"2023-11-14T22:13:20Z", kNow},
      {"2023-11-14t22:13:20z", kNow},
      {"2023-11-14 22:13:20Z", kNow},
      {"2023-11-14T22:13:20.123456789012Z", kNow},
      {"2023-11-15T04:13:20+06:00", kNow},
      {"2023-11-14T16:13:20-06:00", kNow},
      {"2023-11-14T16:13:20\u221206:00", kNow},
      {"2016-12-31T23:59:60Z", 1483228799},  // a leap second counts as 59
      {"1969-12-31T23:59:59Z", -1},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2023-11-14T22:13:20", std::nullopt},        // no zone
      {"2023-11-14T22:13:20+0600", std::nullopt},   // offset without colon
      {"2023-11-14T22:13:20Z ", std::nullopt},      // trailing text
      {"2023-11-14T22:13:20.Z", std::nullopt},      // a point without digits
      {"2023-02-30T00:00:00Z", std::nullopt},
      {"2023-13-01T00:00:00Z", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2023-11-14T24:00:00Z", std::nullopt},
      {"2023-11-14T22:60:00Z", std::nullopt},
      {"2023-11-14T22:13:61Z", std::nullopt},
      {"2023-11-14T22:13:20+24:00", std::nullopt},
      {"2023-11-14T22:13:20+06:60", std::nullopt},
      {"2023-11-14_22:13:20Z", std::nullopt},
      {"23-11-14T22:13:20Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_date_time(c.text), c.instant) << c.text;
}

// Takes seconds from 1970 onwards, because the division and remainder below round toward zero and
// would give a negative time of day before it. For kNow, days is 19675 and rest is 80000, which is
// 22:13:20.
std::string at(int64_t seconds) {
  // Only whole seconds matter here; writing through the reader's own rules
  // would prove nothing, so build the text by hand.
  const int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  // Days since 1970 to a civil date (the inverse of the reader's).
  const int64_t z = days + 719468;
  // Eras are 400-year blocks of 146097 days, counted from March 1 of year 0. For kNow, z is
  // 739143, so era is 5 and doe is 8658.
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that dividing by 365 gives the year within the era:
  // (8658 - 5) / 365 is 23.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // The day within a year that starts on March 1, here 8658 - (8395 + 5) = 258.
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 258 gives 8, which is November, and the next line gives day
  // 258 - 245 + 1 = 14.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
  const int64_t y = yoe + era * 400 + (m <= 2);
  char text[128];
  // A four-digit year makes exactly 20 characters with the Z last. The cases that cut the text to
  // 19 characters or drop its last one to remove the zone rely on this.
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

// The base that the tests alter: published a minute before kNow and expiring a day after it. It
// must itself pass every rule, or a refused case would not show which change caused the refusal.
Broadcast valid() {
  return Broadcast{"0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10", "Kiv 0.2.0 is here", "Faster suggestions.", "0.2.0",
                   at(kNow - 60), at(kNow + 86400)};
}

TEST(BroadcastTest, BoundariesOfEveryRule) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(Broadcast&);
    bool valid;
  };
  // Limits come in pairs, the last accepted value and the first refused one. 0.1.10 passes while
  // 0.1.9 does not, although 0.1.10 sorts first as text, so version parts must compare as numbers.
  // In the offset case, now + 3600 read at +06:00 becomes now - 18000, which has already expired.
  const Case cases[] = {
      {"as published", [](Broadcast&) {}, true},
      {"upper-case id", [](Broadcast& b) { b.id = "0B6F6D9E-3C55-4E8F-9A51-2F7C1D3E4A10"; }, true},
      {"id in braces", [](Broadcast& b) { b.id = "{" + b.id + "}"; }, false},
      {"id and a line feed", [](Broadcast& b) { b.id += "\n"; }, false},
      {"id without a hyphen", [](Broadcast& b) { b.id[8] = '0'; }, false},
      {"id with a g", [](Broadcast& b) { b.id[0] = 'g'; }, false},
      {"title of 120 units", [](Broadcast& b) { b.title = std::string(120, 't'); }, true},
      {"title of 121 units", [](Broadcast& b) { b.title = std::string(121, 't'); }, false},
      {"title of 60 astral characters",
       [](Broadcast& b) {
         b.title.clear();
         // Each of these characters takes two UTF-16 units and four UTF-8 bytes. 60 of them make
         // 120 units, which fits the limit only if units are counted and not bytes.
         for (int i = 0; i < 60; ++i) b.title += "\U0001F600";
       },
       true},
      {"title of 60 astral characters and one more unit",
       [](Broadcast& b) {
         // One unit more than the case above, 1 + 60 * 2 = 121, though only 61 characters.
         b.title = "t";
         for (int i = 0; i < 60; ++i) b.title += "\U0001F600";
       },
       false},
      {"title of spaces", [](Broadcast& b) { b.title = " \u3000 "; }, false},
      {"title with a trailing line feed", [](Broadcast& b) { b.title += "\n"; }, false},
      {"title with a tab", [](Broadcast& b) { b.title = "a\tb"; }, false},
      {"title with U+2028", [](Broadcast& b) { b.title = "a\u2028b"; }, false},
      {"title with U+0085", [](Broadcast& b) { b.title = "a\u0085b"; }, false},
      {"body of 800 units", [](Broadcast& b) { b.body = std::string(800, 'b'); }, true},
      {"body of 801 units", [](Broadcast& b) { b.body = std::string(801, 'b'); }, false},
      {"body with tab, CR and LF", [](Broadcast& b) { b.body = "a\tb\r\nc"; }, true},
      {"body with U+2028", [](Broadcast& b) { b.body = "a\u2028b\u2029"; }, true},
      {"body with U+0007", [](Broadcast& b) { b.body = "a\u0007b"; }, false},
      {"body blank", [](Broadcast& b) { b.body = "\n\t "; }, false},
      {"our own version", [](Broadcast& b) { b.target_version = "0.1.9"; }, false},
      {"0.1.10", [](Broadcast& b) { b.target_version = "0.1.10"; }, true},
      {"0.2", [](Broadcast& b) { b.target_version = "0.2"; }, true},
      {"0.01", [](Broadcast& b) { b.target_version = "0.01"; }, false},
      {"published now+300", [](Broadcast& b) { b.published_at = at(kNow + 300); }, true},
      {"published now+301", [](Broadcast& b) { b.published_at = at(kNow + 301); }, false},
      {"expires now", [](Broadcast& b) { b.expires_at = at(kNow); }, false},
      {"published at its expiry",
       [](Broadcast& b) {
         // Both times are 100 seconds ahead, within the 300 allowed for publishing and not yet
         // expired, so only their being equal can cause the refusal.
         b.published_at = at(kNow + 100);
         b.expires_at = at(kNow + 100);
       },
       false},
      {"life of 2,592,300 s",
       [](Broadcast& b) {
         // Published in the past and expiring far ahead, so the length of life is the only rule at
         // its limit.
         b.published_at = at(kNow - 100);
         b.expires_at = at(kNow - 100 + 2592300);
       },
       true},
      {"life of 2,592,301 s",
       [](Broadcast& b) {
         // The same start with one second more of life.
         b.published_at = at(kNow - 100);
         b.expires_at = at(kNow - 100 + 2592301);
       },
       false},
      {"an offset shifts the instant",
       [](Broadcast& b) { b.expires_at = at(kNow + 3600).substr(0, 19) + "+06:00"; },
       false},
      {"no zone", [](Broadcast& b) { b.published_at.pop_back(); }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no change carries over into the next one.
    Broadcast b = valid();
    c.change(b);
    EXPECT_EQ(broadcast_is_valid(b, kNow), c.valid) << c.name;
  }
}

TEST(BroadcastTest, FeedIsReadWholeAndJudgedApart) {
  const std::string broadcast = broadcast_json(valid());
  // The seven characters up to the value's opening quote show that id comes first and that no
  // spaces are written.
  EXPECT_EQ(broadcast.substr(0, 7), "{\"id\":\"");
  struct Case {
    std::string body;
    // Whether the text reads as a feed at all. When it is false, the row's valid value is not
    // looked at.
    bool reads;
    bool valid;
  };
  const std::string time = "\"serverTime\":\"" + at(kNow) + "\"";
  // An object may leave out broadcast, or even platform, and still read, but the array form needs
  // all four places. Protocol 2 reads and is then judged invalid, while -1, 1.5 and 4294967296 (2
  // to the 32nd, one past an unsigned 32-bit number) do not read. A broken broadcast or a repeated
  // key fails the whole feed.
  const Case cases[] = {
      {"{\"protocol\":1," + time + ",\"platform\":\"windows\",\"broadcast\":" + broadcast + "}", true, true},
      {" \n{\"protocol\":1," + time + ",\"platform\":\"windows\",\"broadcast\":null}\r\n", true, true},
      {"{\"protocol\":1," + time + ",\"platform\":\"windows\"}", true, true},
      {"[1,\"" + at(kNow) + "\",\"windows\"," + broadcast + "]", true, true},
      {"[1,\"" + at(kNow) + "\",\"windows\"]", false, false},
      {"{\"protocol\":2," + time + ",\"platform\":\"windows\"}", true, false},
      {"{\"protocol\":1," + time + ",\"platform\":\"Windows\"}", true, false},
      {"{\"protocol\":1," + time + ",\"platform\":\" windows\"}", true, false},
      {"{\"protocol\":1," + time + "}", true, false},
      {"{\"protocol\":1,\"serverTime\":\"yesterday\",\"platform\":\"windows\"}", true, false},
      {"{\"protocol\":1," + time + ",\"platform\":\"windows\",\"broadcast\":{\"id\":\"x\"}}", false, false},
      {"{\"protocol\":-1," + time + ",\"platform\":\"windows\"}", false, false},
      {"{\"protocol\":1.5," + time + ",\"platform\":\"windows\"}", false, false},
      {"{\"protocol\":4294967296," + time + ",\"platform\":\"windows\"}", false, false},
      {"{\"protocol\":1,\"serverTime\":5,\"platform\":\"windows\"}", false, false},
      {"{\"protocol\":1,\"protocol\":1," + time + ",\"platform\":\"windows\"}", false, false},
      {"{\"protocol\":1," + time + ",\"platform\":\"windows\"} x", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    core::Result<Feed> feed = read_feed(c.body);
    EXPECT_EQ(feed.ok(), c.reads) << c.body;
    // There is a feed to judge only after a successful read; a wrong outcome has already been
    // reported above.
    if (feed) {
      EXPECT_EQ(feed_is_valid(*feed), c.valid) << c.body;
    }
  }
}

TEST(BroadcastTest, WrittenCompactInDeclaredOrderAndReadBack) {
  Broadcast b = valid();
  b.title = "\"quoted\" \u09AC\u09BE\u0982\u09B2\u09BE";
  const std::string text = broadcast_json(b);
  // The expected text is put together by hand, so a change in member names, order or spacing fails
  // here even if reading back still works.
  EXPECT_EQ(text, "{\"id\":\"" + b.id + "\",\"title\":\"\\\"quoted\\\" \u09AC\u09BE\u0982\u09B2\u09BE\",\"body\":\"" +
                      b.body + "\",\"targetVersion\":\"0.2.0\",\"publishedAt\":\"" + b.published_at +
                      "\",\"expiresAt\":\"" + b.expires_at + "\"}");
  EXPECT_EQ(core::json::read_text<Broadcast>(text).value(), b);
  // Five values for six members: an array that is too short is refused, not filled up with
  // defaults.
  EXPECT_FALSE(core::json::read_text<Broadcast>("[\"a\",\"b\",\"c\",\"d\",\"e\"]").ok());
  // All six members are present and id is the only one that is not a string, so its number must
  // not be converted.
  EXPECT_FALSE(core::json::read_text<Broadcast>(
                   "{\"id\":1,\"title\":\"\",\"body\":\"\",\"targetVersion\":\"\",\"publishedAt\":\"\","
                   "\"expiresAt\":\"\"}")
                   .ok());
}

}  // namespace
}  // namespace kiv::app
