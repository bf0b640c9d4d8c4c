// Result values for expected failures: a value or an Error that says what
// kind of failure it is (its code, for the caller to decide by) and what
// broke (its detail, a fragment such as a path, a key or a line and column).
// Sentences for a person are written where they reach the person, from the
// code and the detail. Exceptions are caught only at the outer boundaries.
#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kiv::core {

enum class ErrorCode {
  Missing,       // the file, key or entry does not exist
  AccessDenied,  // the system refused access (a sandbox, a sharing violation)
  NotUtf8,       // a text that is not UTF-8
  Io,            // any other failure to read, write, rename or open
  Invalid,       // a text or blob that breaks its format, or a value that does not fit it
};

// "missing", "access denied", "not UTF-8", "input/output", "invalid".
std::string_view error_code_name(ErrorCode code);

struct Error {
  ErrorCode code = ErrorCode::Invalid;
  std::string detail;

  static Error missing(std::string detail) { return {ErrorCode::Missing, std::move(detail)}; }
  static Error access_denied(std::string detail) {
    return {ErrorCode::AccessDenied, std::move(detail)};
  }
  static Error not_utf8(std::string detail) { return {ErrorCode::NotUtf8, std::move(detail)}; }
  static Error io(std::string detail) { return {ErrorCode::Io, std::move(detail)}; }
  static Error invalid(std::string detail) { return {ErrorCode::Invalid, std::move(detail)}; }

  // The same failure with `context` before its detail ("suffix.json: ...").
  Error within(std::string_view context) const& {
    return {code, std::string(context) + ": " + detail};
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { assert(!ok()); return std::get<1>(v_); }
  Error&& take_error() { assert(!ok()); return std::get<1>(std::move(v_)); }
  // Whether this failed with `code`.
  bool failed_with(ErrorCode code) const { return !ok() && error().code == code; }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

// Success or an Error, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT
  static Status Ok() { return Status(); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }
  bool failed_with(ErrorCode code) const { return failed_ && error_.code == code; }

 private:
  Error error_;
  bool failed_ = false;
};

}  // namespace kiv::core
