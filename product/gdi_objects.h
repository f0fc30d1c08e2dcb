#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace pemrix::product {

// A font file registered for this process only, for as long as the object
// lives. Movable, not copyable.
class PrivateFontFile {
public:
    explicit PrivateFontFile(std::string path) : path_(std::move(path)) {
        added_ = AddFontResourceExA(path_.c_str(), FR_PRIVATE, nullptr) > 0;
    }
    PrivateFontFile(PrivateFontFile&& other) noexcept
        : path_(std::move(other.path_)), added_(std::exchange(other.added_, false)) {}
    PrivateFontFile& operator=(PrivateFontFile&& other) noexcept {
        if (this != &other) {
            Remove();
            path_ = std::move(other.path_);
            added_ = std::exchange(other.added_, false);
        }
        return *this;
    }
    PrivateFontFile(const PrivateFontFile&) = delete;
    PrivateFontFile& operator=(const PrivateFontFile&) = delete;
    ~PrivateFontFile() { Remove(); }

    bool added() const { return added_; }

private:
    void Remove() {
        if (std::exchange(added_, false)) RemoveFontResourceExA(path_.c_str(), FR_PRIVATE, nullptr);
    }

    std::string path_;
    bool added_ = false;
};

// Owns a GDI font. Movable, not copyable.
class Font {
public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    Font(Font&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    Font& operator=(Font&& other) noexcept {
        if (this != &other) {
            Delete();
            font_ = std::exchange(other.font_, nullptr);
        }
        return *this;
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() { Delete(); }

    HFONT get() const { return font_; }

private:
    void Delete() {
        if (font_ != nullptr) DeleteObject(std::exchange(font_, nullptr));
    }

    HFONT font_ = nullptr;
};

// A font of the given face, `height` pixels tall.
inline Font CreateFontByFace(const char* face, int height, int weight) {
    return Font(CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

// BeginPaint .. EndPaint.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window_, &paint_); }

    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// Selects a GDI object into a DC and puts the previous one back.
class SelectionScope {
public:
    SelectionScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;
    ~SelectionScope() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace pemrix::product
