#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gui/gdi_object.h"

namespace pemrix::gui {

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

// An animated picture (GIF), decoded frame by frame on demand, so the first
// frame shows without waiting for the others. Use it on one thread only.
class AnimatedPicture {
public:
    // Undecodable bytes give no frames; a still picture gives one.
    explicit AnimatedPicture(std::span<const std::uint8_t> bytes);
    AnimatedPicture(const AnimatedPicture&) = delete;
    AnimatedPicture& operator=(const AnimatedPicture&) = delete;
    ~AnimatedPicture();

    std::size_t FrameCount() const { return delays_.size(); }
    // The frame's GIF delay (hundredths of a second) in milliseconds.
    unsigned DelayMs(std::size_t frame) const { return delays_[frame]; }
    // The whole picture as it shows `frame`; empty when it cannot be decoded.
    ScopedBitmap Frame(std::size_t frame);

private:
    struct Decoder;
    Decoder* decoder_ = nullptr;
    std::vector<unsigned> delays_;
};

// Every frame with its delay, decoded now.
std::vector<AnimationFrame> DecodeAnimation(std::span<const std::uint8_t> bytes);

}  // namespace pemrix::gui
