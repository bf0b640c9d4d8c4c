/*
 * Reads JSON text into a tree of Values, with errors that name line and column, and writes trees
 * back as compact or indented text. The parser keeps open containers on a stack of its own, and
 * the destructor takes trees apart through a list, so neither uses the call stack for depth;
 * writing a tree does recurse. Writer only remembers whether each open container has an entry yet
 * and whether a key is waiting for its value, so its callers must nest the begin, key, value and
 * end calls correctly themselves.
 */
#include "core/src/base/json.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/src/base/utf.h"

namespace kiv::core::json {

// Moves the descendants into one flat list and destroys them one at a time. The default destructor
// would recurse once for each level, and a deep tree could exhaust the call stack.
Value::~Value() {
  if (items.empty() && members.empty()) return;
  std::vector<Value> pending;
  const auto take_children = [&pending](Value& v) {
    for (Value& item : v.items) pending.push_back(std::move(item));
    for (auto& member : v.members) pending.push_back(std::move(member.second));
    v.items.clear();
    v.members.clear();
  };
  take_children(*this);
  while (!pending.empty()) {
    Value v = std::move(pending.back());
    pending.pop_back();
    // `v` has no children after this, so its own destructor returns at its first line.
    take_children(v);
  }
}

// Searches in member order. The parser keeps duplicate keys, so the first one wins here. Null when
// the key is absent; the pointer leads into `members` and lasts only until that vector changes.
const Value* Value::find(std::string_view key) const {
  for (const auto& [k, v] : members) {
    if (k == key) return &v;
  }
  return nullptr;
}

Error error_at(std::string_view message, Position pos) {
  return Error::invalid(std::string(message) + " at line " + std::to_string(pos.line) + " column " +
               std::to_string(pos.column));
}

// Arrays and objects are named without their contents. Strings are escaped, so a line feed in one
// cannot break the message.
std::string describe(const Value& v) {
  switch (v.type) {
    case Type::Null: return "null";
    case Type::Bool: return v.boolean ? "boolean `true`" : "boolean `false`";
    case Type::Integer:
      // Sign and magnitude are printed apart because together they span more than any one 64-bit
      // type holds.
      return std::string("integer `") + (v.negative ? "-" : "") + std::to_string(v.magnitude) + "`";
    case Type::Float: return "floating point `" + format_double(v.number) + "`";
    case Type::String: {
      std::string out = "string ";
      out.push_back('"');
      append_escaped(out, v.string);
      out.push_back('"');
      return out;
    }
    case Type::Array: return "sequence";
    case Type::Object: return "map";
  }
  return "value";
}

namespace {

// A single pass with `i_` as the cursor. Errors are placed at `i_`, so code that refuses a
// character steps past it first: the column is then that character's number counted from 1. The
// state is not reset, so a parser serves for one run.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The outer loop reads the start of a value. The inner loop attaches a finished value to its
  // container and reads what follows, closing as many containers as end there. `keys` holds one
  // waiting key for each open object. In [1,{"a":2}] the 2 is stored under "a", `}` makes the
  // object the current value, and the next turn of the inner loop appends it to the array.
  Result<Value> run() {
    std::vector<Value> stack;
    std::vector<std::string> keys;
    Value cur;
    skip_ws();
    for (;;) {
      // Read the start of a value into `cur`, or open a container.
      if (i_ >= s_.size()) return fail("EOF while parsing a value");
      // Containers count as well as what they hold, so [1,2] is three values; keys do not count.
      if (++values_ > kMaxValues) return fail("too many values");
      const char c = s_[i_];
      bool opened = false;
      if (c == '{' || c == '[') {
        ++i_;
        // Checked before the bracket's contents are seen, so at the limit even an empty container
        // is refused.
        if (stack.size() >= static_cast<size_t>(kMaxTextDepth)) return fail("recursion limit exceeded");
        Value container;
        container.type = c == '{' ? Type::Object : Type::Array;
        skip_ws();
        const char close = c == '{' ? '}' : ']';
        // An empty container is complete at once and never goes on the stack.
        if (i_ < s_.size() && s_[i_] == close) {
          ++i_;
          container.end = pos();
          cur = std::move(container);
        } else {
          stack.push_back(std::move(container));
          if (c == '{') {
            if (Status st = read_key(keys); !st) return st.error();
          }
          opened = true;
        }
      } else if (c == '"') {
        ++i_;
        cur = Value{};
        cur.type = Type::String;
        if (Status st = read_string(cur.string); !st) return st.error();
        cur.end = pos();
      } else if (c == 't' || c == 'f' || c == 'n') {
        if (Status st = read_literal(cur); !st) return st.error();
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (Status st = read_number(cur); !st) return st.error();
      } else {
        ++i_;
        return fail("expected value");
      }
      // The first element is still to be read; for an object its key and colon have been taken
      // already.
      if (opened) {
        skip_ws();
        continue;
      }
      // A complete value is in `cur`: attach it and read what follows.
      for (;;) {
        // Nothing is open, so this was the top-level value and only whitespace may follow it.
        if (stack.empty()) {
          skip_ws();
          if (i_ != s_.size()) {
            ++i_;
            return fail("trailing characters");
          }
          return cur;
        }
        Value& top = stack.back();
        const bool is_object = top.type == Type::Object;
        if (is_object) {
          // The last key belongs to `top`, since the keys of objects nested inside it have been
          // taken off by now. A repeated key is added again, not merged.
          top.members.emplace_back(std::move(keys.back()), std::move(cur));
          keys.pop_back();
        } else {
          top.items.push_back(std::move(cur));
        }
        skip_ws();
        if (i_ >= s_.size()) {
          return fail(is_object ? "EOF while parsing an object" : "EOF while parsing a list");
        }
        // Steps past the character before judging it, so the errors below point at it.
        const char d = s_[i_++];
        if (d == ',') {
          skip_ws();
          // Either closing bracket gets this message, even one that does not match the container.
          if (i_ < s_.size() && (s_[i_] == ']' || s_[i_] == '}')) {
            ++i_;
            return fail("trailing comma");
          }
          if (is_object) {
            if (Status st = read_key(keys); !st) return st.error();
            skip_ws();
          }
          break;  // read the next element
        }
        if ((is_object && d == '}') || (!is_object && d == ']')) {
          // The closed container becomes the current value, and the next turn attaches it to its
          // parent or returns it.
          cur = std::move(stack.back());
          stack.pop_back();
          cur.end = pos();
          continue;
        }
        return fail(is_object ? "expected `,` or `}`" : "expected `,` or `]`");
      }
    }
  }

