#pragma once

#include <string>

#include "package/package_entry.h"

namespace pemrix {

// The entry name of an ANSI text: its UTF-16LE units and the zero unit. The
// text is always read as code page 936 (GBK). A null text gives no bytes, ""
// the zero unit alone.
Bytes TextToEntryName(const char* text);
inline Bytes TextToEntryName(const std::string& text) { return TextToEntryName(text.c_str()); }

// The text of an entry name in the system's ANSI code page, up to its first
// zero unit. Reads no byte past the name, also when it lacks the terminator.
std::string EntryNameToText(const Bytes& name);

// Two entry names are equal when they hold the same bytes: case, slashes and
// the terminator all count.
inline bool EntryNamesEqual(const Bytes& a, const Bytes& b) { return a == b; }

}  // namespace pemrix
