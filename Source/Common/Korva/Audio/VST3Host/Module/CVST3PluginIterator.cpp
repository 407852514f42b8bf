/*
 * Walks a factory's classes by index and stops at those of the audio effect category. Start opens
 * the module and reads the vendor once; another Start without Close only rewinds.
 */
#include "Korva/Audio/VST3Host/Module/CVST3PluginIterator.h"

#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"

#include <cstring>

namespace Korva::Audio::VST3Host {
CVST3PluginIterator::CVST3PluginIterator(const char* path) : m_path(path != nullptr ? path : "") {}

CVST3PluginIterator::~CVST3PluginIterator() = default;

void CVST3PluginIterator::Start()
{
  m_index = -1;
  if (!m_module)
  {
    m_loadProblem.clear();
    m_module = CVST3Module::Open(m_path.c_str(), &m_loadProblem);
    if (!m_module)
      return;
    Steinberg::PFactoryInfo info{};
    m_vendor = m_module->GetFactory()->getFactoryInfo(&info) == Steinberg::kResultOk
                   ? std::string(info.vendor, strnlen(info.vendor, sizeof info.vendor))
                   : std::string();
  }
  Next();
}

void CVST3PluginIterator::Next()
{
  if (!m_module)
    return;
  Steinberg::IPluginFactory* factory = m_module->GetFactory();
  // With effect, controller, effect the index goes 0, 2, then -1. As -1 means both done and before
  // the first, a further Next would begin again at 0, so callers must stop at IsDone.
  for (Steinberg::int32 i = m_index + 1; i < factory->countClasses(); ++i)
  {
    Steinberg::PClassInfo info{};
    if (factory->getClassInfo(i, &info) == Steinberg::kResultOk &&
        strncmp(info.category, kVstAudioEffectClass, sizeof info.category) == 0)
    {
      m_class = info;
      m_index = i;
      return;
    }
  }
  m_index = -1;
}

void CVST3PluginIterator::Close()
{
  m_index = -1;
  // Unloading here makes the next Start open the bundle again.
  m_module.reset();
}

const CVST3PluginPropertyValueFactory& CVST3PluginIterator::GetCurrent()
{
  m_current.Set(m_path, ClassIdToText(m_class.cid), std::string(m_class.name, strnlen(m_class.name, sizeof m_class.name)),
                m_vendor);
  return m_current;
}
} // namespace Korva::Audio::VST3Host