 private:
  // Columns count bytes, not characters: a Bangla letter of three bytes moves the column by three.
  Position pos() const { return Position{line_, static_cast<uint32_t>(i_ - line_start_)}; }
  Error fail(std::string_view message) const { return error_at(message, pos()); }

  // Only a line feed starts a new line, so "\r\n" counts once and a lone "\r" not at all.
  void skip_ws() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        ++i_;
        ++line_;
        line_start_ = i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else {
        break;
      }
    }
  }

  // Reads a key and its colon. The key is pushed only when both are there, and whitespace after
  // the colon is left to the caller.
  Status read_key(std::vector<std::string>& keys) {
    skip_ws();
    if (i_ >= s_.size()) return fail("EOF while parsing an object");
    if (s_[i_] != '"') {
      ++i_;
      return fail("key must be a string");
    }
    ++i_;
    std::string key;
    if (Status st = read_string(key); !st) return st;
    skip_ws();
    if (i_ >= s_.size()) return fail("EOF while parsing an object");
    if (s_[i_] != ':') {
      ++i_;
      return fail("expected `:`");
    }
    ++i_;
    keys.push_back(std::move(key));
    return {};
  }

  Status read_literal(Value& v) {
    // 1 is true, 0 is false, and -1 leaves `v` as a default Value.
    static constexpr std::pair<std::string_view, int> kWords[] = {
        {"true", 1}, {"false", 0}, {"null", -1}};
    for (const auto& [word, meaning] : kWords) {
      if (word[0] != s_[i_]) continue;
      // "trux" fails at column 4, on the x. What comes after the word is not looked at here: the x
      // of "truex" is refused by the code that expects a comma, a bracket or the end.
      for (size_t k = 0; k < word.size(); ++k) {
        if (i_ >= s_.size()) return fail("EOF while parsing a value");
        if (s_[i_] != word[k]) {
          ++i_;
          return fail("expected ident");
        }
        ++i_;
      }
      v = Value{};
      if (meaning >= 0) {
        v.type = Type::Bool;
        v.boolean = meaning == 1;
      }
      v.end = pos();
      return {};
    }
    ++i_;
    return fail("expected value");
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Checks the JSON grammar first and converts afterwards, since from_chars accepts forms that
  // JSON does not, such as "01". Whole numbers from -2^63 to 2^64-1 become Integer; larger ones
  // and those with a point or an exponent become Float.
  Status read_number(Value& v) {
    const size_t start = i_;
    bool negative = false;
    if (s_[i_] == '-') {
      negative = true;
      ++i_;
    }
    if (i_ >= s_.size()) return fail("EOF while parsing a value");
    if (!is_digit(s_[i_])) {
      ++i_;
      return fail("invalid number");
    }
    // A leading zero stands alone: "0" and "0.5" pass, "01" does not.
    if (s_[i_] == '0') {
      ++i_;
      if (i_ < s_.size() && is_digit(s_[i_])) {
        ++i_;
        return fail("invalid number");
      }
    } else {
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    const size_t int_end = i_;
    bool is_float = false;
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      ++i_;
      if (i_ >= s_.size()) return fail("EOF while parsing a value");
      if (!is_digit(s_[i_])) {
        ++i_;
        return fail("invalid number");
      }
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= s_.size()) return fail("EOF while parsing a value");
      if (!is_digit(s_[i_])) {
        ++i_;
        return fail("invalid number");
      }
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    v = Value{};
    if (!is_float) {
      uint64_t mag = 0;
      // from_chars takes no minus sign for an unsigned type, so it starts after it.
      const char* first = s_.data() + start + (negative ? 1 : 0);
      const char* last = s_.data() + int_end;
      auto [p, ec] = std::from_chars(first, last, mag);
      // A negative number may have the magnitude 2^63: -9223372036854775808 stays an Integer, and
      // -9223372036854775809 goes on to be read as a Float.
      const bool fits = ec == std::errc() && p == last &&
                        (!negative || mag <= uint64_t{1} << 63);
      if (fits) {
        v.type = Type::Integer;
        // "-0" is an integer zero without a sign, but `number` keeps it as -0.0.
        v.negative = negative && mag != 0;
        v.magnitude = mag;
        v.number = negative ? -static_cast<double>(mag) : static_cast<double>(mag);
        if (negative && mag == 0) v.number = -0.0;
        v.end = pos();
        return {};
      }
    }
    double d = 0.0;
    const char* first = s_.data() + start;
    const char* last = s_.data() + i_;
    // from_chars does not depend on the C locale, which a host application
    // may have set to one with a decimal comma.
    const auto [p, ec] = std::from_chars(first, last, d);
    // from_chars gives this one code for too large and too small alike and leaves `d` unset, so
    // the text has to tell them apart: 1e400 is refused and 1e-400 becomes 0.0.
    if (ec == std::errc::result_out_of_range) {
      if (overflows(s_.substr(start, i_ - start))) return fail("number out of range");
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || p != last || !std::isfinite(d)) {
      return fail("number out of range");
    }
    v.type = Type::Float;
    v.number = d;
    v.end = pos();
    return {};
  }

  // For a well-formed number that does not fit a double: true when it is too
  // large, false when it is too small and rounds to zero. Gives the decimal
  // exponent of its first significant digit as a sign.
  static bool overflows(std::string_view text) {
    if (text.front() == '-') text.remove_prefix(1);
    const size_t e_at = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e_at);
    // Without a point, the end of the mantissa stands in for it.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    // In "123.4" the first significant digit is at 0 and the point at 3, which gives exponent 2.
    // In "0.001" they are at 4 and 1, which gives -3.
    const size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return false;
    // Exponent of the first significant digit from the mantissa alone.
    int64_t exponent = first < point ? static_cast<int64_t>(point - first - 1)
                                     : -static_cast<int64_t>(first - point);
    if (e_at != std::string_view::npos) {
      std::string_view digits = text.substr(e_at + 1);
      bool minus = false;
      // from_chars does not accept a plus sign, so the sign is taken off by hand. read_number has
      // made sure that a digit follows.
      if (digits.front() == '+' || digits.front() == '-') {
        minus = digits.front() == '-';
        digits.remove_prefix(1);
      }
      int64_t e = 0;
      const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), e);
      // An exponent this long decides on its own.
      if (res.ec != std::errc() || e > (int64_t{1} << 40)) return !minus;
      exponent += minus ? -e : e;
    }
    // The sign is enough, because a number that does not fit has an exponent far from zero, near
    // 308 or -324.
    return exponent > 0;
  }

  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Takes exactly four digits. A bad one has been stepped past when the error is made, so the
  // column points at it.
  Status read_hex4(uint32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (i_ >= s_.size()) return fail("EOF while parsing a string");
      const int h = hex_value(s_[i_++]);
      if (h < 0) return fail("invalid escape");
      out = out * 16 + static_cast<uint32_t>(h);
    }
    return {};
  }

  // Reads the rest of a string after its opening quote.
  Status read_string(std::string& out) {
    out.clear();
    for (;;) {
      // Plain ASCII is copied in whole runs. A run ends at a quote, a backslash, a control byte or
      // a byte from 0x80 up, which are handled one by one below.
      const size_t run = i_;
      while (i_ < s_.size()) {
        const unsigned char c = static_cast<unsigned char>(s_[i_]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++i_;
      }
      out.append(s_.substr(run, i_ - run));
      if (i_ >= s_.size()) return fail("EOF while parsing a string");
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return {};
      }
      if (c < 0x20) {
        // A raw line feed is an error too, but it is counted first, so the error stands at column
        // 0 of the next line.
        if (c == '\n') {
          ++i_;
          ++line_;
          line_start_ = i_;
        } else {
          ++i_;
        }
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c >= 0x80) {
        size_t p = i_;
        const char32_t cp = decode_utf8(s_, p);
        // U+FFFD may be real text or decode_utf8's mark for bad bytes. As text it takes three
        // bytes, so with another length it is refused.
        if (cp == 0xFFFD && p - i_ != 3) {
          ++i_;
          return fail("invalid unicode code point");
        }
        out.append(s_.substr(i_, p - i_));
        i_ = p;
        continue;
      }
      // Escape.
      ++i_;
      if (i_ >= s_.size()) return fail("EOF while parsing a string");
      const char e = s_[i_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t unit;
          if (Status st = read_hex4(unit); !st) return st;
          // The second half of a surrogate pair cannot come first.
          if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') {
              if (i_ >= s_.size()) return fail("EOF while parsing a string");
              return fail("unexpected end of hex escape");
            }
            i_ += 2;
            uint32_t low;
            if (Status st = read_hex4(low); !st) return st;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            // Joins the two halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, unit);
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  // Not owned: the text must stay alive until run returns. The Values hold copies of their
  // strings.
  std::string_view s_;
  size_t values_ = 0;
  // The next byte to read; equal to the size at the end of the text.
  size_t i_ = 0;
  uint32_t line_ = 1;
  // Where the current line begins; it must be set whenever `line_` goes up, or columns come out
  // wrong.
  size_t line_start_ = 0;
};

}  // namespace

