/*
 * Copies five settings into a request by position, so their order must follow SuggestOptions'
 * member declarations.
 */
#include "core/src/suggest/suggest_options.h"

namespace kiv::core {

SuggestOptions suggest_options(const Settings& settings) {
  return SuggestOptions{settings.max_suggestions, settings.typing_mode, settings.remember_picks,
                        settings.english_words, settings.smart_suggestions};
}

}  // namespace kiv::core
