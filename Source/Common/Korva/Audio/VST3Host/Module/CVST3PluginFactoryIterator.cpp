/*
 * Adapts the class iterator to the general factory interface: each step moves the inner iterator,
 * then copies its item into m_current.
 */
#include "Korva/Audio/VST3Host/Module/CVST3PluginFactoryIterator.h"

#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"

namespace Korva::Audio::VST3Host {

PluginHost::IAudioPluginPropertyValue* CVST3AudioPluginFactory::CreatePropertyValue(bool load) const
{
  return m_factory.CreateValue(load);
}

void CVST3PluginFactoryIterator::Start()
{
  m_classes.Start();
  TakeCurrent();
}

void CVST3PluginFactoryIterator::Next()
{
  m_classes.Next();
  TakeCurrent();
}

void CVST3PluginFactoryIterator::TakeCurrent()
{
  // At the end the old item stays in m_current, but GetCurrent answers null.
  if (!m_classes.IsDone())
    m_current.Set(m_classes.GetCurrent());
}

} // namespace Korva::Audio::VST3Host
