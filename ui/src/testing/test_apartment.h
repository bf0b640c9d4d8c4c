// For the tests: the COM apartment a UI thread always has on Windows (the
// image decoder and encoder, the text service's objects need it), entered
// for the life of the object on the thread that makes it. Nothing to do on
// Linux.
#pragma once

namespace kiv::ui::testing {

#ifdef _WIN32
class Apartment {
 public:
  Apartment();
  ~Apartment();
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

 private:
  bool entered_ = false;
};
#else
class Apartment {};
#endif

}  // namespace kiv::ui::testing
