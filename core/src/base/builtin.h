// The one way a document or blob built into the program that does not read
// is handled. It cannot be the user's doing and no user action mends it: it
// is a fault of the build (the documents' own tests catch it before a
// release), so the process writes one line naming it and what broke to
// stderr and ends. Every host and every built-in table goes through here.
#pragma once

#include <string_view>
#include <utility>

#include "core/src/base/result.h"

namespace kiv::core {

// "kiv: the built-in <what> does not read: <detail>", then abort.
[[noreturn]] void builtin_fault(std::string_view what, const Error& error) noexcept;

template <class T>
T builtin_or_fault(std::string_view what, Result<T> result) {
  if (!result.ok()) builtin_fault(what, result.error());
  return std::move(result).value();
}

}  // namespace kiv::core
