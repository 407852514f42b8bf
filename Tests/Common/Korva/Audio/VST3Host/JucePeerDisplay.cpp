// The JUCE-built peer these tests load opens the display ":0.0" when
// DISPLAY is unset: the user's display, or the Xvfb of a GUI test running
// beside these, which goes away under it (and ends this process). A display
// no server answers keeps the peer headless, as it is meant to run here.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kPeerHasNoDisplay = [] { return setenv("DISPLAY", ":4711", 1) == 0; }();
} // namespace
