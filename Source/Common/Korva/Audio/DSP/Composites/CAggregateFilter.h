/*
 * Lets a group of filters be driven through one IFilter interface. Set-up comes first: AddFilter
 * appends an item, then the mapping operations tie that item's inputs and outputs to slots of the
 * exposed lists. After that, values flow down from the exposed inputs through SetProperties and
 * UpdateFilterProperties to each sub-filter, and results come back through UpdateOutputParams and
 * UpdateOutputData. For an output kind, the descriptions, source records and values are parallel
 * lists that share an index. Derived classes adjust the flow through the virtual hooks.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CFilterItem.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Containers/TVectorMapper.h"
#include "Korva/Containers/ValueVector.h"

#include <memory>
#include <vector>

namespace Korva::Audio::DSP {

// A filter made of other filters, its sub-filters, kept as an ordered list
// of items. It shows one set of input and output lists, whose entries are its
// own descriptions or references to a sub-filter's entries, translates its
// property values into each sub-filter's (linear mappings, fixed values,
// bypass switching) and gathers the sub-filters' outputs. Processing, latency,
// tail and cloning are the derived class's.
//
// Derived constructors add the sub-filters and fill the exposed lists (the
// mapping operations below); after that the lists only grow. No lock: the
// owner serialises every call. SetProperties and the variation mapping
// allocate nothing after Initialize.
class CAggregateFilter : public virtual IFilter
{
public:
  using CParamInfos = CBaseCoreDSPFilter::CParamInfos;
  using CStringInfos = CBaseCoreDSPFilter::CStringInfos;
  using CCurveInfos = CBaseCoreDSPFilter::CCurveInfos;
  using CSurfaceInfos = CBaseCoreDSPFilter::CSurfaceInfos;
  using CCustomPropertyInfos = CBaseCoreDSPFilter::CCustomPropertyInfos;
  template <class I>
  using TExposed = Containers::TConstVectorMapper<I>;
  using CMappedItems = Core::TDynamicVector<MappedFilterItem, Core::CStepGrowthStrategy, Core::TMemoryCopier>;
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;
  using CMetadata = Runtime::IClonableNamedObjectsFactory;

  // Explicit, so that a plain int is not silently converted to an aggregate. IFilter is a virtual
  // base, so it is constructed by the most derived class and not from here.
  explicit CAggregateFilter(int capacity);
  // An independent aggregate: every sub-filter cloned, every exposed entry
  // pointed at the copy's own descriptions or the copy's sub-filters.
  CAggregateFilter(const CAggregateFilter& source);
  // Assignment would have to replace the items while exposed entries still refer to them, so
  // copying is possible only by construction. Declaring the copy constructor also suppresses the
  // implicit move, which means that a move falls back to a full copy.
  CAggregateFilter& operator=(const CAggregateFilter&) = delete;
  ~CAggregateFilter() override;

  // Items.
  int AddFilter(IFilter* filter, bool owned);
  int GetItemsCount() const { return static_cast<int>(m_items.size()); }
  // Unchecked: position must lie in 0 to GetItemsCount() - 1. With three items, 0 to 2 are valid,
  // and -1 turns into the largest size_t and reads far past the end. Items are held by pointer, so
  // the returned reference survives later AddFilter calls.
  CFilterItem& GetItem(int position) { return *m_items[static_cast<size_t>(position)]; }
  const CFilterItem& GetItem(int position) const { return *m_items[static_cast<size_t>(position)]; }
  // One buffer shared by the whole aggregate, not one for each item. What was written for one
  // sub-filter must be used before the buffer is filled for the next, and a reference to it must
  // not be kept as a snapshot.
  CFilterProperties& GetScratchProperties() { return m_scratchProperties; }
  CFilterPropertiesVariations& GetScratchVariations() { return m_scratchVariations; }
  void SetKeepProcessing(bool keep) { m_keepProcessing = keep; }
  bool IsKeepProcessing() const { return m_keepProcessing; }
  bool IsBypassed() const { return m_bypassed; }
  // Stores the value only; the call does not pass it on to the items.
  void SetBypassRampTime(double milliseconds) { m_bypassRampTime = milliseconds; }
  double GetSampleRate() const { return m_sampleRate; }
  int GetInputsCount() const { return m_inputsCount; }
  int GetOutputsCount() const { return m_outputsCount; }

  // IFilter.
  const IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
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
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  const IIOConfiguration& GetCurrentIOConfiguration() const override;
  bool NeedsProcessing(const FilterProcessRecord& record) const override;
  void SetSuspended(bool suspended) override;
  void Reset() override;
  // A fixed answer that does not ask the sub-filters. A derived filter that emits MIDI has to
  // override it, or callers will see it as producing none.
  bool ProducesMIDI() const override { return false; }
  // Records the request and does nothing else; no sub-filter is told within this call. The flag is
  // private, so derived processing code reads it through IsBypassed.
  void SetBypass(bool bypassed) override { m_bypassed = bypassed; }
  bool IsSpilloverEnabled() const override;
  bool PassesMIDIWhenBypassed() const override;
  void OnHostEvent(int value) override;
  // Null here, together with the two empty methods that follow, means that the state of the
  // sub-filters is not gathered at this level. A derived filter that needs its state captured and
  // restored has to override all three together.
  Serialization::ISerializable* GetDSPState() override { return nullptr; }
  void CaptureDSPState() override {}
  void RestoreDSPState() override {}
  // No synchronisation object is offered, in keeping with the rule that the owner serialises the
  // calls. Callers must be ready for null.
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  bool UpdateOutputParams() override;
  bool UpdateOutputData() override;
  const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const override { return m_outputParams; }
  // Slot j belongs to description j of GetOutputParamsInfo. The reference stays the same for the
  // aggregate's lifetime, while the values behind it change as outputs are updated.
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputParamsValues; }
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const override
  {
    return m_privateOutputParams;
  }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_privateOutputParamsValues;
  }
  const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override { return m_outputStrings; }
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override
  {
    return m_outputStringsValues;
  }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_outputStringsDirty; }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override { return m_outputCurves; }
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override
  {
    return m_outputCurvesValues;
  }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_outputCurvesDirty; }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const override
  {
    return m_outputSurfaces;
  }
  const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const override
  {
    return m_outputSurfacesValues;
  }
  const DirtyFlags& GetOutputSurfacesDirtyFlags() const override { return m_outputSurfacesDirty; }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const override
  {
    return m_outputCustomProperties;
  }
  const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
  GetOutputCustomProperties() const override
  {
    return m_outputCustomPropertiesValues;
  }
  const DirtyFlags& GetOutputCustomPropertiesDirtyFlags() const override { return m_outputCustomPropertiesDirty; }
  void* GetReservedObject() const override { return nullptr; }
  int GetReservedIndex() const override { return -1; }

  // The aggregate's own operations.
  virtual void SetProductInfo(const IConstFilterProductInfo& info);
  // Also fixes the channel counts: later sub-filters no longer widen them.
  virtual void SetProcessInfo(const IProcessInfo& info);
  // The values and dirty flags the item's sub-filter is to receive; answers
  // whether any is dirty.
  virtual bool UpdateFilterProperties(int position, const IConstFilterProperties& source, CFilterProperties& target);
  // The counterpart of UpdateFilterProperties for variations, with the same direction of flow:
  // source is indexed like the exposed inputs, target like the inputs of the sub-filter at
  // position.
  virtual bool UpdateFilterPropertiesVariations(int position, const IConstFilterPropertiesVariations& source,
                                                CFilterPropertiesVariations& target);
  // The default ignores its argument and enables every sub-filter. An override can answer
  // differently for different items.
  virtual bool IsFilterEnabled(int) const { return true; }
  virtual bool HasOwnOutputData() const { return false; }
  // The record is passed as mutable so that an override can adjust what a single sub-filter is
  // initialised with, whereas the record handed to Initialize is const and shared by all of them.
  virtual void PrepareFilterInit(FilterInitRecord& record, int position);
  // Empty hook, so an override has no base behaviour to call.
  virtual void OnPropertiesChanged(const IConstFilterProperties&) {}

  // Set-up of the exposed lists, for derived constructors. Every operation
  // answering an index answers -1 and changes nothing when it has nothing to
  // act on. A prefix, a suffix or metadata (an empty prefix counts) makes a
  // renamed copy of the sub-filter's description; otherwise the entry shows
  // the sub-filter's own description.
  void ReserveInputParams(int count);
  // The index answered is what SetLastFilterParamMapping and SetLastFilterBypassParam take as
  // inputParamIndex. It stays valid afterwards because the exposed lists only grow.
  int AddInputParam(const DataModel::Objects::IConstParamInfo& info);
  int MapFilterParam(int position, int paramIndex, const DataModel::Objects::IConstParamInfo* info);
  int MapFilterPrivateParam(int position, int paramIndex, const DataModel::Objects::IConstParamInfo* info);
  // Like the other operations with Last in their name, it acts on the most recently added
  // sub-filter. Call it after that filter's AddFilter and before the next one, since later it
  // would reach a different filter.
  int MapLastFilterParam(int paramIndex, const DataModel::Objects::IConstParamInfo* info);
  int ExposeFilterParam(int position, int paramIndex, const char* prefix, const char* suffix,
                        const CMetadata* metadata);
  int ExposeLastFilterParam(int paramIndex, const char* prefix, const char* suffix, const CMetadata* metadata);
  int ExposeLastFilterParams(const char* prefix, const char* suffix, const CMetadata* metadata);
  int ExposeLastFilterPrivateParams(const char* prefix, const char* suffix, const CMetadata* metadata);
  int FixLastFilterParam(int paramIndex, double value);
  // Two index spaces meet here: paramIndex counts the sub-filter's own parameters, inputParamIndex
  // the aggregate's exposed ones. If two exposed parameters come from earlier filters, the last
  // filter's parameter 0 may well be driven by exposed parameter 2.
  int SetLastFilterParamMapping(int paramIndex, int inputParamIndex, double scale, double offset);
  // Returns nothing, so unlike its neighbours it cannot report through -1 that there was no
  // sub-filter to act on.
  void SetLastFilterBypassParam(int inputParamIndex, CFilterItem::BypassConverter converter);
  int AddLastFilterBypassParam(const char* name, bool defaultOn, const CMetadata* metadata);
  int MapFilterString(int position, int stringIndex, const DataModel::Objects::IConstStringInfo* info);
  int ExposeLastFilterStrings(const char* prefix, const char* suffix, const CMetadata* metadata);
  int MapFilterCustomProperty(int position, int propertyIndex,
                              const DataModel::Objects::IConstCustomPropertyInfo* info);
  int MapLastFilterCustomProperty(int propertyIndex, const DataModel::Objects::IConstCustomPropertyInfo* info);
  int ExposeLastFilterCustomProperties(const char* prefix, const char* suffix, const CMetadata* metadata);
  int ExposeLastFilterOutputParam(int index, const DataModel::Objects::IConstParamInfo* info);
  int ExposeLastFilterOutputParams(const char* prefix, const char* suffix);
  int ExposeLastFilterPrivateOutputParam(int index, const DataModel::Objects::IConstParamInfo* info);
  int ExposeLastFilterPrivateOutputParams(const char* prefix, const char* suffix);
  int ExposeLastFilterOutputString(int index, const DataModel::Objects::IConstStringInfo* info);
  int ExposeLastFilterOutputStrings(const char* prefix, const char* suffix);
  int ExposeLastFilterOutputCurve(int index, const DataModel::Objects::IConstCurveInfo* info);
  int ExposeLastFilterOutputCurves(const char* prefix, const char* suffix);
  int ExposeLastFilterOutputSurface(int index, const DataModel::Objects::IConstSurfaceInfo* info);
  int ExposeLastFilterOutputSurfaces(const char* prefix, const char* suffix);
  int ExposeLastFilterOutputCustomProperty(int index, const DataModel::Objects::IConstCustomPropertyInfo* info);
  int ExposeLastFilterOutputCustomProperties(const char* prefix, const char* suffix);
  int AddOutputCurve(const DataModel::Objects::IConstCurveInfo& info);
  int ExposeLastFilter(const char* prefix, const char* suffix);

  // The derived filter's own output curves (AddOutputCurve) change through
  // these.
  Containers::TPointersValueVector<const Math::IFunction>& GetOutputCurvesValues() { return m_outputCurvesValues; }
  // The flags share their index with the curve values. When a derived filter changes one of its
  // own curves, it should set the flag in that same slot, and leave alone the slots that belong to
  // curves exposed from sub-filters.
  CDirtyFlags& GetOutputCurvesDirty() { return m_outputCurvesDirty; }

private:
  // Selects which family of parallel output lists a shared helper works on. Params and
  // PrivateParams have no dirty-flag collection in this class; the other four kinds have one each.
  enum class EOutputKind
  {
    Params,
    PrivateParams,
    Strings,
    Curves,
    Surfaces,
    CustomProperties
  };

  // Gives a pointer and not a reference, so the Last operations can find out that there is nothing
  // to act on and answer -1.
  CFilterItem* GetLastItemWithFilter();
  bool HasFilterAt(int position) const;
  // Makes room in the shared scratch objects ahead of time, which is what lets SetProperties run
  // without allocating.
  void GrowScratch(const IFilter& filter);
  void GrowChannels(const IFilter& filter);
  // A null copy makes the new entry refer to list[index] itself; otherwise the description is
  // stored in own and the entry refers to it there.
  template <class I, class Own>
  int AppendExposed(TExposed<I>& exposed, Own& own, const Containers::IConstVector<I>& list, int index, const I* copy);
  // The description arrives as the common base type, so kind must agree with what info really
  // describes.
  int ExposeOutput(EOutputKind kind, int index, const DataModel::IConstObjectInfo* info);
  int ExposeOutputs(EOutputKind kind, const char* prefix, const char* suffix);
  // Reads the sub-filter's output into exposed slot j; with markDirty a set
  // sub-filter flag moves over. Answers whether a flag moved.
  bool TakeOutputValue(EOutputKind kind, int exposedIndex, bool markDirty);
  // Own output curves showing their description's default follow it when
  // the curve descriptions move (the collection grows by copying).
  std::vector<int> FindOwnCurveDefaults() const;
  // Second half of a pair: the indexes have to be collected with FindOwnCurveDefaults before the
  // descriptions move, because afterwards the old default can no longer be recognised by its
  // address.
  void RestoreOwnCurveDefaults(const std::vector<int>& indexes);
  // Copying the entries as they are would leave them referring to the source's descriptions, which
  // dangle once the source is destroyed. The items must be cloned and the own descriptions copied
  // first, since the entries are pointed into them.
  void RepointExposedLists(const CAggregateFilter& source);
  void CopyOutputValues(const CAggregateFilter& source);
  bool CopyOutputData(EOutputKind kind);

  // Declared ahead of the exposed lists and therefore destroyed after them, so owned sub-filters
  // outlive the entries that refer to their descriptions. A filter added with owned false must be
  // kept alive by its caller for as long as the aggregate uses it.
  std::vector<std::unique_ptr<CFilterItem>> m_items;
  CFilterProperties m_scratchProperties;
  CFilterPropertiesVariations m_scratchVariations;
  bool m_bypassed = false;
  // In milliseconds; the default of 20 spans 960 samples at 48 kHz.
  double m_bypassRampTime = 20.0;
  bool m_keepProcessing = false;
  // Storage for descriptions that belong to the aggregate: added ones and renamed copies. Growth
  // may move the elements, so the exposed entries that refer to them have to be kept in step.
  CParamInfos m_ownParams;
  CStringInfos m_ownStrings;
  CCurveInfos m_ownCurves;
  CSurfaceInfos m_ownSurfaces;
  CCustomPropertyInfos m_ownCustomProperties;
  // Starts at -1, which is no valid index, until a configuration is selected.
  int m_selectedIOConfigurationIndex = -1;
  CFilterProductInfo m_productInfo;
  TExposed<DataModel::Objects::IConstParamInfo> m_inputParams;
  TExposed<DataModel::Objects::IConstParamInfo> m_privateInputParams;
  TExposed<DataModel::Objects::IConstStringInfo> m_inputStrings;
  TExposed<DataModel::Objects::IConstCurveInfo> m_inputCurves;
  TExposed<DataModel::Objects::IConstSurfaceInfo> m_inputSurfaces;
  TExposed<DataModel::Objects::IConstCustomPropertyInfo> m_inputCustomProperties;
  TExposed<DataModel::Objects::IConstParamInfo> m_outputParams;
  TExposed<DataModel::Objects::IConstParamInfo> m_privateOutputParams;
  TExposed<DataModel::Objects::IConstStringInfo> m_outputStrings;
  TExposed<DataModel::Objects::IConstCurveInfo> m_outputCurves;
  TExposed<DataModel::Objects::IConstSurfaceInfo> m_outputSurfaces;
  TExposed<DataModel::Objects::IConstCustomPropertyInfo> m_outputCustomProperties;
  // Records for each exposed slot which sub-filter output feeds it. If the first sub-filter
  // exposes two output parameters and the second three, slots 0 and 1 belong to the first and slot
  // 4 is the second's output 2.
  CMappedItems m_mappedOutputParams;
  CMappedItems m_mappedPrivateOutputParams;
  CMappedItems m_mappedOutputStrings;
  CMappedItems m_mappedOutputCurves;
  CMappedItems m_mappedOutputSurfaces;
  CMappedItems m_mappedOutputCustomProperties;
  CProcessInfo m_processInfo;
  // While set, added sub-filters may widen the channel counts; SetProcessInfo ends that for both
  // directions.
  bool m_growInputs = true;
  bool m_growOutputs = true;
  CDynamicParamsValues m_privateOutputParamsValues;
  CDynamicParamsValues m_outputParamsValues;
  // Holds pointers and not text, so each string must stay alive at its source while it is listed.
  Containers::ValueVector<const char*> m_outputStringsValues;
  Containers::TPointersValueVector<const Math::IFunction> m_outputCurvesValues;
  Containers::TPointersValueVector<const Math::IBinaryFunction> m_outputSurfacesValues;
  Containers::TPointersValueVector<const DataModel::Objects::IDynamicPropertyValue> m_outputCustomPropertiesValues;
  CDirtyFlags m_outputStringsDirty;
  CDirtyFlags m_outputCurvesDirty;
  CDirtyFlags m_outputSurfacesDirty;
  CDirtyFlags m_outputCustomPropertiesDirty;
  int m_inputsCount = 0;
  int m_outputsCount = 0;
  // Zero until a rate has been supplied, so do not divide by GetSampleRate() before Initialize.
  double m_sampleRate = 0.0;
  bool m_outputParamsPolled = false;
  bool m_outputDataPolled = false;
};

} // namespace Korva::Audio::DSP
