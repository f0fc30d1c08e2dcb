#include "tests/support/com_apartment.h"

namespace {

::testing::Environment* const com_apartment = ::testing::AddGlobalTestEnvironment(new pemrix::test::ComApartment);

}  // namespace
