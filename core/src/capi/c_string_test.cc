/*
 * Checks JSON and plain text after they become C strings, above all what happens to NUL characters
 * on the way. Results pass through a local take, which copies the text and then frees the buffer.
 */
#include "core/src/capi/c_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/src/base/json.h"

namespace kiv::core {
namespace {

std::string take(char* c) {
  EXPECT_NE(c, nullptr);
  std::unique_ptr<char, void (*)(char*)> owned(c, free_c_string);
  return owned.get();
}

TEST(CStringJson, StringsAndValues) {
  EXPECT_EQ(take(strings_json({})), "[]");
  const std::vector<std::string> texts = {"আমি", "a\"b", std::string("nul\0in", 6), "/"};
  EXPECT_EQ(take(strings_json(texts)), R"(["আমি","a\"b","nul\u0000in","/"])");

  nlohmann::json v = {{"z", {1, 2.5, nullptr}}, {"a", {{"y", true}, {"b", "x"}}}};
  EXPECT_EQ(take(into_c_string(json::write(v))), R"({"a":{"b":"x","y":true},"z":[1,2.5,null]})");
  EXPECT_EQ(take(into_c_string(json::write(nlohmann::json::object()))), "{}");
}

TEST(CStringJson, NulReadFromJsonIsGoneFromTheCString) {
  auto v = json::parse(R"("a\u0000b")");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->string.size(), 3u);
  char* c = into_c_string(v->string);
  EXPECT_EQ(std::string(c), "ab");
  EXPECT_EQ(c[2], '\0');
  free_c_string(c);
}

}  // namespace
}  // namespace kiv::core
