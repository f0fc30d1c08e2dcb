#pragma once

#include <gtest/gtest.h>
#include <objbase.h>

namespace pemrix::test {

// The single-threaded apartment that the GUI platform opens at start.
class ComApartment : public ::testing::Environment {
public:
    void SetUp() override {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        opened_ = SUCCEEDED(result);
        ASSERT_TRUE(opened_) << "CoInitializeEx: 0x" << std::hex << static_cast<unsigned long>(result);
    }
    void TearDown() override {
        if (opened_) CoUninitialize();
        opened_ = false;
    }

private:
    bool opened_ = false;
};

}  // namespace pemrix::test
