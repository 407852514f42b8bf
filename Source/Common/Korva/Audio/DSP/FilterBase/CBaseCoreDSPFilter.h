#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"

#include <cstdint>

namespace Korva::Audio::DSP {

// The base of every filter of the system. It holds the descriptions, the
// sample rate, the channel counts in use, the selected configuration, the
// tail and latency figures and the idle state, and turns the processing
// calls into a few hooks: DoProcess processes a block, OnInputParamsChanged
// sees parameter changes, OnInitializeProcessing prepares, OnReset clears.
//
// Block by block it decides whether a filter whose input is silent must still
// run (its tail, a generator, MIDI input) and otherwise skips the block
// cheaply while keeping its parameters current. Nothing here allocates while
// processing, and nothing locks: the owner drives a filter from one thread.
class CBaseCoreDSPFilter : public virtual IFilter
{
public:
  template <class Item, class I>
  using TInfos = CoreUtilities::TDynamicCollection<Item, I, Containers::IConstVector<I>>;
  using CParamInfos = TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos = TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos = TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos = TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
  using CCustomPropertyInfos =
      TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>;

  CBaseCoreDSPFilter();
  CBaseCoreDSPFilter(const CBaseCoreDSPFilter& source);
  CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
  ~CBaseCoreDSPFilter() override;

  void Initialize(const FilterInitRecord& record, double sampleRate) override;
  const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const override { return m_inputParams; }
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateInputParamsInfo() const override
  {
    return m_privateInputParams;
  }
  const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const override { return m_inputStrings; }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const override { return m_inputCurves; }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const override { return m_inputSurfaces; }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const override
  {
    return m_inputCustomProperties;
  }
  void SetProperties(const IConstFilterProperties& properties) override;
  const IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override { return m_tailSize; }
  int GetLatency() const override { return m_latency; }
  bool NeedsProcessing(const FilterProcessRecord& record) const override;
  void SetSuspended(bool) override {}
  void Process(const FilterProcessRecord& record) override;
  bool ProcessIdle(const FilterProcessRecord& record) override;
  void Reset() override { OnReset(); }
  bool ProducesMIDI() const override { return false; }
  void SetBypass(bool bypassed) override { m_bypassed = bypassed; }
  bool IsSpilloverEnabled() const override { return false; }
  bool PassesMIDIWhenBypassed() const override { return false; }
  void OnHostEvent(int) override {}
  Serialization::ISerializable* GetDSPState() override { return nullptr; }
  void CaptureDSPState() override {}
  void RestoreDSPState() override {}
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override { return false; }
  const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const override { return m_outputParams; }
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const override
  {
    return m_privateOutputParams;
  }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;
  const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override { return m_outputStrings; }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override;
  const DirtyFlags& GetOutputStringsDirtyFlags() const override;
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override { return m_outputCurves; }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override;
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override;
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const override
  {
    return m_outputSurfaces;
  }
  const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const override;
  const DirtyFlags& GetOutputSurfacesDirtyFlags() const override;
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const override
  {
    return m_outputCustomProperties;
  }
  const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
  GetOutputCustomProperties() const override;
  const DirtyFlags& GetOutputCustomPropertiesDirtyFlags() const override;
  void* GetReservedObject() const override { return nullptr; }
  int GetReservedIndex() const override { return -1; }

  // Hooks, in this order after those of the interface.
  virtual void OnInputParamsChanged(const Containers::IConstValueVector<double>&) {}
  virtual void OnSkipSamples(int) {}
  virtual void ComputeOutputParams() {}
  virtual void OnOutputParamsUpdated() {}
  virtual int GetSelectedIOConfigurationIndex() const { return m_selectedIOConfigurationIndex; }
  virtual bool IsIdle() const { return m_idle; }
  // Before Initialize changes the set-up (rate, channels, block size): a
  // filter whose background worker reads it stops the worker here, since
  // OnInitialize comes only after the change.
  virtual void OnBeforeInitialize() {}
  virtual void OnInitialize(const FilterInitRecord& record, bool changed) { OnInitializeProcessing(record, changed); }
  virtual void OnInitializeProcessing(const FilterInitRecord&, bool) {}
  virtual void OnReset() {}
  virtual void DoProcess(const FilterProcessRecord&) {}
  virtual bool IsGenerator() const { return false; }
  virtual bool AcceptsMIDIInput() const { return false; }
  virtual void OnPreProcess(IAudioStreams*, IAudioStreams*, int, const IConstFilterPropertiesVariations*) {}

  double GetSampleRate() const { return m_sampleRate; }
  int GetInputsInUse() const { return m_inputsInUse; }
  int GetOutputsInUse() const { return m_outputsInUse; }
  int GetMaxBlockSize() const { return m_maxBlockSize; }
  int64_t GetIdleSamples() const { return m_idleSamples; }
  bool IsBypassed() const { return m_bypassed; }
  // What Process notes of a block of signal before its DSP, for an owner
  // that ran this filter's DSP itself (the equaliser's fused bands): the
  // filter is not idle and has processed. Inline: every block of every
  // filter passes here.
  void MarkProcessed(int samplesCount)
  {
    m_idleSamples = 0;
    m_idle = false;
    m_hasProcessed = m_hasProcessed || samplesCount > 0;
  }
  // For an effect behind a hosted plug-in, which may hand it NaN or
  // infinities: a block whose output holds a sample that is not finite has
  // those samples silenced and the effect's state cleared (Reset), since
  // recursive state (filters, delay lines, envelopes) that took in such a
  // value would keep it for ever. Off by default; set before processing
  // starts, from the thread that prepares the filter.
  void SetRecoversFromNonFiniteOutput(bool recovers) { m_recoversFromNonFinite = recovers; }

protected:
  void SetInputParamsInfo(const Infos<DataModel::Objects::IConstParamInfo>& infos);
  void SetOutputStringsInfo(const Infos<DataModel::Objects::IConstStringInfo>& infos);
  void SetOutputCurvesInfo(const Infos<DataModel::Objects::IConstCurveInfo>& infos);
  // The tail countdown starts again; call it when shortening the tail.
  void ResetIdleState();

  double m_sampleRate = 0.0;
  int m_tailSize = 0;
  int m_latency = 0;
  bool m_bypassed = false;
  int m_inputsInUse = 0;
  int m_outputsInUse = 0;
  CParamInfos m_inputParams;
  CParamInfos m_privateInputParams;
  CStringInfos m_inputStrings;
  CCurveInfos m_inputCurves;
  CSurfaceInfos m_inputSurfaces;
  CCustomPropertyInfos m_inputCustomProperties;
  CParamInfos m_outputParams;
  CParamInfos m_privateOutputParams;
  CStringInfos m_outputStrings;
  CCurveInfos m_outputCurves;
  CSurfaceInfos m_outputSurfaces;
  CCustomPropertyInfos m_outputCustomProperties;
  int64_t m_idleSamples = 0;
  bool m_idle = false;
  bool m_hasProcessed = false;
  bool m_recoversFromNonFinite = false;
  int m_selectedIOConfigurationIndex = -1;
  int m_maxBlockSize = 0;

private:
  // After DoProcess: see SetRecoversFromNonFiniteOutput.
  void RecoverFromNonFiniteOutput(const FilterProcessRecord& record);
};

} // namespace Korva::Audio::DSP
