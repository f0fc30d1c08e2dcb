#pragma once

// A stand-in for a declared Windows function, in place for the life of the
// guard.

#include <windows.h>

#include "win/declared_functions.h"

namespace pemrix::test {

class RecordedBinding {
public:
    template <typename Function>
    RecordedBinding(win::DeclaredFunction function, Function* recorder)
        : function_(function),
          previous_(win::ReplaceBinding(function, reinterpret_cast<FARPROC>(reinterpret_cast<void*>(recorder)))) {}
    RecordedBinding(const RecordedBinding&) = delete;
    RecordedBinding& operator=(const RecordedBinding&) = delete;
    ~RecordedBinding() { win::ReplaceBinding(function_, previous_); }

    // The binding that was in place: Windows' own function, once bound.
    template <typename Function>
    Function* previous() const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(previous_));
    }

private:
    win::DeclaredFunction function_;
    FARPROC previous_;
};

}  // namespace pemrix::test
