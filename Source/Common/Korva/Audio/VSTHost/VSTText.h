#pragma once

#include <cstdint>
#include <string>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::VSTHost {

// A text the plug-in wrote into a buffer of room bytes, read up to its first
// zero byte (or the whole buffer when it wrote none), with every invalid
// UTF-8 sequence replaced by U+FFFD: plug-ins write in whatever encoding they
// like, the rest of the system only reads UTF-8.
std::string ValidUTF8FromBuffer(const char* buffer, size_t room);

// Asks the plug-in for a text through a dispatcher opcode into a cleared
// buffer of room bytes (a few bytes more are given, since plug-ins overrun
// the published lengths), repaired as above.
std::string AskPluginText(VST2::AEffect* effect, int32_t opcode, int32_t index, size_t room);

// A new[] copy of text, for interfaces that hand texts over that way.
char* DuplicateText(const std::string& text);

} // namespace Korva::Audio::VSTHost
