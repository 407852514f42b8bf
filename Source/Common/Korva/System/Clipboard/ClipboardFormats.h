#pragma once

#include "Korva/System/Clipboard/IClipboard.h"

#include <string>
#include <vector>

namespace Korva::System {
// Named formats of the system clipboard and the plain text and file URL
// entries every application understands. Functions returning char* hand over
// an array-new'ed text that the caller frees with delete[].

const char* GetTextClipboardFormat();
const char* GetFileURLClipboardFormat();

bool HasClipboardText(IClipboard& clipboard);
bool HasClipboardFileURL(IClipboard& clipboard);
// Stores the UTF-8 text without its terminator (nothing for null).
bool SetClipboardText(IClipboard& clipboard, const char* text);
// A NUL-terminated copy of the clipboard's text; false (and null) without one.
bool GetClipboardText(IClipboard& clipboard, char*& text);
// Stores the file URL of a path (a relative one is taken from the current
// folder); false for null or an empty path.
bool SetClipboardFileURL(IClipboard& clipboard, const char* path);
// The path of the clipboard's file URL; false (and null) when there is none
// or it is no valid local file URL.
bool GetClipboardFileURL(IClipboard& clipboard, char*& path);
// Every entry of the clipboard's list of file URLs, in order (several files
// dragged at once): the path of a local file URL, any other entry as it is
// written; none without a list. The first is GetClipboardFileURL's.
std::vector<std::string> GetClipboardFileURLEntries(IClipboard& clipboard);

// The pasteboard type of a format name; null for null. A name that looks like
// a uniform type identifier (an ASCII letter or digit, then letters, digits,
// '-' and '.', with at least one '.') is the type itself.
char* ToPasteboardType(const char* format);
// The format name a dynamic pasteboard type ("dyn.") stands for; null for any
// other type.
char* FromPasteboardType(const char* type);
} // namespace Korva::System
