#pragma once

#include <optional>

namespace Korva::Audio::VSTHost {

// The value a VST2 plug-in's setParameter is given for value: plug-ins take
// normalised values in 0..1 and many compute with them unchecked, so a value
// beyond that range is clamped into it, and a NaN, which would poison the
// plug-in's state for good, gives nothing to send (the parameter keeps its
// value). Every path that sets a hosted parameter (the host call, the
// parameter object, a preset file's program) goes through here. Any thread;
// allocates nothing.
std::optional<float> VSTParameterValue(double value);

} // namespace Korva::Audio::VSTHost
