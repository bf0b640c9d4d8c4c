// For the tests: the COM apartment a text service's UI thread always has
// (the image decoder of a sticker paste needs it on Windows), entered for
// the life of the object on the thread that makes it. Nothing to do on
// Linux.
#pragma once

namespace kiv::tsf::testing {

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

}  // namespace kiv::tsf::testing
