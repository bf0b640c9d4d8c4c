/*
 * Pairs each successful CoInitializeEx, S_FALSE included, with one CoUninitialize; a failed one
 * gets none.
 */
#include "sdk/win32/windows_prelude.h"
#include <objbase.h>

#include "ui/src/testing/test_apartment.h"

namespace kiv::ui::testing {

Apartment::Apartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

Apartment::~Apartment() {
  if (entered_) CoUninitialize();
}

}  // namespace kiv::ui::testing
