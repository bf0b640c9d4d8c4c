/*
 * Keeps the clipboard as a map from format to bytes. The steps that can fail ask the failing set
 * before they change anything, so a failed step leaves the contents and counters as they were.
 */
#include "app/src/testing/fake_clipboard.h"

namespace kiv::app {

namespace {

core::Error failed(std::string_view step) { return core::Error::io("the fake clipboard failed to " + std::string(step)); }

}  // namespace

bool FakeClipboard::open() {
  if (failing(Step::kOpen)) return false;
  open_ = true;
  ++opens_;
  return true;
}

void FakeClipboard::close() {
  // A close without an open is not counted, so opens and closes still match after a refused open.
  if (!open_) return;
  open_ = false;
  ++closes_;
}

core::Status FakeClipboard::empty() {
  if (failing(Step::kEmpty)) return failed("empty");
  formats.clear();
  return {};
}

std::optional<std::u16string> FakeClipboard::text() {
  const auto it = formats.find(core::kUnicodeTextFormat);
  // A failed read and a clipboard without text look the same to the caller.
  if (failing(Step::kText) || it == formats.end()) return std::nullopt;
  return core::utf16le_units(it->second);
}

core::Status FakeClipboard::place(const core::ClipboardFormat& format, std::string_view bytes) {
  const bool fails = (format == core::kUnicodeTextFormat && failing(Step::kPlaceText)) ||
                     (format == core::kPngFormat && failing(Step::kPlacePng)) ||
                     (format == core::kDibV5Format && failing(Step::kPlaceDibV5));
  if (fails) return failed("place a format");
  formats[format] = std::string(bytes);
  return {};
}

void FakeClipboard::set_text(std::u16string_view units) {
  formats[core::kUnicodeTextFormat] = core::utf16le_bytes(units);
}

}  // namespace kiv::app
