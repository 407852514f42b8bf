#pragma once

namespace Korva::Audio::DSP::Filters {

// The rotor's two waveforms over one cycle (x from 0 to 1), which the wah's
// LFOs use as well. The cosine is +1 at the start (the rotor facing the
// listener) and -1 halfway; the pulse is +1 at both ends and stays near -1
// through a wide middle, a short peak at every cycle start.
double RotorCosine(double x);
double RotorPulse(double x);

} // namespace Korva::Audio::DSP::Filters
