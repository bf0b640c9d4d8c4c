/*
 * Tests the JSON parser, the writer and the table-driven record reader by their visible results.
 * Parser tests inspect the fields of the returned Value, writer tests compare exact text, and
 * record tests pass through read_text and write_text with the local types Probe and Nest. The
 * RecordTable and EnumNames specialisations for those types stand outside the unnamed namespace,
 * since a template can be specialised only in a scope that encloses it, and they must precede the
 * first test that uses them.
 */
#include "core/src/base/json.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/src/base/json_fields.h"

namespace kiv::core::json {
namespace {

TEST(JsonParse, RejectsWhatStrictJsonRejects) {
  // Some entries differ only in C++ escaping: "\"\\x\"" hands the parser a backslash and an x,
  // while "\"a\nb\"" hands it a real line break inside a string. The surrogate entries are halves
  // without their partner, and \xff can never occur in UTF-8.
  const char* bad[] = {
      "",           " \n\t ",    "\xEF\xBB\xBF{}",  "{} x",        "[1,]",      "{\"a\":1,}",
      "{a:1}",      "{'a':1}",   "// c\n{}",        "NaN",         "Infinity",  "[01]",
      "[1.]",       "[.5]",      "[1e]",            "[-]",         "[+1]",      "1e400",
      "\"\\x\"",    "\"a\nb\"",  "\"\\ud800\"",     "\"\\udc00\"", "[1 2]",     "{\"a\" 1}",
      "{1:2}",      "[\"\xff\"]", "tru",            "nul",         "[",         "\"abc",
  };
  for (const char* text : bad) EXPECT_FALSE(parse(text).ok()) << text;
}

TEST(JsonParse, ReadsValuesAndKeepsOrderAndDuplicates) {
  auto v = parse(" {\"b\":1,\"a\":[true,null,-2,3.5,\"x\"],\"b\":2} \r\n");
  ASSERT_TRUE(v.ok()) << v.error().detail;
  // The key "b" occurs twice and both entries stay, at 0 and 2, so the count is 3 and not 2.
  ASSERT_EQ(v->members.size(), 3u);
  EXPECT_EQ(v->members[0].first, "b");
  EXPECT_EQ(v->members[2].first, "b");
  const Value& a = v->members[1].second;
  ASSERT_EQ(a.items.size(), 5u);
  EXPECT_EQ(a.items[0].type, Type::Bool);
  EXPECT_TRUE(a.items[1].is_null());
  EXPECT_EQ(a.items[2].type, Type::Integer);
  // Integers are held as a sign and a magnitude, so -2 is negative with magnitude 2.
  EXPECT_TRUE(a.items[2].negative);
  EXPECT_EQ(a.items[2].magnitude, 2u);
  EXPECT_EQ(a.items[3].type, Type::Float);
  EXPECT_EQ(a.items[4].string, "x");
}

// A fraction or an exponent makes a Float even of a whole number, as in 7.0 and 7e0. Plain digits
// stay Integer from -2^63 to 2^64-1; one step past either end, -9223372036854775809 or
// 18446744073709551616, turns them into a Float.
TEST(JsonParse, NumberKinds) {
  struct Case {
    const char* text;
    Type type;
  } cases[] = {
      {"7", Type::Integer},           {"7.0", Type::Float},
      {"7e0", Type::Float},           {"-9223372036854775808", Type::Integer},
      {"-9223372036854775809", Type::Float}, {"18446744073709551615", Type::Integer},
      {"18446744073709551616", Type::Float}, {"-0", Type::Integer},
      {"1e-400", Type::Float},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(v->type, c.type) << c.text;
  }
}

// The borders follow rounding to the nearest double. -2e-324 is less than half the smallest
// subnormal (about 4.94e-324) and becomes -0.0, while 1.7976931348623159e308 lies too far above
// the largest double to round down to it. In two rows the digits and the exponent are harmless
// alone and leave the range only together. A zero stays zero under a huge exponent.
TEST(JsonParse, NumbersBeyondADouble) {
  // Too small rounds to zero (keeping the sign); too large is an error.
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1e-400", true, 0.0},
      {"-2e-324", true, -0.0},
      {"0.000000000000000000000000000000000000001e-300", true, 0.0},
      {"1e-99999999999999999999999", true, 0.0},
      {"0e99999999999", true, 0.0},
      {"4.9e-324", true, 4.9e-324},
      {"1.7976931348623157e308", true, 1.7976931348623157e308},
      {"1.7976931348623159e308", false, 0},
      {"-1e400", false, 0},
      {"100000000000000000000000e300", false, 0},
      {"1e99999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_EQ(v.ok(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(v->number, c.value) << c.text;
    // -0.0 == 0.0 holds, so the comparison above cannot notice a lost sign.
    EXPECT_EQ(std::signbit(v->number), std::signbit(c.value)) << c.text;
  }
}

TEST(JsonParse, EscapesAndSurrogates) {
  auto v = parse(R"("\"\\\/\b\f\n\r\t\u0041\u09be\ud83d\ude00\u0000")");
  ASSERT_TRUE(v.ok());
  // The NUL is added by count because a std::string built from a plain literal ends at the first
  // NUL.
  EXPECT_EQ(v->string, std::string("\"\\/\b\f\n\r\tA\xE0\xA6\xBE\xF0\x9F\x98\x80") + std::string(1, '\0'));
}

TEST(JsonParse, NestingStopsAt128Levels) {
  const auto nest = [](size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_TRUE(parse(nest(128)).ok());
  // The object takes one level itself, so 127 arrays inside it reach exactly 128.
  EXPECT_TRUE(parse("{\"a\":" + nest(127) + "}").ok());
  // The last text is about 21 million opening brackets with none closed. The depth error must come
  // before the parser runs out of stack or notices the missing ends.
  for (const std::string& text : {nest(129), "{\"a\":" + nest(128) + "}", std::string(20 << 20, '[')}) {
    auto v = parse(text);
    ASSERT_FALSE(v.ok()) << text.size();
    EXPECT_TRUE(v.error().detail.starts_with("recursion limit exceeded at line 1")) << v.error().detail;
  }
}

TEST(JsonParse, ATextHoldsAtMostAMillionValues) {
  // list(3) gives "[0,0]": two zeros and the list around them.
  const auto list = [](size_t values) {  // the list itself is one value
    std::string text = "[";
    for (size_t i = 1; i < values; ++i) text += i == 1 ? "0" : ",0";
    return text + "]";
  };
  EXPECT_TRUE(parse(list(kMaxValues)).ok());
  auto v = parse(list(kMaxValues + 1));
  ASSERT_FALSE(v.ok());
  EXPECT_TRUE(v.error().detail.starts_with("too many values")) << v.error().detail;
}

TEST(JsonParse, ErrorsGiveLineAndColumn) {
  auto v = parse("{\n  \"a\": tru\n}");
  ASSERT_FALSE(v.ok());
  EXPECT_NE(v.error().detail.find("line 2"), std::string::npos) << v.error().detail;
}

// Plain notation covers 0.00001 up to just below 1e16, with ".0" added to whole numbers so that
// they read back as Float. Outside that range an exponent is used, with a "+" when it is positive.
// JSON has no NaN or infinity, so both become null.
TEST(JsonWrite, FloatForms) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {18.0, "18.0"},
      {0.5, "0.5"},
      {1700000000.0, "1700000000.0"},
      {0.00001, "0.00001"},
      {0.00001234, "0.00001234"},
      {1e16, "1e+16"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double(c.value), c.text);
}

TEST(JsonWrite, FloatsReadBackExactly) {
  // Includes the smallest subnormal (4.9e-324) and the smallest normal double
  // (2.2250738585072014e-308), where a digit too few would read back as another value.
  const double values[] = {0.1, 1.0 / 3, 123456.789e-300, 4.9e-324, 2.2250738585072014e-308, 1e300};
  for (double d : values) {
    auto v = parse(format_double(d));
    ASSERT_TRUE(v.ok()) << format_double(d);
    EXPECT_EQ(v->number, d);
  }
}

TEST(JsonWrite, Escaping) {
  std::string out;
  append_escaped(out, std::string("a\"b\\c/\x01\x1f\x7f\t\n\r\b\f") + "\xE0\xA6\x95");
  EXPECT_EQ(out, "a\\\"b\\\\c/\\u0001\\u001f\x7f\\t\\n\\r\\b\\f\xE0\xA6\x95");
}

TEST(JsonWrite, PrettyLayout) {
  auto v = parse(R"({"a":1,"b":[],"c":{},"d":[1,{"e":"x"}]})");
  ASSERT_TRUE(v.ok());
  // Empty lists and objects stay closed on one line even in the pretty form; the others put each
  // entry on its own line, two spaces deeper.
  EXPECT_EQ(write(*v, Form::Pretty),
            "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {},\n  \"d\": [\n    1,\n    {\n      \"e\": \"x\"\n    }\n  ]\n}");
  EXPECT_EQ(write(*v, Form::Compact), R"({"a":1,"b":[],"c":{},"d":[1,{"e":"x"}]})");
}

TEST(JsonWrite, AssembledValuesInKeyByteOrder) {
  nlohmann::json j;
  j["b"] = 1.0;
  j["a"] = {{"\xE0\xA6\x95", 2}, {"Z", true}};
  // "Z" is byte 0x5A and the Bengali letter starts with 0xE0, so "Z" comes first although it was
  // added second. The double 1.0 keeps its ".0" and the integer 2 gets none.
  EXPECT_EQ(write(j), "{\"a\":{\"Z\":true,\"\xE0\xA6\x95\":2},\"b\":1.0}");
}

// A small record exercising the field-table reader.
struct Probe {
  std::string name;
  // The nonzero default lets a test tell a field that was left out from one that was read as 0.
  uint32_t count = 9;
  std::vector<std::string> tags;
  std::optional<std::string> note;
};

}  // namespace

template <>
struct RecordTable<Probe> {
  static constexpr std::string_view kName = "Probe";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Probe>> fields() {
    // The order counts: the array form fills fields by position, and writing follows it too. The
    // lambda on tags makes the writer leave the field out when the list is empty. The array is
    // static because the returned span only points at it.
    static const FieldDef<Probe> k[] = {
        field<&Probe::name>("name", kRequired),
        field<&Probe::count>("count"),
        field<&Probe::tags>("tags", kOptional, [](const Probe& p) { return p.tags.empty(); }),
        field<&Probe::note>("note"),
    };
    return k;
  }
};

namespace {

TEST(JsonRecord, ObjectAndArrayForms) {
  auto p = read_text<Probe>(R"({"x":{"deep":[[{}]]},"na\u006de":"n","count":3})");
  ASSERT_TRUE(p.ok()) << p.error().detail;
  EXPECT_EQ(p->name, "n");
  EXPECT_EQ(p->count, 3u);
  EXPECT_FALSE(p->note.has_value());

  auto a = read_text<Probe>(R"(["n"])");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->count, 9u);
  // The empty tags are left out, whereas the unset note is written as null.
  EXPECT_EQ(write_text(*a), R"({"name":"n","count":9,"note":null})");
}

// 4294967296 is 2^32, one more than a uint32_t holds, so its value is wrong. 18446744073709551616
// no longer fits an Integer, so its type is wrong, just like 7.0. The five-item array has one item
// more than Probe has fields.
TEST(JsonRecord, Errors) {
  struct Case {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"count":1})", "missing field `name`"},
      {R"({"name":"a","name":"b"})", "duplicate field `name`"},
      {R"({"name":"a","count":7.0})", "invalid type"},
      {R"({"name":"a","count":-1})", "invalid value"},
      {R"({"name":"a","count":4294967296})", "invalid value"},
      {R"({"name":"a","count":18446744073709551616})", "invalid type"},
      {R"({"name":null})", "invalid type: null"},
      {R"({"name":"a","tags":["x",null]})", "invalid type: null"},
      {R"([])", "invalid length 0"},
      {R"(["a",1,[],null,5])", "trailing characters"},
      {R"("a")", "expected struct Probe"},
      {R"({"name":"a"} x)", "trailing characters"},
  };
  for (const auto& c : cases) {
    auto p = read_text<Probe>(c.text);
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_NE(p.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << p.error().detail;
  }
}

