// The generated Unicode tables against the Linux build's ICU, code point by
// code point: the Windows build has no ICU, so this is what keeps the two
// builds' casing and properties the same.
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/uversion.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"

namespace kiv::core {
namespace {

enum class Case { kLower, kUpper };

std::string icu_case(Case which, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                           &ucasemap_close);
  EXPECT_FALSE(U_FAILURE(status));
  auto fn = which == Case::kLower ? ucasemap_utf8ToLower : ucasemap_utf8ToUpper;
  std::string out(text.size() * 3 + 16, '\0');
  status = U_ZERO_ERROR;
  const int32_t n = fn(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                       static_cast<int32_t>(text.size()), &status);
  EXPECT_FALSE(U_FAILURE(status)) << u_errorName(status);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ours(Case which, const std::string& text) {
  return which == Case::kLower ? to_lower_full(text) : to_upper_full(text);
}

std::string hex(const std::string& text) {
  std::string out;
  for (unsigned char b : text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

TEST(UnicodeIcuTest, SameUnicodeVersion) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  // ICU writes "15.0", the data files "15.0.0".
  EXPECT_EQ(std::string(unicode_version()).rfind(text, 0), 0u) << unicode_version() << " vs " << text;
}

// Casing is context-free except for capital sigma, so whole blocks of code
// points are mapped at once and only a block that differs is searched.
TEST(UnicodeIcuTest, FullCaseMappingOfEveryCodePoint) {
  for (Case which : {Case::kLower, Case::kUpper}) {
    for (char32_t block = 0; block <= 0x10FFFF; block += 4096) {
      std::string text;
      for (char32_t c = block; c < block + 4096; ++c) {
        if (c < 0xD800 || c > 0xDFFF) append_utf8(text, c);
      }
      if (ours(which, text) == icu_case(which, text)) continue;
      for (char32_t c = block; c < block + 4096; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string one;
        append_utf8(one, c);
        ASSERT_EQ(hex(ours(which, one)), hex(icu_case(which, one)))
            << (which == Case::kLower ? "lower" : "upper") << " of U+" << std::hex << uint32_t{c};
      }
      FAIL() << "block " << std::hex << uint32_t{block} << " differs only in context";
    }
  }
}

TEST(UnicodeIcuTest, PropertiesOfEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const auto u = static_cast<UChar32>(c);
    ASSERT_EQ(is_alphabetic(c), static_cast<bool>(u_hasBinaryProperty(u, UCHAR_ALPHABETIC)))
        << "U+" << std::hex << uint32_t{c};
    ASSERT_EQ(static_cast<int>(general_category(c)), static_cast<int>(u_charType(u)))
        << "U+" << std::hex << uint32_t{c};
  }
  EXPECT_EQ(general_category(0x110000), GeneralCategory::kUnassigned);
}

// Final_Sigma and its neighbours: cased letters, case-ignorable marks and
// punctuation, a letter that is both (U+0345), a dotted capital I, sharp s
// and bytes that are not UTF-8, in random strings.
TEST(UnicodeIcuTest, ContextsOfCapitalSigma) {
  const std::vector<std::string> pieces = {
      "\xCE\xA3",  // Σ
      "\xCE\x91",  // Α
      "\xCF\x83",  // σ
      "a", "A", "'", ".", " ", "-",
      "\xCD\x85",      // U+0345, cased and case-ignorable
      "\xC2\xAD",      // soft hyphen, case-ignorable
      "\xCC\x87",      // combining dot above
      "\xC4\xB0",      // İ
      "\xC3\x9F",      // ß
      "\xE0\xA6\x95",  // ক
      "\xFF", "\xCE",  // not UTF-8
      "\xEF\xBF\xBD",  // U+FFFD
  };
  std::mt19937 random(20);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    for (Case which : {Case::kLower, Case::kUpper}) {
      ASSERT_EQ(hex(ours(which, text)), hex(icu_case(which, text))) << "input " << hex(text);
    }
  }
}

}  // namespace
}  // namespace kiv::core
