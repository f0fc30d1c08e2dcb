/*
 * Decodes picture bytes through GDI+, bound at run time from the system's gdiplus.dll. The bytes
 * are copied into an HGLOBAL stream, opened as a GDI+ bitmap and converted to an HBITMAP.
 * DecodePicture does this once for the current frame. AnimatedPicture keeps the stream and bitmap
 * in its Decoder, so each Frame call selects a time-dimension frame and converts it. Frame delays
 * are read once, when the picture opens.
 */
#include "gui/picture.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <utility>

#include "win/declared_functions.h"
#include "win/owner.h"

namespace pemrix::gui {
namespace {

// GDI+ is bound on first use from the system folder, never found beside the
// program. The first use is GdiplusSession's, on the GUI thread.
struct GdiplusFunctions {
    decltype(Gdiplus::GdiplusStartup)* GdiplusStartup;
    decltype(Gdiplus::GdiplusShutdown)* GdiplusShutdown;
    decltype(Gdiplus::DllExports::GdipCreateBitmapFromStream)* GdipCreateBitmapFromStream;
    decltype(Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap)* GdipCreateHBITMAPFromBitmap;
    decltype(Gdiplus::DllExports::GdipDisposeImage)* GdipDisposeImage;
    decltype(Gdiplus::DllExports::GdipGetPropertyItemSize)* GdipGetPropertyItemSize;
    decltype(Gdiplus::DllExports::GdipGetPropertyItem)* GdipGetPropertyItem;
    decltype(Gdiplus::DllExports::GdipImageGetFrameCount)* GdipImageGetFrameCount;
    decltype(Gdiplus::DllExports::GdipImageSelectActiveFrame)* GdipImageSelectActiveFrame;
};

// Built on the first call; each macro turns one export name into both the pointer type and the
// name string.
const GdiplusFunctions& Gdip() {
#define PEMRIX_GDIPLUS(name) win::BindSystemFunction<decltype(Gdiplus::name)>("gdiplus.dll", #name)
#define PEMRIX_GDIP(name) win::BindSystemFunction<decltype(Gdiplus::DllExports::name)>("gdiplus.dll", #name)
    static const GdiplusFunctions functions{
        PEMRIX_GDIPLUS(GdiplusStartup),          PEMRIX_GDIPLUS(GdiplusShutdown),
        PEMRIX_GDIP(GdipCreateBitmapFromStream), PEMRIX_GDIP(GdipCreateHBITMAPFromBitmap),
        PEMRIX_GDIP(GdipDisposeImage),           PEMRIX_GDIP(GdipGetPropertyItemSize),
        PEMRIX_GDIP(GdipGetPropertyItem),        PEMRIX_GDIP(GdipImageGetFrameCount),
        PEMRIX_GDIP(GdipImageSelectActiveFrame),
    };
#undef PEMRIX_GDIP
#undef PEMRIX_GDIPLUS
    return functions;
}

// FrameDimensionTime of GDI+.
constexpr GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kPropertyTagFrameDelay = 0x5100;

using ScopedStream = win::ComPtr<IStream>;

// A GDI+ bitmap, disposed of once.
struct GdiplusImage {
    using Value = Gdiplus::GpBitmap*;
    static Value Empty() { return nullptr; }
    static bool Holds(Value value) { return value != nullptr; }
    static bool Free(Value value) { return Gdip().GdipDisposeImage(value) == Gdiplus::Ok; }
};
using ScopedImage = win::Owner<GdiplusImage>;

// A stream over a copy of `bytes`: GDI+ may read a stream lazily, long
// after the call that opened it.
ScopedStream StreamOver(std::span<const std::uint8_t> bytes) {
    // An empty span gives an empty stream, which Open reports as failure.
    if (bytes.empty()) return {};
    // With fDeleteOnRelease TRUE the stream owns the memory, so GlobalFree is called only on the
    // paths where no stream took it.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return {};
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return {};
    }
    CopyMemory(target, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ScopedStream stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.put()))) {
        GlobalFree(memory);
        return {};
    }
    return stream;
}

// Fails on an empty stream, a GDI+ error or a null bitmap. On success `image` owns the bitmap, and
// `stream` must stay alive as long as the image reads it.
bool Open(ScopedStream& stream, ScopedImage& image) {
    if (!stream.get()) return false;
    return Gdip().GdipCreateBitmapFromStream(stream.get(), image.put()) == Gdiplus::Ok && image.get();
}

ScopedBitmap CurrentFrame(const ScopedImage& image) {
    HBITMAP bitmap = nullptr;
    if (Gdip().GdipCreateHBITMAPFromBitmap(image.get(), &bitmap, 0xFFFFFFFF) != Gdiplus::Ok) return {};
    return ScopedBitmap(bitmap);
}

