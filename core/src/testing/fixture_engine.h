// Suggestion engines for tests: the built-in phonetic rules and the small
// documents of core/src/testing/testdata over the fixture language data
// set. Every host's tests (suggestions, sessions, the C interface, the text
// service) build their engines here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"

namespace kiv::core::testing {

// The fixture documents, without language data. Each is read once.
EngineData fixture_documents();
// The fixture documents over the fixture language data set.
EngineData fixture_engine_data();

// An engine over `data` with its picks file at `picks` (and learned.json
// beside it); a failure is a test failure and gives null.
std::shared_ptr<Engine> make_engine(const EngineData& data,
                                    std::optional<std::filesystem::path> picks = {});
// An engine over the fixture data without files of its own.
std::shared_ptr<Engine> fixture_engine();

}  // namespace kiv::core::testing
