/*
 * Adapts requested channel and bus counts to what a process can take, and supplies such mappers
 * through a named-object factory. Mapping runs the optional next mapper, raises the counts to the
 * minimums, then settles unequal inputs and outputs. The factory keeps its own copy of a prototype
 * and copies it again for every object or clone.
 */
#include "Korva/Audio/DSP/Composites/CAutoAudioIOMapper.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::DSP {

AudioInitSettings CAutoAudioIOMapper::Map(const IProcessInfo& processInfo, const AudioInitSettings& settings) const
{
  const AudioInitSettings source = m_next != nullptr ? m_next->Map(processInfo, settings) : settings;
  AudioInitSettings result = source;
  result.inputsCount = std::max(source.inputsCount, m_minimumInputs);
  result.outputsCount = std::max(source.outputsCount, m_minimumOutputs);
  const int inputs = result.inputsCount;
  const int outputs = result.outputsCount;
  const int mainInputs = processInfo.GetInputsInfo().GetCount();
  const int mainOutputs = processInfo.GetOutputsInfo().GetCount();
  if (outputs < inputs)
  {
    if (mainInputs <= mainOutputs)
    {
      // Surplus inputs are dropped: 4 in and 2 out become 2 and 2.
      result.inputsCount = outputs;
      result.inputBusesCount = 1;
      result.outputBusesCount = 1;
    }
    else if (inputs > 0 && result.inputBusesCount <= 1)
      result.inputBusesCount = 2; // a side chain
  }
  else if (outputs > inputs)
  {
    if (mainInputs >= mainOutputs)
    {
      result.inputsCount = inputs;
      result.outputsCount = inputs;
      result.inputBusesCount = 1;
      // With 2 inputs and 8 outputs this gives 4 buses; without inputs it falls back to 2,
      // avoiding a division by zero.
      result.outputBusesCount = 1;
    }
    else if (outputs > 0 && result.outputBusesCount <= 1)
      result.outputBusesCount = inputs != 0 ? outputs / inputs : 2; // a multi-output instrument
  }
  // Tests the counts from before the minimums and overrides every choice above, so 1 in and 2 out
  // end as 2 and 2.
  if (source.inputsCount == 1 && source.outputsCount == 2)
  {
    result.inputsCount = 2;
    result.outputsCount = 2;
    result.inputBusesCount = 1;
    result.outputBusesCount = 1;
  }
  return result;
}

CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(const CAutoAudioIOMapper* prototype)
    : m_prototype(prototype != nullptr ? new CAutoAudioIOMapper(*prototype) : nullptr)
{
}

CAutoAudioIOMappingFactory::~CAutoAudioIOMappingFactory()
{
  delete m_prototype;
}

void* CAutoAudioIOMappingFactory::CreateObject(const char* name, const char* interfaceId, void*)
{
  if (name == nullptr || interfaceId == nullptr || std::strcmp(interfaceId, IAudioInitConfig::GetInterfaceId()) != 0 ||
      std::strcmp(name, kName) != 0)
    return nullptr;
  // Converted to the interface before becoming void*, because ReleaseObject casts back to exactly
  // that type.
  IAudioInitConfig* mapper = m_prototype != nullptr ? new CAutoAudioIOMapper(*m_prototype) : new CAutoAudioIOMapper();
  return mapper;
}

bool CAutoAudioIOMappingFactory::ReleaseObject(void* object, const char* interfaceId)
{
  if (interfaceId == nullptr || std::strcmp(interfaceId, IAudioInitConfig::GetInterfaceId()) != 0)
    return false;
  delete static_cast<IAudioInitConfig*>(object);
  return true;
}

Runtime::IClonableNamedObjectsFactory* CAutoAudioIOMappingFactory::Clone() const
{
  return new CAutoAudioIOMappingFactory(m_prototype);
}

} // namespace Korva::Audio::DSP
