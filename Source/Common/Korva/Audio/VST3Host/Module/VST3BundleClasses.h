#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <string>

namespace Korva::Audio::VST3Host {
// Whether the bundle's factory lists a class of that id (a class whose info
// cannot be read is skipped). It loads the bundle and runs its code, so the
// search for a moved bundle asks it only in a child process
// (VST3MovedBundleSearch.h). False when the bundle or its factory fails.
bool VST3BundleHasClass(const char* path, const Steinberg::TUID classId);

// The 32 hexadecimal digits of a class id back as its 16 bytes; false (the
// id untouched) for any other text.
bool ClassIdFromText(const std::string& text, Steinberg::TUID classId);
} // namespace Korva::Audio::VST3Host
