#pragma once

#include "Korva/Audio/DSP/Buffers/IAudioData.h"
#include "Korva/Audio/DSP/Buffers/IAudioDataFormat.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Runtime/IDynamicObject.h"

#include <cstdint>

namespace Korva::Audio {

// Audio data as a function of the normalised position 0..1, so that curve
// views draw a waveform like any other curve: the mean of the channels at
// sample trunc(position · count). The curve owns its data, or borrows it from
// a counted holder (the value of an audio-data property), and can limit
// itself to the first samples.
class CAudioDataCurve : public virtual Math::IFunction
{
public:
  using Holder = Core::IRefCountItem<Runtime::IDynamicObject*>;

  static const char* GetClassId() { return "{8FECD0D5-90DB-4EC8-96CF-646ED45B42AC}"; }

  // The saved form of the data is implemented above this layer; until one is
  // installed, saving or loading a curve with data fails.
  static void SetAudioDataFormat(const IAudioDataFormat* format);
  static const IAudioDataFormat* GetAudioDataFormat();

  CAudioDataCurve() = default;
  CAudioDataCurve(const CAudioDataCurve&) = delete;
  CAudioDataCurve& operator=(const CAudioDataCurve&) = delete;
  ~CAudioDataCurve() override;

  // "isNull", then the data in its own saved form.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double position) const override;
  // Keeps the limit; a holder is shared, owned data is not copied (the clone
  // is empty).
  Math::IFunction* Clone() const override;
  // Afterwards the curve owns what was read, or nothing when the data is
  // null or could not be read.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Borrows the holder's data (one reference is added); null empties.
  void SetDataHolder(Holder* holder);
  // Takes ownership.
  void SetData(IAudioData* data);
  // -1 for all samples.
  void SetSamplesLimit(int64_t limit) { m_samplesLimit = limit; }
  int64_t GetSamplesLimit() const { return m_samplesLimit; }
  const IAudioData* GetData() const { return m_data; }

private:
  void ReleaseHeld();

  IAudioData* m_data = nullptr;
  Holder* m_holder = nullptr;
  int64_t m_samplesLimit = -1;
};

} // namespace Korva::Audio
