/*
 * Implements the filter interface by delegation: apart from Clone, each operation makes the
 * matching call on m_filter and returns its result unchanged. The wrapper holds no audio state, so
 * any sample rate, idle count, bypass flag or output value lives in the wrapped filter, and the
 * call order that filter expects applies here too. Control runs one way: calls the wrapped filter
 * makes on itself stay inside it and do not reach overrides in a derived wrapper. No method tests
 * the pointer, so a wrapper needs a live filter for as long as it is used.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Core/Lifetime/TOwnership.h"

namespace Korva::Audio::DSP {

// A filter that stands for another, the wrapped filter, and passes every
// operation on to it. Derived wrappers change the few operations they need.
class CBaseFilterWrapper : public virtual IFilter
{
public:
  // The filter is deleted with the wrapper when owned.
  CBaseFilterWrapper(IFilter* filter, bool owned);
  // Copying is off, and with it the implicit move; a second wrapper comes from Clone, which gives
  // it a filter of its own.
  CBaseFilterWrapper(const CBaseFilterWrapper&) = delete;
  CBaseFilterWrapper& operator=(const CBaseFilterWrapper&) = delete;
  // Destroying m_filter deletes an owned filter; a borrowed one is left alone and must outlive the
  // wrapper's use.
  ~CBaseFilterWrapper() override = default;

  // Ownership does not pass to the caller, who must not delete the result or keep it past the life
  // of an owning wrapper.
  IFilter* GetWrappedFilter() const { return m_filter.Get(); }

  // A new wrapper owning a clone of the wrapped filter.
  IFilter* Clone() const override;
  const IConstFilterProductInfo& GetProductInfo() const override { return m_filter->GetProductInfo(); }
  // A derived wrapper that prepares state of its own must still make this call, or the wrapped
  // filter never learns the sample rate.
  void Initialize(const FilterInitRecord& record, double sampleRate) override
  {
    m_filter->Initialize(record, sampleRate);
  }
  // The reference comes straight from the wrapped filter, here and in the getters below, so treat
  // it as valid only while that filter lives.
  const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const override
  {
    return m_filter->GetInputParamsInfo();
  }
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateInputParamsInfo() const override
  {
    return m_filter->GetPrivateInputParamsInfo();
  }
  const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const override
  {
    return m_filter->GetInputStringsInfo();
  }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const override
  {
    return m_filter->GetInputCurvesInfo();
  }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const override
  {
    return m_filter->GetInputSurfacesInfo();
  }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const override
  {
    return m_filter->GetInputCustomPropertiesInfo();
  }
  void SetProperties(const IConstFilterProperties& properties) override { m_filter->SetProperties(properties); }
  const IProcessInfo& GetProcessInfo() const override { return m_filter->GetProcessInfo(); }
  const IIOConfiguration& GetCurrentIOConfiguration() const override { return m_filter->GetCurrentIOConfiguration(); }
  // Overriding this changes only what callers of the wrapper see; a wrapped filter that reads its
  // own tail length keeps using its own.
  int GetTailSize() const override { return m_filter->GetTailSize(); }
  int GetLatency() const override { return m_filter->GetLatency(); }
  // This question and the Process or ProcessIdle that follows go to the same filter, so its answer
  // and its idle state stay in step; a derived wrapper that changes one has to consider the
  // others.
  bool NeedsProcessing(const FilterProcessRecord& record) const override { return m_filter->NeedsProcessing(record); }
  void SetSuspended(bool suspended) override { m_filter->SetSuspended(suspended); }
  void Process(const FilterProcessRecord& record) override { m_filter->Process(record); }
  bool ProcessIdle(const FilterProcessRecord& record) override { return m_filter->ProcessIdle(record); }
  void Reset() override { m_filter->Reset(); }
  bool ProducesMIDI() const override { return m_filter->ProducesMIDI(); }
  void SetBypass(bool bypassed) override { m_filter->SetBypass(bypassed); }
  bool IsSpilloverEnabled() const override { return m_filter->IsSpilloverEnabled(); }
  bool PassesMIDIWhenBypassed() const override { return m_filter->PassesMIDIWhenBypassed(); }
  void OnHostEvent(int value) override { m_filter->OnHostEvent(value); }
  // May be null: CBaseCoreDSPFilter returns null unless a filter overrides it.
  Serialization::ISerializable* GetDSPState() override { return m_filter->GetDSPState(); }
  void CaptureDSPState() override { m_filter->CaptureDSPState(); }
  void RestoreDSPState() override { m_filter->RestoreDSPState(); }
  IOutputDataSync* GetOutputDataSync() override { return m_filter->GetOutputDataSync(); }
  bool UpdateOutputParams() override { return m_filter->UpdateOutputParams(); }
  bool UpdateOutputData() override { return m_filter->UpdateOutputData(); }
  const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const override
  {
    return m_filter->GetOutputParamsInfo();
  }
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override
  {
    return m_filter->GetOutputParamsValues();
  }
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const override
  {
    return m_filter->GetPrivateOutputParamsInfo();
  }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_filter->GetPrivateOutputParamsValues();
  }
  const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override
  {
    return m_filter->GetOutputStringsInfo();
  }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override
  {
    return m_filter->GetOutputStringsValues();
  }
  // A derived wrapper that adds or removes outputs has to override infos, values and flags as a
  // set, or they would disagree on the count.
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_filter->GetOutputStringsDirtyFlags(); }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override
  {
    return m_filter->GetOutputCurvesInfo();
  }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
  {
    return m_filter->GetOutputCurves();
  }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_filter->GetOutputCurvesDirtyFlags(); }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const override
  {
    return m_filter->GetOutputSurfacesInfo();
  }
  const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const override
  {
    return m_filter->GetOutputSurfaces();
  }
  const DirtyFlags& GetOutputSurfacesDirtyFlags() const override { return m_filter->GetOutputSurfacesDirtyFlags(); }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const override
  {
    return m_filter->GetOutputCustomPropertiesInfo();
  }
  const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
  GetOutputCustomProperties() const override
  {
    return m_filter->GetOutputCustomProperties();
  }
  const DirtyFlags& GetOutputCustomPropertiesDirtyFlags() const override
  {
    return m_filter->GetOutputCustomPropertiesDirtyFlags();
  }
  void* GetReservedObject() const override { return m_filter->GetReservedObject(); }
  int GetReservedIndex() const override { return m_filter->GetReservedIndex(); }

protected:
  // The sole data member, protected so that derived wrappers can call the filter around their own
  // work.
  Core::TOwnership<IFilter> m_filter;
};

} // namespace Korva::Audio::DSP