Result<Value> parse(std::string_view text) { return Parser(text).run(); }

// Writes the fewest digits that read back as the same double. A finite number always gets a point
// or an exponent, so it parses as a Float again and not as an Integer.
std::string format_double(double value) {
  // JSON has no form for infinity or NaN.
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  // Takes the text apart into digits and exponent: "1.25e+02" gives "125" and 2, which is written
  // as 125.0.
  const size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  // from_chars reads a minus sign but not a plus, which is skipped.
  std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      // The number of digits before the point. For 12.5 it is 2 of "125"; for 1200 it is 4, so
      // "12" is filled up with two zeros.
      const size_t int_len = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out.push_back('.');
        out += digits.substr(int_len);
      }
    } else {
      out += "0.";
      // 0.00125 has the exponent -3, so two zeros go between the point and "125".
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  // Outside that range one digit goes before the point and the exponent is not padded: 1e+16,
  // 1.5e-7.
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  out += std::to_string(exponent < 0 ? -exponent : exponent);
  return out;
}

// `run` is the start of the stretch not yet copied; it goes out whole when an escape interrupts
// it. Bytes from 0x80 up pass unchanged, so the output is UTF-8 only if `text` is.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        // Only control bytes get here, so two digits after "00" are enough: 0x1F ends in "1f".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(text.substr(run));
}

