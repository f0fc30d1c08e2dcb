#include "tests/support/fatal_error_raised.h"
#include "win/fatal_error.h"

namespace pemrix::win {

// Takes the place of the library's FatalError at link time; it does not
// return either.
void FatalError(const char* message) { throw test::FatalErrorRaised{message}; }

}  // namespace pemrix::win
