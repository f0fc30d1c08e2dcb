#pragma once

#include <windows.h>

#include <new>

namespace pemrix::skin {

inline constexpr wchar_t kWindowExClass[] = L"PemrixSkinWindowEx";
inline constexpr wchar_t kLabelExClass[] = L"PemrixSkinLabelEx";
inline constexpr wchar_t kButtonExClass[] = L"PemrixSkinButtonEx";

LRESULT CALLBACK WindowExProc(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK LabelExProc(HWND window, UINT message, WPARAM w, LPARAM l);

// The state object a kit control keeps in GWLP_USERDATA.
template <typename T>
T* StateOf(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Paints what `window`'s parent shows under `window` into `dc` (in
// `window`'s client coordinates): the window skin answers WM_ERASEBKGND.
void PaintParentBackground(HWND window, HDC dc);

}  // namespace pemrix::skin
