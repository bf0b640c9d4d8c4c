/*
 * Checks that the embedded sample is reachable as a span and holds its exact text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::core::embedded {
// Declared here rather than through a header, so the signature must match the definition.
std::span<const std::uint8_t> embed_sample();
}

namespace kiv::core {
namespace {

TEST(Embed, BytesAreBuiltIn) {
  const auto bytes = embedded::embed_sample();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(text, "embedded sample\n");
  EXPECT_EQ(bytes.data()[bytes.size()], 0);  // NUL after the span
}

}  // namespace
}  // namespace kiv::core
