/*
 * Turns successive states of the simulated application into printed lines. The first call to
 * lines() prints the state in full and keeps a copy; later calls compare against that copy, print
 * the differences and replace it. Edited text within one document is shortened by changed_text,
 * while the lists of started programs and log notes are printed from their previous length on.
 */
#include "tools/kiv-sim/step_report.h"

#include <algorithm>
#include <string_view>

#include "core/src/base/utf.h"

namespace kiv::sim {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

std::string document_line(const tsf::sim::SimApp::State& state, const std::string& text) {
  return "document " + std::to_string(state.document) + ": " + text;
}

// The entries of `now` past the first `seen`, each behind `prefix`.
void append_new(std::vector<std::string>& out, const std::vector<std::string>& now, size_t seen,
                std::string_view prefix = {}) {
  for (size_t i = std::min(seen, now.size()); i < now.size(); ++i) out.push_back(std::string(prefix) + now[i]);
}

}  // namespace

std::string changed_text(const std::string& before, const std::string& now, size_t context) {
  // Compared as code points, so that a cut never falls inside a multi-byte UTF-8 character.
  const std::u32string a = core::utf8_to_utf32(before), b = core::utf8_to_utf32(now);
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  // The suffix may not overlap the prefix. From "aa" to "aaa" the prefix is 2, which leaves
  // nothing of `a`, so the suffix stays 0 and the third letter counts as the change.
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  // The test keeps the unsigned subtraction from wrapping. With context 4, "0123456789 x
  // 0123456789" turned to "y" has prefix and suffix 11, so code points 7 to 15 are shown: "…789 y
  // 012…".
  const size_t first = prefix > context ? prefix - context : 0;
  const size_t changed_end = b.size() - suffix;
  const size_t last = std::min(b.size(), changed_end + context);
  std::string out = first > 0 ? std::string(kEllipsis) : "";
  out += core::utf32_to_utf8(b.substr(first, last - first));
  if (last < b.size()) out += kEllipsis;
  return out;
}

std::vector<std::string> StepReport::lines(const tsf::sim::SimApp::State& state) {
  std::vector<std::string> out;
  if (!last_) {
    out.push_back(document_line(state, state.text));
    if (state.other_in_front) out.push_back("(another window is in front)");
    out.insert(out.end(), state.popups.begin(), state.popups.end());
    if (!state.resent.empty()) out.push_back("re-sent: " + state.resent);
    append_new(out, state.started, 0, "started: ");
    append_new(out, state.log, 0);
    last_ = state;
    return out;
  }
  const tsf::sim::SimApp::State& before = *last_;
  // Texts of two documents are not compared with each other; the newly focused one is printed
  // whole.
  if (state.document != before.document) {
    out.push_back(document_line(state, state.text));
  } else if (state.text != before.text) {
    out.push_back(document_line(state, changed_text(before.text, state.text)));
  }
  if (state.other_in_front != before.other_in_front) {
    out.push_back(state.other_in_front ? "(another window is in front)" : "(this window is in front again)");
  }
  if (state.popups != before.popups) {
    if (state.popups.empty()) out.push_back("(no pop-up)");
    out.insert(out.end(), state.popups.begin(), state.popups.end());
  }
  // Not compared with the previous state: the same keys re-sent in two steps are printed twice.
  if (!state.resent.empty()) out.push_back("re-sent: " + state.resent);
  // Only the lengths are compared, which relies on both lists growing at the end.
  append_new(out, state.started, before.started.size(), "started: ");
  append_new(out, state.log, before.log.size());
  // `before` refers into last_, so this assignment has to come after its last use.
  last_ = state;
  return out;
}

}  // namespace kiv::sim
