#pragma once

// How an operation ended when a handler changed the package under it: with
// what it gives for the package as it started, with its refusal, or with
// something else.

namespace pemrix::test {

enum class Ended { Usual, Refusal, Other };

inline const char* Describe(Ended ended) {
    switch (ended) {
        case Ended::Usual: return "the usual result";
        case Ended::Refusal: return "its refusal";
        case Ended::Other: return "another result";
    }
    return "?";
}

}  // namespace pemrix::test
