/*
 * Hands each non-null value to InitCustomPropertyValue with the info last given to SetInfo and the
 * factory's provider; the null audio set-up skips the sample rate and audio steps there.
 */
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginModelCustomPropertyInitFactory.h"

#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"

namespace Korva::Audio::Plugin {

void CSharedAudioPluginModelCustomPropertyInit::Init(DataModel::Objects::IDynamicPropertyValue* value)
{
  if (value != nullptr)
    InitCustomPropertyValue(value, m_info, m_objectProvider, nullptr);
}

DataModel::Objects::ICustomPropertyInit* CSharedAudioPluginModelCustomPropertyInitFactory::CreateInit()
{
  return new CSharedAudioPluginModelCustomPropertyInit(m_objectProvider);
}

} // namespace Korva::Audio::Plugin
