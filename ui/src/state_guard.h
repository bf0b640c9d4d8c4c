// The one re-entrancy guard for UI state: a record that a window procedure,
// a click callback or a method of the text service borrows for reading
// (any number at a time) or for writing (alone), and gives back when the
// borrow goes out of scope.
//
// Policy: a borrow that would overlap one already out is refused. The
// asker gets nothing and leaves the state alone: a window procedure drops
// the message, a method of the text service answers E_FAIL. Nothing waits,
// throws or ends the process here. The one way to meet a borrowed state on
// its single UI thread is re-entry, a message or callback that the system
// delivers while an outer handler holds the state: waiting would never
// end; an exception cannot cross the system's frames between the two
// handlers; ending the process would take the user's keyboard away over a
// message whose work the outer handler finishes (its repaint follows). A
// dropped inner call leaves the outer one to finish on a whole state.
//
// A guard may also be empty (a pop-up window not made yet, a window state
// already released): every borrow of it is refused the same way.
//
// Owned by what owns the state; used on one thread only, so the counts are
// plain integers.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace kiv::ui {

template <class T>
class StateGuard {
 public:
  // A borrow: of `const T` for reading, of `T` for writing.
  template <class U>
  class Borrow {
   public:
    Borrow(Borrow&& other) noexcept : guard_(std::exchange(other.guard_, nullptr)) {}
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
      if (guard_ == nullptr) return;
      if constexpr (std::is_const_v<U>) --guard_->readers_;
      else guard_->writing_ = false;
    }

    U& operator*() const { return *guard_->value_; }
    U* operator->() const { return &*guard_->value_; }

   private:
    friend class StateGuard;
    explicit Borrow(StateGuard& guard) : guard_(&guard) {
      if constexpr (std::is_const_v<U>) ++guard_->readers_;
      else guard_->writing_ = true;
    }

    StateGuard* guard_;
  };
  using Reading = Borrow<const T>;
  using Writing = Borrow<T>;

  // Empty: every borrow is refused until fill.
  StateGuard() = default;
  explicit StateGuard(T value) : value_(std::move(value)) {}
  template <class... Args>
  explicit StateGuard(std::in_place_t, Args&&... args) : value_(std::in_place, std::forward<Args>(args)...) {}
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

  // Refused while empty or borrowed for writing.
  std::optional<Reading> read() {
    if (!value_ || writing_) return std::nullopt;
    return Reading(*this);
  }
  // Refused while empty or borrowed at all.
  std::optional<Writing> write() {
    if (!value_ || borrowed()) return std::nullopt;
    return Writing(*this);
  }

  // An empty guard that nobody borrows takes the value; false otherwise.
  bool fill(T value) {
    if (value_ || borrowed()) return false;
    value_.emplace(std::move(value));
    return true;
  }
  // Releases the value of a guard that nobody borrows, after which every
  // borrow is refused; false while it is borrowed.
  bool clear() {
    if (borrowed()) return false;
    value_.reset();
    return true;
  }

  bool empty() const { return !value_; }
  bool borrowed() const { return readers_ != 0 || writing_; }

 private:
  std::optional<T> value_;
  int readers_ = 0;
  bool writing_ = false;
};

}  // namespace kiv::ui
