#pragma once

#include <windows.h>

#include <string>

#include "gui/gdi_object.h"
#include "win/owner.h"

namespace pemrix::product {

// A font file registered for this process only; the path is what is freed.
struct PrivateFont {
    using Value = std::string;
    static Value Empty() { return {}; }
    static bool Holds(const Value& path) { return !path.empty(); }
    static bool Free(const Value& path) { return RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) != FALSE; }
};
using PrivateFontFile = win::Owner<PrivateFont>;

// Registers the font file at `path` for this process for as long as the
// result lives; it holds nothing when the file could not be registered.
inline PrivateFontFile AddPrivateFontFile(const std::string& path) {
    if (AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) <= 0) return {};
    return PrivateFontFile(path);
}

// A font of the given face, `height` pixels tall.
inline gui::ScopedFont CreateFontByFace(const char* face, int height, int weight) {
    return gui::ScopedFont(CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, face));
}

}  // namespace pemrix::product
