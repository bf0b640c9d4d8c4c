/*
 * Drives the clipboard and picture commands by their page names against a fake clipboard, and
 * calls the two header helpers under them directly. The fixture shares one fake with AppState, so
 * a test can send a call, then look at the formats that arrived, count the opens or make a step
 * fail. Picture saves go to real files in the test's folder and are read back byte for byte.
 * Refused calls are followed by a check that the clipboard or file kept its earlier content.
 */
#include "app/src/commands/clipboard_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/clipboard/picture.h"
#include "app/src/testing/command_calls.h"
#include "app/src/testing/fake_clipboard.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using Step = FakeClipboard::Step;

class ClipboardCommandsTest : public testing::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // The program makes its clipboard handle on first use, so the fake has to be in place before
    // the first command of a test runs.
    state().clipboard() = clipboard_;
  }
  // Headers are passed as given, so a test can leave one out or misspell its value.
  Answer image(std::string pixels, std::vector<std::pair<std::string, std::string>> headers) {
    return raw_call("copy_image", RawBody{std::move(pixels), std::move(headers)});
  }
  Answer save(std::string bytes, std::string path) {
    return raw_call("save_png", RawBody{std::move(bytes), {{"path", std::move(path)}}});
  }

  std::shared_ptr<FakeClipboard> clipboard_ = std::make_shared<FakeClipboard>();
};