void Writer::newline_indent(size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

// Runs before each key and each value to write the comma and, in Pretty form, the line break. A
// value that follows its key needs neither, as the key had them. `has_members_` has one flag for
// each open container, and its size is the depth of indentation.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_members_.empty()) return;
  if (has_members_.back()) out_.push_back(',');
  has_members_.back() = true;
  if (form_ == Form::Pretty) newline_indent(has_members_.size());
}

void Writer::begin_object() {
  before_value();
  out_.push_back('{');
  has_members_.push_back(false);
}

// Needs an open container, and does not check that the bracket matches it. The flag is popped
// first so that the bracket is indented like the line that opened it; an empty container stays on
// one line.
void Writer::close(char bracket) {
  const bool any = has_members_.back();
  has_members_.pop_back();
  if (any && form_ == Form::Pretty) newline_indent(has_members_.size());
  out_.push_back(bracket);
}

void Writer::end_object() { close('}'); }

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  has_members_.push_back(false);
}

void Writer::end_array() { close(']'); }

// Exactly one value must follow, since `after_key_` stays set until the next before_value.
void Writer::key(std::string_view name) {
  before_value();
  out_.push_back('"');
  append_escaped(out_, name);
  out_ += form_ == Form::Pretty ? "\": " : "\":";
  after_key_ = true;
}

