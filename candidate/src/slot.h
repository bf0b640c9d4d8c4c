// A single-owner borrow guard around an optional record: a second borrow
// while the first is out is refused, not waited for. The pop-up windows use
// it so that a message arriving while a window's state is in use (during a
// paint or a click callback that shows or hides the windows) is dropped
// rather than re-entering the state. One thread only.
#pragma once

#include <optional>
#include <utility>

namespace kiv::candidate {

template <class T>
class Slot {
 public:
  class Borrow {
   public:
    explicit Borrow(Slot& slot) : slot_(&slot) { slot.in_use_ = true; }
    Borrow(Borrow&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
    Borrow& operator=(Borrow&&) = delete;
    Borrow(const Borrow&) = delete;
    ~Borrow() { release(); }

    T& operator*() const { return *slot_->value_; }
    T* operator->() const { return &*slot_->value_; }
    // Gives the record back before the guard ends.
    void release() {
      if (slot_) slot_->in_use_ = false;
      slot_ = nullptr;
    }

   private:
    Slot* slot_;
  };

  // None when the slot is empty or the record is already borrowed.
  std::optional<Borrow> borrow() {
    if (!value_ || in_use_) return std::nullopt;
    return std::optional<Borrow>(std::in_place, *this);
  }
  bool empty() const { return !value_; }
  bool in_use() const { return in_use_; }
  // Fills an empty slot; a filled slot is never emptied.
  void fill(T value) {
    if (!value_) value_.emplace(std::move(value));
  }

 private:
  std::optional<T> value_;
  bool in_use_ = false;
};

}  // namespace kiv::candidate
