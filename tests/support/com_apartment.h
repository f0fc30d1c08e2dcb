#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "win/com_apartment.h"

namespace pemrix::test {

// The single-threaded apartment that the GUI platform opens at start, for
// the whole test program.
class ComApartment : public ::testing::Environment {
public:
    void SetUp() override {
        apartment_ = std::make_unique<win::ComApartment>();
        ASSERT_TRUE(apartment_->opened())
            << "CoInitializeEx: 0x" << std::hex << static_cast<unsigned long>(apartment_->result());
    }
    void TearDown() override { apartment_.reset(); }

private:
    std::unique_ptr<win::ComApartment> apartment_;
};

}  // namespace pemrix::test
