#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"

#include <cstdint>

namespace Korva::Audio::MIDI {
class IMIDIEvent;
} // namespace Korva::Audio::MIDI

namespace Korva::DataModel::Objects {
class IConstParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {
// The parameter value at normalised MIDI position n (0..1): the setting's
// curve maps n into the part of the parameter's position range between the
// setting's minimum and maximum. Not clamped; the parameter clamps.
double NormalizedToParamValue(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double n);
// The inverse, limited to 0..1. A maximum below the minimum inverts the
// direction.
double ParamValueToNormalized(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                              double value);
// A normalised value as the integer a message of the type carries:
// min(n x width + 0.5, width) truncated, width 127 or 16383.
int32_t NormalizedToMIDIValue(IMIDICCSetting::EEventTrigger type, double n);

// Fills event with part number part of the message that the setting sends
// for the MIDI integer value (the channel is left as it was); false when the
// type's message has no such part. Data bytes are masked to 7 bits.
bool BuildMIDIMessagePart(const IMIDICCSetting& setting, int32_t value, MIDI::IMIDIEvent& event, int part);

// The 14-bit value k = msb x 128 + lsb after an NRPN data message (controller
// 6, 38, 96 or 97 with its value); other controllers keep it. Increments and
// decrements carry between the bytes at 128 and stop at 0 and 16383.
int32_t ApplyNRPNDataEntry(int32_t current, int controller, int value);
} // namespace Korva::Audio::Plugin