enum class Shade { Light, Dark };

struct Nest {
  Shade shade = Shade::Light;
  Value any;
  std::vector<std::vector<std::string>> lists;
};

// nested(2, "1") gives "[[1]]".
std::string nested(int levels, std::string_view inner = "") {
  return std::string(static_cast<size_t>(levels), '[') + std::string(inner) +
         std::string(static_cast<size_t>(levels), ']');
}

}  // namespace

template <>
struct EnumNames<Shade> {
  // Names are listed in the order of the enumerators, so "dark" at index 1 reads as Shade::Dark.
  static constexpr std::array<std::string_view, 2> kNames = {"light", "dark"};
};

template <>
struct RecordTable<Nest> {
  static constexpr std::string_view kName = "Nest";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Nest>> fields() {
    static const FieldDef<Nest> k[] = {
        field<&Nest::shade>("shade"),
        field<&Nest::any>("any"),
        field<&Nest::lists>("lists"),
    };
    return k;
  }
};

namespace {

TEST(JsonRecord, DepthLimitIs127LevelsCountingTheRecord) {
  // The record's own object is level 1.
  EXPECT_TRUE(read_text<Nest>("{\"any\":" + nested(126) + "}").ok());
  // A number inside adds no level: the record and 126 arrays make 127.
  EXPECT_TRUE(read_text<Nest>("{\"any\":" + nested(126, "1") + "}").ok());
  auto too_deep = read_text<Nest>("{\"any\":" + nested(127) + "}");
  ASSERT_FALSE(too_deep.ok());
  EXPECT_NE(too_deep.error().detail.find("recursion limit"), std::string::npos);
  // Objects count like arrays, in the array form as well.
  std::string objects = "1";
  // With the record's array as level 1, one more array and these 125 objects reach 127; the second
  // array on the next check makes 128 and fails.
  for (int i = 0; i < 125; ++i) objects = "{\"k\":" + objects + "}";
  EXPECT_TRUE(read_text<Nest>("[\"dark\"," + nested(1, objects) + "]").ok());
  EXPECT_FALSE(read_text<Nest>("[\"dark\"," + nested(2, objects) + "]").ok());
  // A top-level list is level 1 too.
  EXPECT_TRUE(read_text<std::vector<Value>>(nested(127)).ok());
  EXPECT_FALSE(read_text<std::vector<Value>>(nested(128)).ok());
  // Values of unknown keys are skipped up to the reader's own limit.
  EXPECT_TRUE(read_text<Nest>("{\"junk\":" + nested(127) + ",\"lists\":[[\"a\"]]}").ok());
  // A skipped value may reach 128 levels in all, one more than a stored one. Here the record and
  // 128 arrays make 129.
  EXPECT_FALSE(read_text<Nest>("{\"junk\":" + nested(128) + ",\"lists\":[[\"a\"]]}").ok());
}

TEST(JsonRecord, GenericValuesAreMapsInKeyByteOrder) {
  // Unlike parse(), which keeps duplicates and order, a Value field read through a record keeps
  // the last "b" (3) and sorts its keys, in nested objects too.
  auto n = read_text<Nest>(R"({"any":{"b":1,"\u09be":[{"z":0,"a":1}],"a":2,"b":3}})");
  ASSERT_TRUE(n.ok()) << n.error().detail;
  EXPECT_EQ(write_text(*n), "{\"shade\":\"light\",\"any\":{\"a\":2,\"b\":3,\"\xE0\xA6\xBE\":[{\"a\":1,\"z\":0}]},"
                            "\"lists\":[]}");
}

// A name may be a string or an object with that single key and null. The key is checked before its
// value, so {"Dark":1} reports the unknown variant and not the integer.
TEST(JsonRecord, NamedValueForms) {
  struct Case {
    const char* text;
    const char* fragment;  // nullptr: reads as dark
  } cases[] = {
      {R"({"shade":"dark"})", nullptr},
      {R"({"shade":{"dark":null}})", nullptr},
      {R"({"shade":"Dark"})", "unknown variant `Dark`, expected `light` or `dark`"},
      {R"({"shade":{"Dark":null}})", "unknown variant `Dark`"},
      {R"({"shade":{"Dark":1}})", "unknown variant `Dark`"},
      {R"({"shade":{"dark":1}})", "invalid type: integer `1`, expected null"},
      {R"({"shade":{"dark":null,"light":null}})", "invalid type: map"},
      {R"({"shade":{}})", "invalid type: map"},
      {R"({"shade":["dark"]})", "invalid type: sequence"},
      {R"({"shade":null})", "invalid type: null"},
  };
  for (const auto& c : cases) {
    auto n = read_text<Nest>(c.text);
    if (!c.fragment) {
      ASSERT_TRUE(n.ok()) << c.text << ": " << n.error().detail;
      EXPECT_EQ(n->shade, Shade::Dark);
      continue;
    }
    ASSERT_FALSE(n.ok()) << c.text;
    EXPECT_NE(n.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << n.error().detail;
  }
}

}  // namespace
}  // namespace kiv::core::json
