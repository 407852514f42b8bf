#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The data other X clients hand us (drops, pasted text) and the names they
// give it: X targets turned into our pasteboard types and their bytes
// checked and turned into what our readers expect. Pure functions.
namespace Korva::Platform::X11 {
// The largest transfer taken; more is refused rather than truncated.
constexpr size_t kMaxTransferBytes = 64u << 20;

// Our pasteboard type of an X target ("UTF8_STRING", "text/plain",
// "text/uri-list", a MIME type...); empty for targets we never take (the
// selection protocol's own: TARGETS, MULTIPLE, TIMESTAMP, ...).
std::string PasteboardTypeOfTarget(const std::string& target);
// The X targets we offer for a pasteboard type, the preferred first.
std::vector<std::string> TargetsOfPasteboardType(const std::string& type);
// The bytes of a target as our pasteboard keeps them: texts become UTF-8
// (Latin-1 STRING converted, bad sequences replaced by U+FFFD, one
// trailing NUL dropped); other data as it came. False when there is more
// than kMaxTransferBytes.
bool DecodeTransferData(const std::string& target, const unsigned char* data, size_t size,
                        std::vector<unsigned char>& decoded);
// Our pasteboard's bytes (UTF-8 for texts) as the target asks for them:
// a Latin-1 target (STRING) gets Latin-1, a character beyond it as "?", as
// a reader of STRING would otherwise show every accent as two wrong
// letters; other targets get the bytes as kept.
std::vector<unsigned char> EncodeTransferData(const std::string& target, const unsigned char* data, size_t size);
// Whether the bytes are well-formed UTF-8.
bool IsValidUTF8(const unsigned char* data, size_t size);
} // namespace Korva::Platform::X11
