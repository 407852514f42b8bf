#pragma once

#include <Korva/Audio/DSP/FilterBase/ISampleRate.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h>

namespace Korva::Audio {

// Audio data as the value of a custom model property (an impulse response, a
// sample). Clones share the loaded data and its resampled copy through
// thread-safe holders; with auto-resample the value offers ISampleRate and
// keeps a copy converted to the requested rate next to the loaded data.
// Saved data always holds the loaded data, never the converted copy.
//
// Not locked: the model changes a value on one thread at a time; clones may
// be released on any thread.
class CAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                public virtual DSP::ISampleRate
{
public:
  static const char* GetClassId() { return "{81C2491E-6BA9-4C43-BCC7-D3231E48DE2F}"; }

  explicit CAudioDataPropertyValue(bool autoResample = true) : m_autoResample(autoResample) {}
  // Takes over data (may be null); the sample rate becomes its rate.
  CAudioDataPropertyValue(IAudioData* data, bool autoResample);
  CAudioDataPropertyValue(const CAudioDataPropertyValue&) = delete;
  CAudioDataPropertyValue& operator=(const CAudioDataPropertyValue&) = delete;
  ~CAudioDataPropertyValue() override;

  // The own class id gives the value, the IAudioData id the current data
  // (the converted copy when there is one; may be null), the ISampleRate id
  // the value when it resamples.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetSampleRate(double sampleRate) override;
  double GetSampleRate() const override { return m_sampleRate; }

  const IAudioData* GetCurrent() const { return m_current; }
  const IAudioData* GetLoaded() const;
  bool IsAutoResample() const { return m_autoResample; }

private:
  void SetLoaded(IAudioData* data);
  void ReleaseHolders();
  void UpdateResampled();

  AudioDataHolder* m_loaded = nullptr;
  AudioDataHolder* m_resampled = nullptr;
  IAudioData* m_current = nullptr;
  double m_sampleRate = 0;
  bool m_autoResample;
};

// A value that embeds one audio data object, for code that builds audio data
// in place (a view over processed streams) and hands it to the model. It saves
// but cannot be read back; its clone is a CAudioDataPropertyValue holding a
// planar copy of the samples, so a clone never views memory it does not hold.
class CDSPAudioDataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return "{E0891B28-5F48-4F15-A3C6-868DFB446586}"; }

  CDSPAudioDataPropertyValue() = default;
  CDSPAudioDataPropertyValue(const CDSPAudioDataPropertyValue&) = delete;
  CDSPAudioDataPropertyValue& operator=(const CDSPAudioDataPropertyValue&) = delete;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Reads nothing: false.
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

  CAudioData& GetData() { return m_data; }
  const CAudioData& GetData() const { return m_data; }

private:
  CAudioData m_data;
};

} // namespace Korva::Audio
