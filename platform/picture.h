#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi_object.h"

namespace pemrix::platform {

// GDI+ for the process while this object lives (decoding PNG, JPEG, GIF).
class GdiplusSession {
public:
    GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    ~GdiplusSession();
    bool started() const { return token_ != 0; }

private:
    ULONG_PTR token_ = 0;
};

// The bytes of the RCDATA resource `name` of the program file; empty when
// missing. They live as long as the process.
std::span<const std::uint8_t> ResourceBytes(const wchar_t* name);

// A picture file (PNG, JPEG, BMP, the first frame of a GIF) as a bitmap;
// empty when it cannot be decoded.
ScopedBitmap DecodePicture(std::span<const std::uint8_t> bytes);

struct AnimationFrame {
    ScopedBitmap bitmap;
    unsigned delay_ms = 0;
};

// Every frame of an animated GIF with its own delay (GIF hundredths of a
// second as milliseconds). A still picture gives one frame; undecodable bytes
// give none.
std::vector<AnimationFrame> DecodeAnimation(std::span<const std::uint8_t> bytes);

}  // namespace pemrix::platform
