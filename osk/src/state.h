// The window state of the on-screen keyboard and the cell that guards it.
//
// Used on the UI thread only. The composition root (osk_main) owns the cell;
// the adapter's window procedure reaches it through the click controller.
// Every access is given back before the code that took it returns, and none
// is held across a call that can deliver a message to the window procedure,
// so a re-entered handler never meets a state that an outer one holds. An
// access the cell refuses is a programming fault: the process ends at once,
// after a line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "osk/src/board.h"

namespace kiv::osk {

struct OskState {
  std::optional<size_t> pressed;  // index into keys of the key held down
  std::vector<OskPlacedKey> keys;
  std::vector<OskHeader> headers;
  int32_t client_width = 0;   // logical pixels
  int32_t client_height = 0;  // logical pixels
  // Device pixels per logical pixel. The cell's empty value has 0.0, so a
  // stray message before the board is installed paints and hits nothing.
  float scale = 0.0f;
};

class OskStateCell {
 public:
  class ReadAccess {
   public:
    explicit ReadAccess(OskStateCell& cell);
    ~ReadAccess();
    ReadAccess(const ReadAccess&) = delete;
    ReadAccess& operator=(const ReadAccess&) = delete;
    const OskState& operator*() const { return cell_.state_; }
    const OskState* operator->() const { return &cell_.state_; }

   private:
    OskStateCell& cell_;
  };

  class WriteAccess {
   public:
    explicit WriteAccess(OskStateCell& cell);
    ~WriteAccess();
    WriteAccess(const WriteAccess&) = delete;
    WriteAccess& operator=(const WriteAccess&) = delete;
    OskState& operator*() const { return cell_.state_; }
    OskState* operator->() const { return &cell_.state_; }

   private:
    OskStateCell& cell_;
  };

  // The cell starts alive, holding the empty value.
  OskStateCell() = default;
  OskStateCell(const OskStateCell&) = delete;
  OskStateCell& operator=(const OskStateCell&) = delete;

  // Any number at a time; refused while a write access is held.
  ReadAccess read() { return ReadAccess(*this); }
  // One at a time; refused while any access is held.
  WriteAccess write() { return WriteAccess(*this); }

  // With write access: releases the present value and moves `board` in.
  void install(OskState board);

  // Releases the state; every later access is refused.
  void close();

 private:
  OskState state_;
  int readers_ = 0;
  bool writer_ = false;
  bool closed_ = false;
};

}  // namespace kiv::osk
