/*
 * Collects blocks from the source in one buffer and hands out lines as views into it. next() looks
 * for a line feed and reads more while there is none; take_line() checks the line and moves past
 * it. Setting stop_ ends the loop for this and later calls.
 */
#include "dictation/src/line_reader.h"

#include <cstring>

#include "core/src/base/utf.h"

namespace kiv::dictation {

std::optional<std::string_view> LineReader::take_line(size_t end, bool had_line_feed) {
  size_t length = end - start_;
  // One carriage return goes, and only before a line feed: "three\r\r\n" gives "three\r".
  if (had_line_feed && length > 0 && pending_[start_ + length - 1] == '\r') --length;
  const std::string_view line(pending_.data() + start_, length);
  if (line.size() > max_line_) {
    stop_ = LineStop::kTooLong;
    return std::nullopt;
  }
  if (!core::is_valid_utf8(line)) {
    stop_ = LineStop::kNotUtf8;
    return std::nullopt;
  }
  start_ = had_line_feed ? end + 1 : end;
  scanned_ = start_;
  return line;
}

std::optional<std::string_view> LineReader::next() {
  while (stop_ == LineStop::kReading) {
    if (const void* lf = std::memchr(pending_.data() + scanned_, '\n', pending_.size() - scanned_)) {
      return take_line(static_cast<const char*>(lf) - pending_.data(), true);
    }
    scanned_ = pending_.size();
    // One byte more than the limit may be a carriage return before the line feed.
    if (pending_.size() - start_ > max_line_ + 1) {
      stop_ = LineStop::kTooLong;
      break;
    }
    // Handed-out bytes are dropped only when more input is needed, so the short lines of one block
    // cost a single shift.
    if (start_ > 0) {
      pending_.erase(0, start_);
      scanned_ -= start_;
      start_ = 0;
    }
    const size_t old = pending_.size();
    pending_.resize(old + kReadSize);
    const ReadChunk chunk = source_.read(std::span<char>(pending_.data() + old, kReadSize));
    pending_.resize(old + (chunk.kind == ReadChunk::Kind::kData ? chunk.size : 0));
    if (chunk.kind == ReadChunk::Kind::kFailed) {
      stop_ = LineStop::kReadFailed;
    } else if (chunk.kind == ReadChunk::Kind::kEnd) {
      // Set before the last line is taken, so that take_line can still replace it with a refusal.
      stop_ = LineStop::kEnd;
      if (pending_.size() > start_) return take_line(pending_.size(), false);
    }
  }
  return std::nullopt;
}

}  // namespace kiv::dictation
