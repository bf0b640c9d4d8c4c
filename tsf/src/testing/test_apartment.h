// For the tests: the COM apartment a text service's UI thread always has
// (the image decoder of a sticker paste needs it on Windows); the drawing's.
#pragma once

#include "ui/src/testing/test_apartment.h"

namespace kiv::tsf::testing {

using Apartment = ui::testing::Apartment;

}  // namespace kiv::tsf::testing
