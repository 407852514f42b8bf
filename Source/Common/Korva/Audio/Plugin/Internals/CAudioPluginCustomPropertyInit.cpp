/*
 * Prepares a newly made custom property value with its info, the plug-in's model objects and a
 * snapshot of the current audio settings, and leaves a null alone.
 */
#include "Korva/Audio/Plugin/Internals/CAudioPluginCustomPropertyInit.h"

#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"

namespace Korva::Audio::Plugin {

void CAudioPluginCustomPropertyInit::Init(DataModel::Objects::IDynamicPropertyValue* value)
{
  if (value == nullptr)
    return;
  const DSP::AudioInitSettings audio = m_internals.GetAudioInitSettings();
  InitCustomPropertyValue(value, m_info, m_internals.GetModelObjectProvider(), &audio);
}

} // namespace Korva::Audio::Plugin
