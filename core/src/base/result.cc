/*
 * Gives each error code its fixed short name; a value outside the enumerators falls past the
 * switch to "invalid".
 */
#include "core/src/base/result.h"

namespace kiv::core {

std::string_view error_code_name(ErrorCode code) {
  switch (code) {
    case ErrorCode::Missing: return "missing";
    case ErrorCode::AccessDenied: return "access denied";
    case ErrorCode::NotUtf8: return "not UTF-8";
    case ErrorCode::Io: return "input/output";
    case ErrorCode::Invalid: return "invalid";
  }
  return "invalid";
}

}  // namespace kiv::core
