#pragma once

// A test binary that links tests/support/throwing_fatal_error.cpp gets this
// fatal error in place of the program's: instead of a message box and the
// end of the process, FatalError throws FatalErrorRaised. A test can then
// look at what an operation had left behind at the moment the program would
// have ended.

#include <string>

namespace pemrix::test {

struct FatalErrorRaised {
    std::string message;
};

}  // namespace pemrix::test
