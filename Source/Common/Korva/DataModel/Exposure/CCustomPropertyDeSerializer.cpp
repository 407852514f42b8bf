/*
 * Reads a custom property's value: the initializer is told the property's info beforehand, and the
 * value read goes to the delay-load handler afterwards, in case its load ends later.
 */
#include "Korva/DataModel/Exposure/CCustomPropertyDeSerializer.h"

namespace Korva::DataModel {
// The base gets the bare pointer while m_initializer owns it, so one initializer must not be given
// to two readers.
CCustomPropertyDeSerializer::CCustomPropertyDeSerializer(ICaptureCustomProperty& property,
                                                         Objects::ICustomPropertyInit* initializer,
                                                         System::IThreadInvoker* context)
    : TModelTypedValueDeSerializer(property, initializer), m_initializer(initializer), m_target(property),
      m_delayLoad(&m_target, context)
{}

void CCustomPropertyDeSerializer::ConnectInitializer()
{
  if (m_initializer != nullptr)
    m_initializer->SetInfo(GetObject().GetInfo());
}

void CCustomPropertyDeSerializer::AfterRead(Objects::IDynamicPropertyValue* value)
{
  // Watching drops the watch of the previous read first.
  (void)m_delayLoad.WatchDelayedLoad(value);
}
} // namespace Korva::DataModel
