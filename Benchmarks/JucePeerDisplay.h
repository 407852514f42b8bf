// The JUCE-built peer opens the display ":0.0" when DISPLAY is unset: the
// user's display, or the Xvfb of a test running beside the benchmark, which
// goes away under it and ends the program through Xlib's default handler.
// The programs that load the peer without a window of their own call this
// first: a display no server answers keeps the peer headless.
#pragma once

#include <cstdlib>

namespace Korva::Benchmarks {

inline void KeepTheJucePeerHeadless()
{
  setenv("DISPLAY", ":4711", 1);
}

} // namespace Korva::Benchmarks
