/*
 * Enforces the cell's access rule with a reader count and a writer flag: many readers or one
 * writer, and nobody once the cell is closed. Constructors test the rule and destructors give the
 * access back, so an access lasts as long as its object. A breach ends the process.
 */
#include "osk/src/state.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kiv::osk {

namespace {

[[noreturn]] void refuse(const char* access, const char* why) {
  std::fprintf(stderr, "kiv-osk: %s access to the window state refused: %s\n", access, why);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

OskStateCell::ReadAccess::ReadAccess(OskStateCell& cell) : cell_(cell) {
  if (cell_.closed_) refuse("read", "the state is already released");
  if (cell_.writer_) refuse("read", "a write access is held");
  ++cell_.readers_;
}

OskStateCell::ReadAccess::~ReadAccess() { --cell_.readers_; }

OskStateCell::WriteAccess::WriteAccess(OskStateCell& cell) : cell_(cell) {
  if (cell_.closed_) refuse("write", "the state is already released");
  if (cell_.writer_) refuse("write", "a write access is held");
  // Tested before the flag is set, so a writer never starts while a reader still looks at the
  // state.
  if (cell_.readers_ > 0) refuse("write", "a read access is held");
  cell_.writer_ = true;
}

OskStateCell::WriteAccess::~WriteAccess() { cell_.writer_ = false; }

void OskStateCell::install(OskState board) {
  WriteAccess access = write();
  *access = std::move(board);
}

void OskStateCell::close() {
  {
    // The inner scope ends this access before the cell is marked closed.
    WriteAccess access = write();
    *access = OskState{};
  }
  closed_ = true;
}

}  // namespace kiv::osk
