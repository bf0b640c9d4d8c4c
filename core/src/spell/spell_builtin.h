// The spell checker's engine services made from the built-in data alone:
// the built-in dictionary, the suffix document and the spelling fixes. For
// hosts that check spelling without a suggestion engine (kivtool, the
// benchmark). Built once per process.
#pragma once

#include <memory>

#include "core/src/base/result.h"
#include "core/src/spell/spell_engine.h"

namespace kiv::core {

// Built data that does not read ends the process (builtin_fault).
std::shared_ptr<const SpellEngine> builtin_spell_engine();
// The built-in suffixes and spelling fixes over another dictionary.
std::shared_ptr<const SpellEngine> builtin_spell_engine_with(Dictionary dictionary);

}  // namespace kiv::core
