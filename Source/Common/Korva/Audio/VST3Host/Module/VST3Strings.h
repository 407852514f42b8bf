#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <string>

namespace Korva::Audio::VST3Host {
// The UTF-8 form of a plug-in's UTF-16 text (up to its terminator or
// maxLength units); invalid sequences are replaced, never trusted.
std::string ToUTF8(const Steinberg::Vst::TChar* text, size_t maxLength = 128);
// Writes text as UTF-16 into a String128-sized buffer, cut to capacity - 1
// units and terminated.
void ToUTF16(const char* text, Steinberg::Vst::TChar* buffer, size_t capacity);
// The 32 upper-case hexadecimal digits of a class id.
std::string ClassIdToText(const Steinberg::TUID classId);
} // namespace Korva::Audio::VST3Host
