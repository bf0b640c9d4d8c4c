/*
 * Runs LineReader over a source that serves prepared pieces, so that line ends, blocks and
 * failures fall at chosen places. The tests compare the lines handed out and the reason for
 * stopping, and use the source's read count to show how much was consumed.
 */
#include "dictation/src/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace kiv::dictation {
namespace {

// Hands out the given pieces, one per read (split further when a piece is
// larger than the buffer), then the end or a failure.
class PieceSource final : public ByteSource {
 public:
  explicit PieceSource(std::vector<std::string> pieces, bool fail_at_end = false)
      : pieces_(pieces.begin(), pieces.end()), fail_at_end_(fail_at_end) {}
  ReadChunk read(std::span<char> buffer) override {
    // Counts the read that reports the end or the failure too. Pieces must not be empty, since a
    // kData chunk may not have size 0.
    ++reads;
    if (pieces_.empty()) return {fail_at_end_ ? ReadChunk::Kind::kFailed : ReadChunk::Kind::kEnd, 0};
    std::string& piece = pieces_.front();
    const size_t n = std::min(piece.size(), buffer.size());
    std::memcpy(buffer.data(), piece.data(), n);
    piece.erase(0, n);
    if (piece.empty()) pieces_.pop_front();
    return {ReadChunk::Kind::kData, n};
  }
  int reads = 0;

 private:
  std::deque<std::string> pieces_;
  bool fail_at_end_;
};

// Copies each line, because the view is overwritten or moved by the following call.
std::vector<std::string> all_lines(LineReader& reader) {
  std::vector<std::string> out;
  while (auto line = reader.next()) out.emplace_back(*line);
  return out;
}

// "tw" and "o" join across reads to "two", the bare line feed gives an empty line, and "last" is
// handed out without a line feed.
TEST(LineReader, SplitsAtLineFeedsAcrossReads) {
  PieceSource source({"one\r\ntw", "o\n\nthr", "ee\r\r\nlast"});
  LineReader reader(source);
  EXPECT_EQ(all_lines(reader), (std::vector<std::string>{"one", "two", "", "three\r", "last"}));
  EXPECT_EQ(reader.stop(), LineStop::kEnd);
}

TEST(LineReader, ReadsInBlocksOfTheBufferSize) {
  const std::string line(100 * 1024, 'x');
  PieceSource source({line + "\n" + "next\n"});
  LineReader reader(source);
  EXPECT_EQ(all_lines(reader), (std::vector<std::string>{line, "next"}));
  // The input is 102400 + 6 bytes, which is 12 full blocks of 8192 and a partial one. With the
  // read that reports the end, that makes 14.
  EXPECT_EQ(source.reads, static_cast<int>((line.size() + 6) / LineReader::kReadSize) + 2);
}

TEST(LineReader, StopsForGood) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    bool fail;
    std::vector<std::string> lines;
    LineStop stop;
  } cases[] = {
      {"read failure drops the partial line", {"a\nb"}, true, {"a"}, LineStop::kReadFailed},
      {"invalid UTF-8", {"a\n\xff\nc\n"}, false, {"a"}, LineStop::kNotUtf8},
      {"invalid UTF-8 in the last line", {"a\n\xc3"}, false, {"a"}, LineStop::kNotUtf8},
      {"line over the limit", {"ok\n", std::string(17, 'x') + "\n", "never\n"}, false, {"ok"},
       LineStop::kTooLong},
      {"endless line", {"ok\n", std::string(40, 'x')}, false, {"ok"}, LineStop::kTooLong},
      {"at the limit with CR", {std::string(16, 'y') + "\r\n"}, false, {std::string(16, 'y')},
       LineStop::kEnd},
  };
  for (const auto& c : cases) {
    PieceSource source(c.pieces, c.fail);
    // With a limit of 16, the 17 bytes before a line feed are refused once the line is complete.
    // The 40 bytes without one are refused because they exceed 17, the limit plus a possible
    // carriage return. Sixteen bytes and "\r\n" pass.
    LineReader reader(source, 16);
    EXPECT_EQ(all_lines(reader), c.lines) << c.name;
    EXPECT_EQ(reader.stop(), c.stop) << c.name;
    EXPECT_FALSE(reader.next()) << c.name;
  }
}

TEST(LineReader, AnEndlessLineStopsNearTheLimitNotAtTheEnd) {
  // 8 MiB of one line: reading stops after the first MiB and a little.
  std::vector<std::string> pieces(1024, std::string(8192, 'x'));
  PieceSource source(pieces);
  LineReader reader(source);
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(reader.stop(), LineStop::kTooLong);
  // After 128 reads the buffer holds exactly 1 MiB, which is still allowed; read 129 takes it over
  // the limit. Consuming all of the input would take more than 1024 reads.
  EXPECT_LE(source.reads, 130);
}

}  // namespace
}  // namespace kiv::dictation
