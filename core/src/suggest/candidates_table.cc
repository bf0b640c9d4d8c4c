// The first-letter table: which dictionary tables a roman text scans, by its
// first letter.
#include <array>

#include "core/src/suggest/candidates.h"

namespace kiv::core {
namespace {

using Row = std::span<const std::string_view>;

// A row is read from left to right, so its order decides the order in which matches are found.
// Letters may share a table: "y" is scanned for a, e, i, o, u and y, and "h" for h, m, r and z.
constexpr std::string_view kA[] = {"a", "aa", "e", "oi", "o", "nya", "y"};
constexpr std::string_view kB[] = {"b", "bh"};
constexpr std::string_view kC[] = {"c", "ch", "k"};
constexpr std::string_view kD[] = {"d", "dh", "dd", "ddh"};
constexpr std::string_view kE[] = {"i", "ii", "e", "y"};
constexpr std::string_view kF[] = {"ph"};
constexpr std::string_view kG[] = {"g", "gh", "j"};
constexpr std::string_view kH[] = {"h"};
constexpr std::string_view kI[] = {"i", "ii", "y"};
constexpr std::string_view kJ[] = {"j", "jh", "z"};
constexpr std::string_view kK[] = {"k", "kh"};
constexpr std::string_view kL[] = {"l"};
constexpr std::string_view kM[] = {"h", "m"};
constexpr std::string_view kN[] = {"n", "nya", "nga", "nn"};
constexpr std::string_view kO[] = {"a", "u", "uu", "oi", "o", "ou", "y"};
constexpr std::string_view kP[] = {"p", "ph"};
constexpr std::string_view kQ[] = {"k"};
constexpr std::string_view kR[] = {"rri", "h", "r", "rr", "rrh"};
constexpr std::string_view kS[] = {"s", "sh", "ss"};
constexpr std::string_view kT[] = {"t", "th", "tt", "tth", "khandatta"};
constexpr std::string_view kU[] = {"u", "uu", "y"};
constexpr std::string_view kV[] = {"bh"};
constexpr std::string_view kW[] = {"o"};
constexpr std::string_view kX[] = {"e", "k"};
constexpr std::string_view kY[] = {"i", "y"};
constexpr std::string_view kZ[] = {"h", "j", "jh", "z"};

// Rows must stay in alphabetical order, one for each letter, because the lookup uses the letter's
// distance from 'a' as the index. The arrays are static, so a returned span stays valid while the
// program runs.
constexpr std::array<Row, 26> kRows = {Row(kA), Row(kB), Row(kC), Row(kD), Row(kE), Row(kF), Row(kG),
                                       Row(kH), Row(kI), Row(kJ), Row(kK), Row(kL), Row(kM), Row(kN),
                                       Row(kO), Row(kP), Row(kQ), Row(kR), Row(kS), Row(kT), Row(kU),
                                       Row(kV), Row(kW), Row(kX), Row(kY), Row(kZ)};

}  // namespace

std::span<const std::string_view> first_letter_tables(char32_t first) {
  // Capitals lie 32 below their small letters: 'M' is 77, becomes 109, and picks row 12, kM.
  if (first >= 'A' && first <= 'Z') first += 32;
  // After folding, anything outside a to z leaves here, which keeps the index below within 0 to
  // 25.
  if (first < 'a' || first > 'z') return {};
  return kRows[first - 'a'];
}

}  // namespace kiv::core
