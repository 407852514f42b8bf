/*
 * Sends the value twice, because setting it on the controller alone does not reach the processing
 * side.
 */
#include "Korva/Audio/VST3Host/Presets/CVST3Preset.h"

namespace Korva::Audio::VST3Host {
bool CVST3Preset::Load()
{
  if (m_controller == nullptr)
    return false;
  m_controller->setParamNormalized(m_id, m_value);
  if (m_handler != nullptr)
    m_handler->performEdit(m_id, m_value);
  return true;
}
} // namespace Korva::Audio::VST3Host
