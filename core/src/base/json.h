// The engine's strict JSON reader and its writer.
//
// Reading follows RFC 8259 with no extensions: exactly one value with only
// space, tab, line feed and carriage return around it (a byte-order mark is
// not whitespace), no comments, no trailing commas, no NaN literals. Object
// members keep their order and repeated keys, so record readers can reject a
// key given twice. Each value remembers the line and column where the reader
// stopped after it, for error messages.
//
// Writing has a compact form (no whitespace between tokens) and a pretty form
// (two-space indent, no final newline). Floating-point numbers are written as
// the shortest text that reads back as the same double, plain for decimal
// exponents -5..15 ("18.0", "0.00001"), scientific outside ("1e+16",
// "1e-6"); non-finite values are written as null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/src/base/result.h"

namespace kiv::core::json {

struct Position {
  uint32_t line = 1;
  uint32_t column = 0;
};

enum class Type { Null, Bool, Integer, Float, String, Array, Object };

// One parsed JSON value. Integers that fit 64 bits (signed when negative,
// unsigned otherwise) are Integer; every other number is Float.
struct Value {
  Type type = Type::Null;
  bool boolean = false;
  bool negative = false;   // Integer: the sign
  uint64_t magnitude = 0;  // Integer: the absolute value
  double number = 0.0;     // Float (and Integer, as a double)
  std::string string;
  std::vector<Value> items;                            // Array
  std::vector<std::pair<std::string, Value>> members;  // Object, in order
  Position end;  // where the reader stopped after this value

  Value() = default;
  Value(const Value&) = default;
  Value(Value&&) noexcept = default;
  Value& operator=(const Value&) = default;
  Value& operator=(Value&&) noexcept = default;
  // Tears nested values down without recursion, however deep they are.
  ~Value();

  bool is_null() const { return type == Type::Null; }
  bool is_object() const { return type == Type::Object; }
  bool is_array() const { return type == Type::Array; }
  bool is_string() const { return type == Type::String; }
  bool is_number() const { return type == Type::Integer || type == Type::Float; }
  // The first member with this key, or nullptr.
  const Value* find(std::string_view key) const;
};

// A text nests at most this many levels of arrays and objects; the next
// level is an error. Every value counts, also one a record reader skips: a
// parsed value costs more than a hundred bytes, so a file of nothing but
// brackets must not become gigabytes. Records need a few levels; their
// reader allows one level less (kMaxDepth, json_fields.h).
inline constexpr int kMaxTextDepth = 128;
// A text holds at most this many values (containers and members included),
// some ten times more than the largest user file: past it a text of tiny
// values (a file of "0,0,0,...") would cost more memory than the host has.
inline constexpr size_t kMaxValues = size_t{1} << 20;

// Parses one whole JSON text (without recursion, however deep it goes).
Result<Value> parse(std::string_view text);

// "<message> at line L column C".
Error error_at(std::string_view message, Position pos);

// A short description of a value's type for "invalid type" messages:
// null, boolean `true`, integer `7`, floating point `7.0`, string "x", ...
std::string describe(const Value& v);

enum class Form { Compact, Pretty };

// Shortest round-trip text of a double in the engine's number form.
std::string format_double(double value);

// Escapes a text by the engine's rules (quotes, backslash, control
// characters; everything else, U+007F and non-ASCII included, as is).
void append_escaped(std::string& out, std::string_view text);

// Streaming writer. Keys and values are written in call order.
class Writer {
 public:
  explicit Writer(Form form = Form::Compact) : form_(form) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void string(std::string_view text);
  void boolean(bool b);
  void null();
  void integer(int64_t v);
  void unsigned_integer(uint64_t v);
  void number(double v);

  void value(const Value& v);
  // An assembled value; its objects come out in byte order of their keys.
  // For tests and values a host assembles on the fly: the engine writes its
  // records through field tables (json_fields.h).
  void value(const nlohmann::json& v);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void close(char bracket);
  void newline_indent(size_t depth);

  Form form_;
  std::string out_;
  std::vector<bool> has_members_;  // one per open container
  bool after_key_ = false;
};

std::string write(const Value& v, Form form = Form::Compact);
std::string write(const nlohmann::json& v, Form form = Form::Compact);

}  // namespace kiv::core::json