// In "%41%zz%4" only "%41" is a full escape and gives "A"; "%zz" has no hex digits and "%4" lacks
// its second one, so both stay as text. Decoding comes before the UTF-8 reading, which is why
// "%c3%A9" joins into one "é", while the same two bytes sent raw are outside 32 to 126 and give
// none.
TEST(RequestHeaders, DecodingAndRefusals) {
  const struct {
    const char* value;
    std::optional<std::string> text;
  } cases[] = {
      {"a%20b", "a b"},       {"%41%zz%4", "A%zz%4"}, {"%c3%A9", "é"},          {"%FF!", "\uFFFD!"},
      {"tab\there", "tab\there"}, {"", ""},           {"caf\xC3\xA9", std::nullopt}, {"a\nb", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(request_header_text(RawBody{"", {{"h", c.value}}}, "h"), c.text) << c.value;
  }
  // The lookup is case-sensitive: a header "H" does not answer for "h".
  EXPECT_EQ(request_header_text(RawBody{"", {{"H", "x"}}}, "h"), std::nullopt);
}

// The largest value accepted is 2^64 - 1; one more gives none instead of wrapping round to 0.
TEST(RequestHeaders, UnsignedDecimals) {
  EXPECT_EQ(parse_unsigned_decimal("+2"), 2u);
  EXPECT_EQ(parse_unsigned_decimal("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"-2", "2.0", "0x2", "", "+", " 2", "18446744073709551616"}) {
    EXPECT_EQ(parse_unsigned_decimal(bad), std::nullopt) << bad;
  }
}

TEST_F(ClipboardCommandsTest, Text) {
  EXPECT_EQ(value("read_clipboard"), R"("")");
  EXPECT_EQ(value("write_clipboard", R"({"text":"আমি"})"), "null");
  EXPECT_EQ(value("read_clipboard"), R"("আমি")");
  EXPECT_EQ(value("write_clipboard", R"({"text":""})"), "null");
  // An empty text is still placed on the clipboard: the format holds just the UTF-16 terminator,
  // two zero bytes.
  EXPECT_EQ(clipboard_->formats[core::kUnicodeTextFormat], std::string(2, '\0'));
  EXPECT_THAT(value("write_clipboard"), ::testing::StartsWith("error: invalid args `text` for command"));
  // When the clipboard can't be opened the two commands differ: reading answers an empty text,
  // writing answers an error.
  clipboard_->fail(Step::kOpen);
  EXPECT_EQ(value("read_clipboard"), R"("")");
  EXPECT_EQ(value("write_clipboard", R"({"text":"x"})"),
            "error: The native clipboard is not accessible due to being held by another party.");
}

TEST_F(ClipboardCommandsTest, CopyImagePlacesBothForms) {
  std::string pixels;
  // Pixel i is red 10i+1, green 10i+2, blue 10i+3 and alpha 255-40i. No two of the 24 bytes are
  // equal, so a swapped channel or row can't pass unnoticed.
  for (int i = 0; i < 6; ++i) pixels += {char(i * 10 + 1), char(i * 10 + 2), char(i * 10 + 3), char(255 - i * 40)};
  EXPECT_EQ(image(pixels, {{"width", "+2"}, {"height", "3"}}).value, "null");
  EXPECT_EQ(clipboard_->formats[core::kPngFormat], *png_from_rgba({2, 3, pixels}));
  const std::string dib = clipboard_->formats[core::kDibV5Format];
  // A 124-byte header, then 2 x 3 pixels of 4 bytes each.
  EXPECT_EQ(dib.size(), 124u + 24u);
  // The bottom row starts with pixel 4, which is 41, 42, 43 with alpha 255 - 160 = 95.
  EXPECT_EQ(dib.substr(124, 4), std::string({char(43), char(42), char(41), char(95)}));  // bottom row first, BGRA
}

TEST_F(ClipboardCommandsTest, BadImagesLeaveTheClipboardAlone) {
  clipboard_->set_text(u"kept");
  // 24 bytes are right for 2 x 3 pixels, so in the cases that use them the headers alone are at
  // fault.
  const std::string pixels(24, 'x');
  // The last two sizes guard against overflow. 2^32 x 2^32 is 2^64, which would wrap to 0 in 64
  // bits and then match the empty body, so the product has to be checked and not just compared.
  const struct {
    std::string pixels;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* error;
  } cases[] = {
      {pixels, {{"height", "3"}}, "width"},
      {pixels, {{"width", "-2"}, {"height", "3"}}, "width"},
      {pixels, {{"width", "2.0"}, {"height", "3"}}, "width"},
      {pixels, {{"width", "0x2"}, {"height", "3"}}, "width"},
      {pixels, {{"width", ""}, {"height", "3"}}, "width"},
      {pixels, {{"width", "2"}, {"height", "3 "}}, "height"},
      {std::string(23, 'x'), {{"width", "2"}, {"height", "3"}}, "Image size doesn't match"},
      {pixels, {{"width", "4611686018427387904"}, {"height", "4"}}, "Image size doesn't match"},
      {"", {{"width", "4294967296"}, {"height", "4294967296"}}, "Image size doesn't match"},
  };
  for (const auto& c : cases) EXPECT_EQ(image(c.pixels, c.headers), Answer::failure(c.error)) << c.error;
  EXPECT_EQ(value("copy_image", "{}"), "error: Expected image bytes");
  // The arguments are checked before the clipboard is touched. This count must come before the
  // read below, which needs the clipboard itself.
  EXPECT_EQ(clipboard_->opens(), 0);
  EXPECT_EQ(value("read_clipboard"), R"("kept")");
}

TEST_F(ClipboardCommandsTest, SavePng) {
  // The signature is all that is checked, so "card" can stand for the rest of a picture.
  const std::string png = std::string(kPngSignature) + "card";
  // The header is percent-decoded, so "%20" becomes the space in the file's name; the next save
  // sends that space unescaped, names the same file and replaces it.
  EXPECT_EQ(save(png, (dir_ / "share%20card.png").string()).value, "null");
  EXPECT_EQ(core::testing::read(dir_ / "share card.png"), png);
  EXPECT_EQ(save(png + " two", (dir_ / "share card.png").string()).value, "null");
  EXPECT_EQ(core::testing::read(dir_ / "share card.png"), png + " two");

  // Bytes that are no PNG file, or only its first bytes, write nothing.
  for (const std::string& bytes : {std::string("#!/bin/sh\n"), std::string(kPngSignature.substr(0, 7)), std::string()}) {
    EXPECT_EQ(save(bytes, (dir_ / "share card.png").string()), Answer::failure(std::string(kNotPng)));
  }
  EXPECT_EQ(core::testing::read(dir_ / "share card.png"), png + " two");

  // A missing parent folder is an error and is not created.
  EXPECT_EQ(save(png, (dir_ / "missing/card.png").string()), Answer::failure("No such file or directory (os error 2)"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_EQ(save(png, (dir_ / "share card.png/card.png").string()), Answer::failure("Not a directory (os error 20)"));
  fs::create_directory(dir_ / "a folder");
  EXPECT_EQ(save(png, (dir_ / "a folder").string()), Answer::failure("Is a directory (os error 21)"));
  // Removed so that the entry count at the end sees the saved picture alone.
  fs::remove(dir_ / "a folder");
  // In turn: raw bytes outside ASCII, a path that isn't full, an escape that decodes to NUL, and
  // an empty value. Each answers the header's name, as a missing header does.
  for (const std::string& bad : {(dir_ / "caf\xC3\xA9.png").string(), std::string("card.png"),
                                (dir_ / "a%00b.png").string(), std::string("")}) {
    EXPECT_EQ(save(png, bad), Answer::failure("path")) << bad;
  }
  EXPECT_EQ(raw_call("save_png", RawBody{png, {}}), Answer::failure("path"));
  EXPECT_EQ(value("save_png", "{}"), "error: Expected image bytes");
  // No temporary sibling stays behind.
  EXPECT_EQ(core::testing::entry_count(dir_), 1u);
}

TEST_F(ClipboardCommandsTest, DownloadsFolder) {
  EXPECT_EQ(value("downloads_dir"), R"("")");
  shell_.set_downloads_folder("/home/ami/Downloads/");
  EXPECT_EQ(value("downloads_dir"), R"("/home/ami/Downloads")");
  // What is not Unicode: a byte that starts no UTF-8 sequence on Linux, a
  // lone surrogate on Windows.
#ifdef _WIN32
  shell_.set_downloads_folder(std::wstring(L"/home/") + wchar_t{0xD800} + L"/Downloads");
#else
  shell_.set_downloads_folder("/home/\xFF/Downloads");
#endif
  // The part that isn't Unicode becomes U+FFFD, so the page still gets a valid JSON string.
  EXPECT_EQ(value("downloads_dir"), R"("/home/�/Downloads")");
}

}  // namespace
}  // namespace kiv::app
