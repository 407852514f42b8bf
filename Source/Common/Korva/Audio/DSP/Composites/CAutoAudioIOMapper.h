#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

namespace Korva::Audio::DSP {

// The automatic mapping used before any user map exists: mono to stereo,
// side-chain inputs, multi-output instruments. A pure function of its inputs.
class CAutoAudioIOMapper : public IAudioInitConfig
{
public:
  // next is applied first and not owned.
  explicit CAutoAudioIOMapper(int minimumInputs = 0, int minimumOutputs = 0, const IAudioInitConfig* next = nullptr)
      : m_minimumInputs(minimumInputs), m_minimumOutputs(minimumOutputs), m_next(next)
  {
  }

  AudioInitSettings Map(const IProcessInfo& processInfo, const AudioInitSettings& settings) const override;

  int GetMinimumInputs() const { return m_minimumInputs; }
  int GetMinimumOutputs() const { return m_minimumOutputs; }
  const IAudioInitConfig* GetNext() const { return m_next; }

private:
  int m_minimumInputs;
  int m_minimumOutputs;
  const IAudioInitConfig* m_next;
};

// Hands out automatic mappers by the name "AudioInitConfig"; the product
// core attaches one as metadata to its slot properties.
class CAutoAudioIOMappingFactory : public Runtime::IClonableNamedObjectsFactory
{
public:
  static constexpr const char* kName = "AudioInitConfig";

  // The prototype's values are copied (zeros and no next without one).
  explicit CAutoAudioIOMappingFactory(const CAutoAudioIOMapper* prototype = nullptr);
  CAutoAudioIOMappingFactory(const CAutoAudioIOMappingFactory&) = delete;
  CAutoAudioIOMappingFactory& operator=(const CAutoAudioIOMappingFactory&) = delete;
  ~CAutoAudioIOMappingFactory() override;

  // A new IAudioInitConfig for kName and its interface id, otherwise null.
  void* CreateObject(const char* name, const char* interfaceId, void* context) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override;

private:
  CAutoAudioIOMapper* m_prototype;
};

} // namespace Korva::Audio::DSP
