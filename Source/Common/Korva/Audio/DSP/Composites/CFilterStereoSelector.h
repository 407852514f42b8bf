#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseFilterWrapper.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/Streams/CMSDecoder.h"
#include "Korva/Audio/DSP/Streams/CMSEncoder.h"

namespace Korva::Audio::DSP {

// Applies the wrapped filter to one part of a stereo signal only: both
// channels (All), the left or the right channel, or the mid or the side
// component. In a single-channel mode the wrapped filter runs with one input
// and one output; the other channel passes unchanged (Left, Right) or stays
// as encoded (Mid, Side).
//
// The mid/side coders are members, so no block allocates. A change between
// All and a single-channel mode re-initialises the wrapped filter on the
// calling thread from the last stored record, without asking it for its
// defaults again: it receives every current value from the own properties.
class CFilterStereoSelector : public CBaseFilterWrapper
{
public:
  enum EChannelMode : int
  {
    kAll = 0,
    kLeft = 1,
    kRight = 2,
    kMid = 3,
    kSide = 4
  };

  CFilterStereoSelector(IFilter* filter, bool owned);
  ~CFilterStereoSelector() override = default;

  void SetChannelMode(int mode);
  int GetChannelMode() const { return m_mode; }

  IFilter* Clone() const override;
  void Initialize(const FilterInitRecord& record, double sampleRate) override;
  void SetProperties(const IConstFilterProperties& properties) override;
  const IIOConfiguration& GetCurrentIOConfiguration() const override;
  void Process(const FilterProcessRecord& record) override;
  bool ProcessIdle(const FilterProcessRecord& record) override;

private:
  enum class EDefaults
  {
    AsRecorded,
    Skip
  };

  static FilterInitRecord GetInitialRecord();
  bool IsSingleChannel() const;
  void InitializeWrapped(EDefaults defaults);
  void FollowEndValues(const FilterProcessRecord& record);

  int m_mode = kAll;
  double m_sampleRate = 0.0;
  FilterInitRecord m_record = GetInitialRecord();
  CFilterProperties m_properties;
  Filters::CMSEncoder m_encoder;
  Filters::CMSDecoder m_decoder;
};

} // namespace Korva::Audio::DSP