// Gives one millisecond delay per frame, all 0 when the property is missing or unreadable; frames
// beyond the property's values keep 0.
std::vector<unsigned> FrameDelays(const ScopedImage& image, UINT frames) {
    std::vector<unsigned> delays(frames, 0);
    UINT size = 0;
    auto* gp_image = reinterpret_cast<Gdiplus::GpImage*>(image.get());
    if (Gdip().GdipGetPropertyItemSize(gp_image, kPropertyTagFrameDelay, &size) != Gdiplus::Ok || size == 0) return delays;
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (Gdip().GdipGetPropertyItem(gp_image, kPropertyTagFrameDelay, size, item) != Gdiplus::Ok) return delays;
    // One little-endian 32-bit value per frame, in hundredths of a second.
    const auto* values = static_cast<const std::uint8_t*>(item->value);
    // length is in bytes: e.g. 12 bytes give 3 delays, and with frames 5 only the first 3 are
    // filled.
    const std::size_t count = item->length / 4;
    for (std::size_t i = 0; i < frames && i < count; ++i) {
        const std::uint32_t hundredths = values[4 * i] | (values[4 * i + 1] << 8) |
                                         (values[4 * i + 2] << 16) | (std::uint32_t{values[4 * i + 3]} << 24);
        // E.g. bytes 0A 00 00 00 give 10 hundredths, so 100 ms.
        delays[i] = hundredths * 10;
    }
    return delays;
}

}  // namespace

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // token_ stays 0 on failure, which started() reports and the destructor checks.
    if (Gdip().GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiplusSession::~GdiplusSession() {
    if (token_) Gdip().GdiplusShutdown(token_);
}

std::span<const std::uint8_t> ResourceBytes(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}

ScopedBitmap DecodePicture(std::span<const std::uint8_t> bytes) {
    ScopedStream stream = StreamOver(bytes);
    ScopedImage image;
    if (!Open(stream, image)) return {};
    return CurrentFrame(image);
}

// Keeps the stream beside the bitmap because GDI+ may read it for frames selected later; member
// order destroys the image before the stream.
struct AnimatedPicture::Decoder {
    explicit Decoder(std::span<const std::uint8_t> bytes) : stream(StreamOver(bytes)) {}
    ScopedStream stream;
    ScopedImage image;
    bool several_frames = false;
};

// Bytes that do not open leave decoder_ null and delays_ empty, so FrameCount is 0. A frame count
// that fails or is 0 is taken as 1, a still picture.
AnimatedPicture::AnimatedPicture(std::span<const std::uint8_t> bytes) {
    auto decoder = std::make_unique<Decoder>(bytes);
    if (!Open(decoder->stream, decoder->image)) return;
    auto* gp_image = reinterpret_cast<Gdiplus::GpImage*>(decoder->image.get());
    UINT count = 0;
    if (Gdip().GdipImageGetFrameCount(gp_image, &kFrameDimensionTime, &count) != Gdiplus::Ok || count == 0) count = 1;
    delays_ = FrameDelays(decoder->image, count);
    decoder->several_frames = count > 1;
    // The raw pointer takes ownership only after every step has succeeded; an exception from
    // FrameDelays frees the decoder through the unique_ptr.
    decoder_ = decoder.release();
}

AnimatedPicture::~AnimatedPicture() {
    delete decoder_;
}

ScopedBitmap AnimatedPicture::Frame(std::size_t frame) {
    if (!decoder_ || frame >= delays_.size()) return {};
    auto* gp_image = reinterpret_cast<Gdiplus::GpImage*>(decoder_->image.get());
    // A still picture is converted as it stands, without selecting a time-dimension frame.
    if (decoder_->several_frames &&
        Gdip().GdipImageSelectActiveFrame(gp_image, &kFrameDimensionTime, static_cast<UINT>(frame)) != Gdiplus::Ok)
        return {};
    return CurrentFrame(decoder_->image);
}

// Stops at the first frame that fails to convert, so the result may hold fewer frames than the
// picture reports.
std::vector<AnimationFrame> DecodeAnimation(std::span<const std::uint8_t> bytes) {
    std::vector<AnimationFrame> frames;
    AnimatedPicture picture(bytes);
    for (std::size_t i = 0; i < picture.FrameCount(); ++i) {
        ScopedBitmap bitmap = picture.Frame(i);
        if (!bitmap) break;
        frames.push_back(AnimationFrame{std::move(bitmap), picture.DelayMs(i)});
    }
    return frames;
}

}  // namespace pemrix::gui
