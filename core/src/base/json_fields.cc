/*
 * Turns failed reads into errors carrying the position where the value ended, and copies generic
 * values into the form records keep. The codecs call the error builders and pass their results up
 * as a Status. The copy recurses through arrays and objects, and the first failure ends it.
 */
#include "core/src/base/json_fields.h"

#include <algorithm>

namespace kiv::core::json {

Error type_error(const Value& v, std::string_view expected) {
  return error_at("invalid type: " + describe(v) + ", expected " + std::string(expected), v.end);
}

Error depth_error(const Value& v) { return error_at("recursion limit exceeded", v.end); }

Error integer_range_error(const Value& v, std::string_view expected) {
  return error_at("invalid value: " + describe(v) + ", expected " + std::string(expected), v.end);
}

Error unknown_variant(const Value& v, std::string_view name, std::span<const std::string_view> names) {
  std::string message = "unknown variant `" + std::string(name) + "`, expected ";
  for (size_t i = 0; i < names.size(); ++i) {
    // Two names read "`a` or `b`", three read "`a`, `b` or `c`".
    if (i > 0) message += i + 1 == names.size() ? " or " : ", ";
    message += "`" + std::string(names[i]) + "`";
  }
  return error_at(message, v.end);
}

Status read_generic(const Value& v, Value& out, int depth) {
  if (!v.is_array() && !v.is_object()) {
    // Scalars skip the depth check: at depth 127 a number is still copied, while an empty array is
    // refused.
    out = v;
    return {};
  }
  // Recursion is bounded by the nesting limit checked first.
  if (Status st = enter(v, depth); !st) return st;
  Value copy;
  copy.type = v.type;
  // Keeps later errors about the copy pointing into the source text.
  copy.end = v.end;
  if (v.is_array()) {
    copy.items.resize(v.items.size());
    for (size_t i = 0; i < v.items.size(); ++i) {
      if (Status st = read_generic(v.items[i], copy.items[i], depth + 1); !st) return st;
    }
  } else {
    // Sorted by key bytes, keeping the member order within one key; then the
    // last member of each key.
    std::vector<size_t> sorted(v.members.size());
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&v](size_t a, size_t b) {
      return v.members[a].first < v.members[b].first;
    });
    std::vector<size_t> order;
    for (size_t k = 0; k < sorted.size(); ++k) {
      // Keys b, a, b sort to indices 1, 0, 2; index 0 is dropped, leaving 1, 2.
      const bool repeated =
          k + 1 < sorted.size() && v.members[sorted[k + 1]].first == v.members[sorted[k]].first;
      if (!repeated) order.push_back(sorted[k]);
    }
    copy.members.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      copy.members[k].first = v.members[order[k]].first;
      // Dropped duplicates are never read, so excess nesting inside one raises no error here.
      if (Status st = read_generic(v.members[order[k]].second, copy.members[k].second, depth + 1);
          !st) {
        return st;
      }
    }
  }
  // Assigned only after every child succeeded, so a failure leaves the caller's value untouched.
  out = std::move(copy);
  return {};
}

}  // namespace kiv::core::json