void Writer::string(std::string_view text) {
  before_value();
  out_.push_back('"');
  append_escaped(out_, text);
  out_.push_back('"');
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::integer(int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::unsigned_integer(uint64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::number(double v) {
  before_value();
  out_ += format_double(v);
}

void Writer::value(const Value& v) {
  switch (v.type) {
    case Type::Null: null(); break;
    case Type::Bool: boolean(v.boolean); break;
    case Type::Integer:
      // Written by hand because neither integer() nor unsigned_integer() covers both -2^63 and
      // 2^64-1.
      before_value();
      if (v.negative) out_.push_back('-');
      out_ += std::to_string(v.magnitude);
      break;
    case Type::Float: number(v.number); break;
    case Type::String: string(v.string); break;
    case Type::Array:
      begin_array();
      for (const Value& item : v.items) value(item);
      end_array();
      break;
    case Type::Object:
      begin_object();
      // Members keep the order they were added in, duplicates included.
      for (const auto& [k, item] : v.members) {
        key(k);
        value(item);
      }
      end_object();
      break;
  }
}

void Writer::value(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::object:
      begin_object();
      // nlohmann::json keeps its objects sorted by key, so they come out in that order and not in
      // the order of insertion.
      for (auto it = v.begin(); it != v.end(); ++it) {
        key(it.key());
        value(it.value());
      }
      end_object();
      break;
    case T::array:
      begin_array();
      for (const auto& item : v) value(item);
      end_array();
      break;
    case T::string: string(v.get_ref<const std::string&>()); break;
    case T::boolean: boolean(v.get<bool>()); break;
    case T::number_integer: integer(v.get<int64_t>()); break;
    case T::number_unsigned: unsigned_integer(v.get<uint64_t>()); break;
    case T::number_float: number(v.get<double>()); break;
    // Null itself, and binary or discarded values, for which JSON has no form.
    default: null(); break;
  }
}

std::string write(const Value& v, Form form) {
  Writer w(form);
  w.value(v);
  return w.take();
}

std::string write(const nlohmann::json& v, Form form) {
  Writer w(form);
  w.value(v);
  return w.take();
}

}  // namespace kiv::core::json
