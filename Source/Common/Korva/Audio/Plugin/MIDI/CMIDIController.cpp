/*
 * Sizes the two lists of settings, taking a negative parameter count as zero.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"

#include <algorithm>

namespace Korva::Audio::Plugin {

CMIDIController::CMIDIController(int inputCount, int outputCount)
{
  m_inputSettings.SetSize(std::max(inputCount, 0));
  m_outputSettings.SetSize(std::max(outputCount, 0));
}

} // namespace Korva::Audio::Plugin
