/*
 * Turns the five text files into typed records, or into one error naming what is at fault. The
 * text passes through records(), which cuts it into lines and fields, then through parse(), which
 * checks them and hands each line to a small function for its format that copies the words and
 * reads the number. read_inputs() does this for each file of the folder. Rules that span lines or
 * files, such as a word listed twice or missing from the vocabulary, are not tested here.
 */
#include "tools/kivdata/inputs.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/text/lines.h"

namespace kiv::data {

using kiv::core::Error;
using kiv::core::Result;

namespace {

// The fields are views into the text given to records(), so a Line must not outlive that text. The
// number counts from 1.
struct Line {
  std::vector<std::string_view> fields;
  int number = 0;
};

Error at(std::string_view file, int line, const std::string& what) {
  return Error::invalid(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

// Splits the text into records, skipping comments and blank lines. Files
// saved with CRLF line ends read the same.
std::vector<Line> records(std::string_view text) {
  std::vector<Line> out;
  int number = 0;
  kiv::core::for_each_line(text, [&](std::string_view line) {
    // Counted before the skip below, so comment and blank lines keep their place and the numbers
    // in errors match those of an editor.
    ++number;
    if (line.empty() || line.front() == '#') return;
    Line l{{}, number};
    for (size_t pos = 0;;) {
      const size_t tab = line.find('\t', pos);
      // Empty fields are kept: a, tab, tab, b gives three fields with the middle one empty, and a
      // tab at the end of a line adds an empty last field.
      l.fields.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
      if (tab == std::string_view::npos) break;
      pos = tab + 1;
    }
    out.push_back(std::move(l));
  });
  return out;
}

// A word or key: not empty, and free of white space and control characters.
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (size_t pos = 0; pos < s.size();) {
    // decode_utf8 moves pos past the character it reads, which is why the loop has no step of its
    // own.
    const char32_t c = kiv::core::decode_utf8(s, pos);
    if (c < 0x20 || c == 0x7f || kiv::core::is_unicode_whitespace(c) || c == 0xFFFD) return false;
  }
  return true;
}

bool parse_count(std::string_view s, std::uint64_t& out) {
  // from_chars stops at the first character that does not fit, so the end must be the end of the
  // field: "1.5" stops at the point and is refused. A sign or a count too large for 64 bits is
  // refused as well.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 1;
}

bool parse_weight(std::string_view s, double& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also reads "nan" and "inf" as numbers, hence the finite test.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out > 0;
}

// Runs `take` on each record after checking its field count and that every
// field but the numeric last one is a token.
template <class Record>
Result<std::vector<Record>> parse(std::string_view text, std::string_view file, size_t fields,
                                  std::string_view form, bool last_is_number,
                                  const std::function<bool(const Line&, Record&)>& take,
                                  std::string_view number_rule) {
  std::vector<Record> out;
  for (const Line& l : records(text)) {
    if (l.fields.size() != fields) {
      return at(file, l.number, "expected " + std::to_string(fields) + " tab-separated fields (" +
                                    std::string(form) + "), found " +
                                    std::to_string(l.fields.size()));
    }
    // The numeric field is left to `take`, whose failure is reported with number_rule. The
    // dictionary has no number, so its single field is checked here.
    const size_t tokens = last_is_number ? fields - 1 : fields;
    for (size_t i = 0; i < tokens; ++i) {
      if (!is_token(l.fields[i])) {
        return at(file, l.number, "field " + std::to_string(i + 1) +
                                      " is empty or holds white space or control characters");
      }
    }
    Record r;
    // Kept in the record so that later steps can still name the line.
    r.line = l.number;
    if (!take(l, r)) return at(file, l.number, std::string(number_rule));
    out.push_back(std::move(r));
  }
  return out;
}

constexpr std::string_view kCountRule = "the count must be a whole number of at least 1";

}  // namespace

Result<std::vector<VocabRecord>> parse_vocab(std::string_view text, std::string_view file) {
  return parse<VocabRecord>(text, file, 2, "word, count", true,
      [](const Line& l, VocabRecord& r) {
        // Assigning to the string copies the field, so the record can outlive the text it was read
        // from.
        r.word = l.fields[0];
        return parse_count(l.fields[1], r.count);
      }, kCountRule);
}

Result<std::vector<BigramRecord>> parse_bigrams(std::string_view text, std::string_view file) {
  return parse<BigramRecord>(text, file, 3, "first word, second word, count", true,
      [](const Line& l, BigramRecord& r) {
        r.w1 = l.fields[0];
        r.w2 = l.fields[1];
        return parse_count(l.fields[2], r.count);
      }, kCountRule);
}

Result<std::vector<TrigramRecord>> parse_trigrams(std::string_view text, std::string_view file) {
  return parse<TrigramRecord>(text, file, 4, "first word, second word, third word, count", true,
      [](const Line& l, TrigramRecord& r) {
        r.w1 = l.fields[0];
        r.w2 = l.fields[1];
        r.w3 = l.fields[2];
        return parse_count(l.fields[3], r.count);
      }, kCountRule);
}

Result<std::vector<RomanRecord>> parse_roman(std::string_view text, std::string_view file) {
  return parse<RomanRecord>(text, file, 3, "roman key, word, weight", true,
      [](const Line& l, RomanRecord& r) {
        r.key = l.fields[0];
        r.word = l.fields[1];
        return parse_weight(l.fields[2], r.weight);
      }, "the weight must be a number above 0");
}

Result<std::vector<DictionaryRecord>> parse_dictionary(std::string_view text,
                                                       std::string_view file) {
  return parse<DictionaryRecord>(text, file, 1, "word", false,
      [](const Line& l, DictionaryRecord& r) {
        r.word = l.fields[0];
        return true;
      }, "");
}

Result<Inputs> read_inputs(const std::filesystem::path& folder) {
  Inputs inputs;
  const auto read = [&](const char* name) -> Result<std::string> {
    const std::filesystem::path path = folder / name;
    Result<std::string> file = kiv::core::read_text_file(path);
    if (file.failed_with(kiv::core::ErrorCode::Missing)) {
      return Error::missing(path.string() + ": the file is missing");
    }
    // Keeps the error code but replaces the detail with a readable description.
    if (!file) return Error{file.error().code, kiv::core::describe_file_error(file.error())};
    return file;
  };
  // The text lives only until load returns, which is enough because the records own their strings.
  // On failure the member is left as it was.
  const auto load = [&](auto& member, const char* name, auto parser) -> kiv::core::Status {
    auto text = read(name);
    if (!text) return text.take_error();
    auto parsed = parser(*text, (folder / name).string());
    if (!parsed) return parsed.take_error();
    member = std::move(*parsed);
    return {};
  };
  // The braces run all five loads, left to right, before the loop looks at the first result. Later
  // files are therefore read even when an earlier one failed, and the failure given back is the
  // first in this order.
  for (const kiv::core::Status& s :
       {load(inputs.vocab, "vocab.tsv", parse_vocab),
        load(inputs.bigrams, "bigrams.tsv", parse_bigrams),
        load(inputs.trigrams, "trigrams.tsv", parse_trigrams),
        load(inputs.roman, "roman.tsv", parse_roman),
        load(inputs.dictionary, "dictionary.txt", parse_dictionary)}) {
    if (!s) return s.error();
  }
  return inputs;
}

}  // namespace kiv::data
