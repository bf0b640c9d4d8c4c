// The calls that belong to no family: layouts, the on-screen board, the
// phonetic conversions, Bijoy, the candidate clearance and the release of
// returned strings.
#include <algorithm>
#include <cmath>

#include "core/src/base/utf.h"
#include "core/src/bijoy/bijoy.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/kiv.h"
#include "core/src/layouts/layout_table.h"
#include "core/src/onscreen/onscreen.h"
#include "core/src/phonetic/phonetic_parser.h"

using kiv::core::capi::guarded;
using kiv::core::capi::text_arg;

extern "C" {

char* kiv_layouts_json(void) noexcept {
  return guarded("kiv_layouts_json",
                 [] { return kiv::core::into_c_string(kiv::core::layout_table().json()); });
}

char* kiv_onscreen_json(void) noexcept {
  return guarded("kiv_onscreen_json", [] {
    return kiv::core::into_c_string(kiv::core::onscreen_pages_json(kiv::core::onscreen_pages()));
  });
}

// Null and text that is not valid UTF-8 both count as empty, so the answer is then an empty string
// and not null.
char* kiv_parse_phonetic(const char* roman) noexcept {
  return guarded("kiv_parse_phonetic", [&] {
    return kiv::core::into_c_string(
        kiv::core::parse_phonetic(kiv::core::builtin_phonetic_parser(), text_arg(roman)));
  });
}

// The parser prepares the text as UTF-16, so it is turned back into UTF-8 before it is handed out.
char* kiv_prepare_phonetic(const char* roman) noexcept {
  return guarded("kiv_prepare_phonetic", [&] {
    return kiv::core::into_c_string(kiv::core::utf16_to_utf8(
        kiv::core::prepare_phonetic(kiv::core::builtin_phonetic_parser(), text_arg(roman))));
  });
}

char* kiv_unicode_to_bijoy(const char* text) noexcept {
  return guarded("kiv_unicode_to_bijoy", [&] {
    return kiv::core::into_c_string(kiv::core::unicode_to_bijoy(text_arg(text)));
  });
}

// A fifth of the size, but at least 6: 30 gives 6 and 40 gives 8. Negative sizes count as 0 and so
// give 6.
double kiv_candidate_clearance(double size) noexcept {
  constexpr double kLeast = 6.0;
  // Without this line positive infinity would pass both maxima and come back as the clearance.
  if (!std::isfinite(size)) return kLeast;
  return std::max(kLeast, 0.2 * std::max(size, 0.0));
}

// Strings returned by the calls above belong to the caller and come back here for release. Null is
// accepted.
void kiv_string_free(char* text) noexcept { kiv::core::free_c_string(text); }

}  // extern "C"
