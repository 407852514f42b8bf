#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <cstdint>

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VST3Plugin {
// Fills the creation record from the deliverable's definition (the core,
// editor, product and package information, options and hook).
using FillCreationRecord = void (*)(Korva::Audio::Plugin::PluginCreationRecord& record);

// What a deliverable's GetPluginFactory does: the module's one live factory
// with a reference added, or a new one (one class, the product's name,
// vendor, version and sub-categories, and the 16 bytes of classId) whose
// instances are components made from the record fill gives. Null when the
// factory cannot be built; no exception leaves it. Thread-safe.
Steinberg::IPluginFactory* GetVST3PluginFactory(const uint8_t (&classId)[16],
                                                const Korva::Audio::DSP::IConstFilterProductInfo& product,
                                                FillCreationRecord fill);
} // namespace KorvaExt::VST3Plugin
