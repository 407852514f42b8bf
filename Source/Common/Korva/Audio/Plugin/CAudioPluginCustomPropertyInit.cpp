/*
 * Prepares a custom property value from its info, the plug-in's model object provider and the
 * audio settings of the moment, and ignores a null value.
 */
#include "Korva/Audio/Plugin/CAudioPluginCustomPropertyInit.h"

#include "Korva/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/CustomPropertyValueInit.h"

namespace Korva::Audio::Plugin {

void CAudioPluginCustomPropertyInit::Init(DataModel::Objects::IDynamicPropertyValue* value)
{
  if (value == nullptr)
    return;
  const DSP::AudioInitSettings audio = m_internals.GetAudioInitSettings();
  InitCustomPropertyValue(value, m_info, m_internals.GetModelObjectProvider(), &audio);
}

} // namespace Korva::Audio::Plugin
