#pragma once

#include <windows.h>
#include <objbase.h>

namespace pemrix::win {

// The calling thread's single-threaded COM apartment while this object
// lives. It is closed only when this object opened it (S_FALSE, "already
// open on this thread", counts as opened and must be closed too).
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (opened()) CoUninitialize();
    }

    bool opened() const { return SUCCEEDED(result_); }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace pemrix::win
