// Splits a worker's standard output into lines as it arrives. Used by the
// dictation reader thread and by the companion program's model installs;
// one reader per pipe, on the thread that reads it.
//
// Lines end with a line feed, optionally preceded by a carriage return;
// both are removed. A last line without a line feed is handed out at the
// end of the output. Reading stops for good at the end of the output, at a
// read failure, at a line that is not UTF-8 (not handed out) and at a line
// longer than the limit: an endless line would otherwise grow memory inside
// every application that dictates.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiv::dictation {

struct ReadChunk {
  enum class Kind { kData, kEnd, kFailed };
  Kind kind = Kind::kEnd;
  size_t size = 0;  // bytes placed in the buffer, for kData (never 0)
};

// A blocking byte stream, such as the read end of a pipe. Interrupted reads
// are the source's own affair.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual ReadChunk read(std::span<char> buffer) = 0;
};

enum class LineStop { kReading, kEnd, kReadFailed, kNotUtf8, kTooLong };

class LineReader {
 public:
  static constexpr size_t kReadSize = 8192;
  static constexpr size_t kMaxLine = size_t{1} << 20;  // 1 MiB before the line end

  explicit LineReader(ByteSource& source, size_t max_line = kMaxLine)
      : source_(source), max_line_(max_line) {}

  // The next line, valid until the next call; none once reading stopped.
  std::optional<std::string_view> next();
  LineStop stop() const { return stop_; }

 private:
  std::optional<std::string_view> take_line(size_t end, bool had_line_feed);

  ByteSource& source_;
  size_t max_line_;
  std::string pending_;  // bytes read and not yet handed out, from start_
  size_t start_ = 0;
  size_t scanned_ = 0;   // pending_ holds no line feed in [start_, scanned_)
  LineStop stop_ = LineStop::kReading;
};

}  // namespace kiv::dictation
