// What the spell checker reads of a suggestion engine: its dictionary, its
// suffix map and its standard spellings, all fixed once the engine is built
// and so safe to read from any thread. Holds the engine for as long as the
// checker lives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/spell/spell_engine.h"
#include "core/src/suggest/engine.h"

namespace kiv::core {

class EngineSpellServices final : public SpellEngine {
 public:
  explicit EngineSpellServices(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}

  const Dictionary& dictionary() const override { return engine_->dictionary(); }
  const SuffixMap& suffix_map() const override { return engine_->suffix_map(); }
  std::optional<std::string> fix_spelling(std::string_view word) const override {
    return engine_->fix_spelling(word);
  }

 private:
  std::shared_ptr<Engine> engine_;
};

}  // namespace kiv::core
