/*
 * Presents a group of sub-filters as one filter, whose exposed lists point into the sub-filters or
 * into the aggregate's own collections. AddFilter fills the item list and grows the shared scratch
 * properties, and Initialize prepares each sub-filter. SetProperties then maps incoming values
 * through the scratch set into one sub-filter after another, while UpdateOutputParams and
 * UpdateOutputData poll the sub-filters and fetch their results through TakeOutputValue. Because
 * one scratch set serves every item in turn, property mapping must not run on two threads at once.
 */
#include "Korva/Audio/DSP/Composites/CAggregateFilter.h"

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

void SetFlag(Core::CDirty& flag, bool dirty)
{
  if (dirty)
    flag.SetDirty();
  else
    flag.ClearDirty();
}

// An index outside the list counts as clean, so unmapped entries (-1) and flag lists shorter than
// the values need no check by the caller.
bool IsFlagSet(const Containers::IConstVector<Core::IDirty>& flags, int index)
{
  return index >= 0 && index < flags.GetCount() && flags.GetAt(index)->IsDirty();
}

// Resizes a group of shared objects without giving up its storage: the
// property computation shrinks and grows the scratch groups item by item on
// the processing thread. Slots dropped or added hold no reference.
template <class T>
void SetObjectsCount(Containers::IValueVector<Core::IRefCountItem<T>*>& values, int count)
{
  // The cast is to a reference: a list of another implementation throws std::bad_cast instead of
  // being resized wrongly.
  auto& items = dynamic_cast<CFilterProperties::TItems<T>&>(values);
  const int previous = items.GetCount();
  // Dropped slots are emptied while they still lie within the count. The storage stays after the
  // resize, so a pointer left there would keep its object alive out of reach.
  for (int index = count; index < previous; ++index)
    items.SetValue(index, nullptr);
  items.GetHolders().SetSize(count, /*allowShrink=*/false);
  for (int index = previous; index < count; ++index)
    items.SetValue(index, nullptr);
}

// Resizes the dirty flags and the values of one group together, since the mapping code writes both
// under the same index.
void SetGroupCount(CFilterProperties& properties, int group, int count)
{
  properties.GetFlags(group).SetSize(count, false);
  switch (group)
  {
  case kInputParamsGroup:
  case kPrivateInputParamsGroup: properties.GetParams(group).SetSize(count); break;
  case kInputStringsGroup: SetObjectsCount(properties.GetInputStringsValues(), count); break;
  case kInputCurvesGroup: SetObjectsCount(properties.GetInputCurves(), count); break;
  case kInputSurfacesGroup: SetObjectsCount(properties.GetInputSurfaces(), count); break;
  case kInputCustomPropertiesGroup: SetObjectsCount(properties.GetInputCustomProperties(), count); break;
  default: break;
  }
}

// Sizes come from the filter's descriptions, not from its current values; a group without a list
// here counts as empty.
int GetListCount(const IFilter& filter, int group)
{
  switch (group)
  {
  case kInputParamsGroup: return filter.GetInputParamsInfo().GetCount();
  case kPrivateInputParamsGroup: return filter.GetPrivateInputParamsInfo().GetCount();
  case kInputStringsGroup: return filter.GetInputStringsInfo().GetCount();
  case kInputCurvesGroup: return filter.GetInputCurvesInfo().GetCount();
  case kInputSurfacesGroup: return filter.GetInputSurfacesInfo().GetCount();
  case kInputCustomPropertiesGroup: return filter.GetInputCustomPropertiesInfo().GetCount();
  default: return 0;
  }
}

// Parameters or private parameters of one item, step 2 or 3 of the
// property computation.
bool MapParams(CFilterItem::TTable<CFilterParamMapper>& mappings, bool force, const IConstFilterProperties& source,
               int group, CFilterProperties& target)
{
  const Containers::IConstValueVector<double>& values =
      group == kInputParamsGroup ? source.GetInputParamsValues() : source.GetPrivateInputParamsValues();
  const Containers::IConstVector<Core::IDirty>& flags = source.GetDirtyFlags(group);
  const int count = mappings.GetCount();
  SetGroupCount(target, group, count);
  CDynamicParamsValues& targetValues = target.GetParams(group);
  CFilterProperties::CDirtyFlags& targetFlags = target.GetFlags(group);
  bool anyDirty = false;
  for (int index = 0; index < count; ++index)
  {
    CFilterParamMapper& mapping = mappings[index];
    // A mapping edited since the last pass makes its target dirty even when the source value
    // itself has not moved.
    bool dirty = force || mapping.changed;
    // An entry without a valid source index yields the offset alone, which is how a constant is
    // fed to a parameter. With scale 24 and offset -12, a source value of 0.75 gives 6, and an
    // unmapped entry gives -12.
    double value = mapping.offset;
    if (mapping.index >= 0 && mapping.index < values.GetCount())
    {
      value = values.GetValue(mapping.index) * mapping.scale + mapping.offset;
      dirty = dirty || IsFlagSet(flags, mapping.index);
    }
    targetValues.SetValue(index, value);
    SetFlag(targetFlags.GetItem(index), dirty);
    // The edit is consumed here; the next pass is dirty through the source flag or force alone.
    mapping.changed = false;
    anyDirty = anyDirty || dirty;
  }
  return anyDirty;
}

// Copies the exposed entries of one list, pointing every entry at the copy's
// own collection or at the same list of the copy's sub-filter.
template <class I, class Items>
void CopyExposed(Containers::TConstVectorMapper<I>& target, const Containers::TConstVectorMapper<I>& source,
                 const Containers::IConstVector<I>& sourceOwn, const Containers::IConstVector<I>& targetOwn,
                 const Items& sourceItems, const Items& targetItems,
                 const Containers::IConstVector<I>& (IFilter::*list)() const)
{
  // Entries are matched by the address of the list they refer to. Copied unchanged, they would
  // still point into the source aggregate and dangle once it is destroyed.
  target.SetEntriesCount(source.GetEntriesCount());
  for (int index = 0; index < source.GetEntriesCount(); ++index)
  {
    const auto& entry = source.GetEntry(index);
    const Containers::IConstVector<I>* vector = entry.vector;
    if (vector == &sourceOwn)
      vector = &targetOwn;
    else
    {
      // The position of the matching sub-filter is reused on the target side, so both item lists
      // must have the same order and the target's items must already hold their filters.
      for (size_t item = 0; item < sourceItems.size(); ++item)
      {
        const IFilter* filter = sourceItems[item]->GetFilter();
        if (filter != nullptr && vector == &(filter->*list)())
        {
          vector = &(targetItems[item]->GetFilter()->*list)();
          break;
        }
      }
    }
    // The index within the list stays the same, and a list that belongs to neither the source nor
    // one of its sub-filters is kept as it is.
    target.SetEntry(index, vector, entry.index);
  }
}

template <class Collection>
void CopyCollection(Collection& collection, const Collection& source)
{
  collection.SetSize(source.GetCount());
  for (int index = 0; index < source.GetCount(); ++index)
    collection.GetItem(index) = source.GetItem(index);
}

} // namespace

// Reserves room for the expected number of items; a negative capacity counts as 0, since the cast
// to size_t would otherwise turn it into a huge request.
CAggregateFilter::CAggregateFilter(int capacity)
{
  m_items.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

// Members that hold plain values are copied in the initializer list. The items and what points
// into them follow in the body, because their addresses differ between the two aggregates.
CAggregateFilter::CAggregateFilter(const CAggregateFilter& source)
    : IFilter(), m_scratchProperties(source.m_scratchProperties), m_scratchVariations(source.m_scratchVariations),
      m_bypassed(source.m_bypassed), m_bypassRampTime(source.m_bypassRampTime),
      m_selectedIOConfigurationIndex(source.m_selectedIOConfigurationIndex), m_productInfo(source.m_productInfo),
      m_mappedOutputParams(source.m_mappedOutputParams),
      m_mappedPrivateOutputParams(source.m_mappedPrivateOutputParams),
      m_mappedOutputStrings(source.m_mappedOutputStrings), m_mappedOutputCurves(source.m_mappedOutputCurves),
      m_mappedOutputSurfaces(source.m_mappedOutputSurfaces),
      m_mappedOutputCustomProperties(source.m_mappedOutputCustomProperties), m_processInfo(source.m_processInfo),
      m_growInputs(source.m_growInputs), m_growOutputs(source.m_growOutputs),
      m_privateOutputParamsValues(source.m_privateOutputParamsValues),
      m_outputParamsValues(source.m_outputParamsValues), m_inputsCount(source.m_inputsCount),
      m_outputsCount(source.m_outputsCount), m_sampleRate(source.m_sampleRate),
      m_outputParamsPolled(source.m_outputParamsPolled),
      m_outputDataPolled(source.m_outputDataPolled)
{
  // Each item is copied into an object of its own and keeps its position, on which the mapped
  // tables and RepointExposedLists rely.
  m_items.reserve(source.m_items.capacity());
  for (const std::unique_ptr<CFilterItem>& item : source.m_items)
    m_items.push_back(std::make_unique<CFilterItem>(*item));
  CopyCollection(m_ownParams, source.m_ownParams);
  CopyCollection(m_ownStrings, source.m_ownStrings);
  CopyCollection(m_ownCurves, source.m_ownCurves);
  CopyCollection(m_ownSurfaces, source.m_ownSurfaces);
  CopyCollection(m_ownCustomProperties, source.m_ownCustomProperties);
  CopyCollection(m_outputStringsDirty, source.m_outputStringsDirty);
  CopyCollection(m_outputCurvesDirty, source.m_outputCurvesDirty);
  CopyCollection(m_outputSurfacesDirty, source.m_outputSurfacesDirty);
  CopyCollection(m_outputCustomPropertiesDirty, source.m_outputCustomPropertiesDirty);
  // Needs the items and own collections copied above, whose addresses replace those of the source.
  // It must come before CopyOutputValues, which reads default curves through the exposed list
  // m_outputCurves.
  RepointExposedLists(source);
  CopyOutputValues(source);
}

CAggregateFilter::~CAggregateFilter()
{
  // The exposed lists refer to the sub-filters: the items go last.
  m_items.clear();
}

// Rebuilds the twelve exposed lists for the copy. Each call names the getter through which a
// sub-filter publishes the same list, and it must match the list being copied, or no address is
// found and the entry stays on the source. The own collections are shared: m_ownParams backs all
// four parameter lists, and each other kind backs its input and its output list.
void CAggregateFilter::RepointExposedLists(const CAggregateFilter& source)
{
  const auto& from = source.m_items;
  const auto& to = m_items;
  CopyExposed(m_inputParams, source.m_inputParams, source.m_ownParams, m_ownParams, from, to,
              &IFilter::GetInputParamsInfo);
  CopyExposed(m_privateInputParams, source.m_privateInputParams, source.m_ownParams, m_ownParams, from, to,
              &IFilter::GetPrivateInputParamsInfo);
  CopyExposed(m_inputStrings, source.m_inputStrings, source.m_ownStrings, m_ownStrings, from, to,
              &IFilter::GetInputStringsInfo);
  CopyExposed(m_inputCurves, source.m_inputCurves, source.m_ownCurves, m_ownCurves, from, to,
              &IFilter::GetInputCurvesInfo);
  CopyExposed(m_inputSurfaces, source.m_inputSurfaces, source.m_ownSurfaces, m_ownSurfaces, from, to,
              &IFilter::GetInputSurfacesInfo);
  CopyExposed(m_inputCustomProperties, source.m_inputCustomProperties, source.m_ownCustomProperties,
              m_ownCustomProperties, from, to, &IFilter::GetInputCustomPropertiesInfo);
  CopyExposed(m_outputParams, source.m_outputParams, source.m_ownParams, m_ownParams, from, to,
              &IFilter::GetOutputParamsInfo);
  CopyExposed(m_privateOutputParams, source.m_privateOutputParams, source.m_ownParams, m_ownParams, from, to,
              &IFilter::GetPrivateOutputParamsInfo);
  CopyExposed(m_outputStrings, source.m_outputStrings, source.m_ownStrings, m_ownStrings, from, to,
              &IFilter::GetOutputStringsInfo);
  CopyExposed(m_outputCurves, source.m_outputCurves, source.m_ownCurves, m_ownCurves, from, to,
              &IFilter::GetOutputCurvesInfo);
  CopyExposed(m_outputSurfaces, source.m_outputSurfaces, source.m_ownSurfaces, m_ownSurfaces, from, to,
              &IFilter::GetOutputSurfacesInfo);
  CopyExposed(m_outputCustomProperties, source.m_outputCustomProperties, source.m_ownCustomProperties,
              m_ownCustomProperties, from, to, &IFilter::GetOutputCustomPropertiesInfo);
}

// Fills the output lists from the copied sub-filters instead of from the source, whose curves,
// surfaces and custom properties are held by address and belong to the source's own sub-filters.
void CAggregateFilter::CopyOutputValues(const CAggregateFilter& source)
{
  m_outputStringsValues.SetCount(source.m_outputStringsValues.GetCount());
  // Pointers start as null so that an entry that TakeOutputValue leaves alone does not hold an
  // indeterminate address.
  m_outputCurvesValues.GetPointers().SetSizeAndFill(source.m_outputCurvesValues.GetCount(), nullptr);
  m_outputSurfacesValues.GetPointers().SetSizeAndFill(source.m_outputSurfacesValues.GetCount(), nullptr);
  m_outputCustomPropertiesValues.GetPointers().SetSizeAndFill(source.m_outputCustomPropertiesValues.GetCount(),
                                                              nullptr);
  // Nothing is marked or acknowledged while copying: the dirty flags were copied before, and the
  // flags of the sub-filters stay set for the next UpdateOutputData.
  for (int index = 0; index < m_outputStringsValues.GetCount(); ++index)
    TakeOutputValue(EOutputKind::Strings, index, /*markDirty=*/false);
  for (int index = 0; index < m_outputCurvesValues.GetCount(); ++index)
  {
    // A curve of the aggregate itself starts from its description's default
    // until the derived filter sets it, so that reading it is always safe.
    if (m_mappedOutputCurves[index].filterIndex < 0)
      m_outputCurvesValues.GetPointers()[index] = &m_outputCurves.GetAt(index)->GetDefaultFunction();
    else
      TakeOutputValue(EOutputKind::Curves, index, false);
  }
  // Entries with a negative filterIndex are passed over by TakeOutputValue and stay null, unlike
  // the curves above, which get a default.
  for (int index = 0; index < m_outputSurfacesValues.GetCount(); ++index)
    TakeOutputValue(EOutputKind::Surfaces, index, false);
  for (int index = 0; index < m_outputCustomPropertiesValues.GetCount(); ++index)
    TakeOutputValue(EOutputKind::CustomProperties, index, false);
}

// --- Items -------------------------------------------------------------------

int CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
  // The count before the insertion is the index of the new item, and callers use it as its
  // position. A null filter still takes a position, so later positions do not depend on whether a
  // slot is filled.
  const int position = GetItemsCount();
  // Items are held by pointer: growing the list moves pointers only.
  m_items.push_back(std::make_unique<CFilterItem>());
  CFilterItem& item = *m_items.back();
  item.SetFilter(filter, owned);
  if (filter != nullptr)
  {
    // Done while the aggregate is being built, so that the scratch groups already have their
    // largest size when properties are mapped during processing.
    GrowScratch(*filter);
    GrowChannels(*filter);
  }
  return position;
}

// Raises each scratch group to the largest count among the sub-filters and does not shrink it:
// filters with 3, 5 and 2 parameters leave room for 5. The start and end sets of the variations
// need the same room, as UpdateFilterProperties writes into them too.
void CAggregateFilter::GrowScratch(const IFilter& filter)
{
  for (CFilterProperties* properties :
       {&m_scratchProperties, &m_scratchVariations.GetStart(), &m_scratchVariations.GetEnd()})
  {
    for (int group = 0; group < kPropertyGroupsCount; ++group)
    {
      const int count = GetListCount(filter, group);
      if (count > properties->GetCount(group))
        SetGroupCount(*properties, group, count);
    }
  }
}

// Until SetProcessInfo fixes the channels, the aggregate is as wide as its widest sub-filter:
// adding one with 2 inputs and then one with 1 leaves 2.
void CAggregateFilter::GrowChannels(const IFilter& filter)
{
  const IProcessInfo& processInfo = filter.GetProcessInfo();
  if (m_growInputs)
  {
    const int inputs = processInfo.GetInputsInfo().GetCount();
    if (inputs > m_processInfo.GetInputsCount())
      m_processInfo.GetInputs().SetSize(inputs);
  }
  if (m_growOutputs)
  {
    const int outputs = processInfo.GetOutputsInfo().GetCount();
    if (outputs > m_processInfo.GetOutputsCount())
      m_processInfo.GetOutputs().SetSize(outputs);
  }
}

// The range is tested before the item is touched, so the negative filterIndex of an entry owned by
// the aggregate itself can be passed in and yields false.
bool CAggregateFilter::HasFilterAt(int position) const
{
  return position >= 0 && position < GetItemsCount() && GetItem(position).GetFilter() != nullptr;
}

// Looks at the last item alone: when that slot is empty the answer is null, even if earlier items
// hold filters.
CFilterItem* CAggregateFilter::GetLastItemWithFilter()
{
  if (m_items.empty() || m_items.back()->GetFilter() == nullptr)
    return nullptr;
  return m_items.back().get();
}

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo& info)
{
  m_productInfo.CopyFrom(info);
}

// An explicit description is final: clearing both grow flags keeps a later AddFilter from widening
// the channel lists again.
void CAggregateFilter::SetProcessInfo(const IProcessInfo& info)
{
  m_processInfo = CProcessInfo(info);
  m_growInputs = false;
  m_growOutputs = false;
}

// --- Initialisation ----------------------------------------------------------

void CAggregateFilter::Initialize(const FilterInitRecord& record, double sampleRate)
{
  // Both members are set before anything else because GetCurrentIOConfiguration reads the index
  // and PrepareFilterInit reads the sample rate.
  m_sampleRate = sampleRate;
  m_selectedIOConfigurationIndex = record.ioConfigurationIndex;
  const IIOConfiguration& configuration = GetCurrentIOConfiguration();
  // A negative count means unspecified and is replaced by the channel count of the selected
  // configuration; 0 is a valid count and is kept.
  m_inputsCount = record.inputsCount >= 0 ? record.inputsCount : configuration.GetInputsInfo().GetCount();
  m_outputsCount = record.outputsCount >= 0 ? record.outputsCount : configuration.GetOutputsInfo().GetCount();
  for (int position = 0; position < GetItemsCount(); ++position)
  {
    CFilterItem& item = GetItem(position);
    // Makes the next property pass send every value, changed or not, since a newly initialized
    // filter may not hold them. Set before the null test, so an empty slot is marked as well.
    item.forceDirty = true;
    IFilter* filter = item.GetFilter();
    if (filter == nullptr)
      continue;
    // Each sub-filter starts from a fresh copy, so what is mapped for one does not reach the next.
    // The configuration index is reset because the aggregate's index refers to its own list, not
    // to that of the sub-filter.
    FilterInitRecord filterRecord = record;
    filterRecord.ioConfigurationIndex = -1;
    PrepareFilterInit(filterRecord, position);
    filter->Initialize(filterRecord, sampleRate);
    // Prepared after the filter itself, and with the block size of the aggregate rather than one
    // that an adjuster mapped for the filter. The size and rate used are remembered in the item.
    if (item.bypassManager != nullptr)
    {
      item.bypassManager->Prepare(filter, record.maxBlockSize, sampleRate);
      item.bypassManager->SetRampTime(m_bypassRampTime);
      item.preparedBlockSize = record.maxBlockSize;
      item.preparedSampleRate = sampleRate;
    }
    // Read after the filter's Initialize, which is where a filter selects its configuration, as
    // this class does above.
    item.ioConfiguration = &filter->GetCurrentIOConfiguration();
    item.inputsCount =
        filterRecord.inputsCount >= 0 ? filterRecord.inputsCount : item.ioConfiguration->GetInputsInfo().GetCount();
    item.outputsCount =
        filterRecord.outputsCount >= 0 ? filterRecord.outputsCount : item.ioConfiguration->GetOutputsInfo().GetCount();
  }
  // Room for every entry the per-block mapping can need: entries beyond the
  // count keep their storage.
  const int reserve = std::max(record.variationReserve, 0);
  // Entries are created up to the reserve, given their parameter storage and then cut back to a
  // count of 0. With a reserve of 8, a block with up to 8 variations finds its entries ready. The
  // two parameter groups alone hold increments, so the inner sizing stops at the private
  // parameters.
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    CFilterPropertiesVariations::CVariations& entries = m_scratchVariations.GetVariationEntries(group);
    entries.SetSize(std::max(reserve, entries.GetCount()), false);
    if (group <= kPrivateInputParamsGroup)
      for (int entry = 0; entry < entries.GetCount(); ++entry)
        entries.GetItem(entry).SetSize(
            std::max(entries.GetItem(entry).GetCount(), m_scratchProperties.GetCount(group)));
    entries.SetSize(0, false);
  }
  // Comes after the loop because SetProperties passes the defaults straight on to the sub-filters,
  // which must be initialized by then. This pass also uses up the forceDirty marks set above.
  if (record.applyDefaults)
  {
    CFilterProperties defaults;
    defaults.InitFromFilter(*this);
    SetProperties(defaults);
  }
  // Makes the next poll read every sub-filter, including disabled ones, so that no exposed output
  // keeps a value from before the initialization.
  m_outputParamsPolled = false;
  m_outputDataPolled = false;
}

// Completes the record for one sub-filter in three steps: open channel counts are taken from the
// aggregate's configuration, an adjuster may remap them, and a configuration of the sub-filter is
// selected from the result. Initialize reads the counts back from the record afterwards. A
// position without a filter leaves the record unchanged.
void CAggregateFilter::PrepareFilterInit(FilterInitRecord& record, int position)
{
  if (!HasFilterAt(position))
    return;
  const CFilterItem& item = GetItem(position);
  const IIOConfiguration& configuration = GetCurrentIOConfiguration();
  if (record.inputsCount < 0)
    record.inputsCount = configuration.GetInputsInfo().GetCount();
  if (record.outputsCount < 0)
    record.outputsCount = configuration.GetOutputsInfo().GetCount();
  const IProcessInfo& processInfo = item.GetFilter()->GetProcessInfo();
  if (item.ioAdjuster != nullptr)
  {
    AudioInitSettings settings;
    settings.sampleRate = m_sampleRate;
    settings.maxBlockSize = record.maxBlockSize;
    settings.inputsCount = record.inputsCount;
    settings.outputsCount = record.outputsCount;
    settings.inputBusesCount = 0;
    settings.outputBusesCount = 0;
    settings.offline = false;
    // Of the adjuster's answer, the two channel counts and the block size are taken over; the
    // sample rate and the rest of the record stay as they were.
    const AudioInitSettings mapped = item.ioAdjuster->Map(processInfo, settings);
    record.inputsCount = mapped.inputsCount;
    record.outputsCount = mapped.outputsCount;
    record.maxBlockSize = mapped.maxBlockSize;
  }
  // Runs with or without an adjuster, since Initialize has reset the configuration index to -1. It
  // has to follow the mapping, so that the choice is made on the final channel counts.
  SelectIOConfiguration(processInfo, record);
}

const IIOConfiguration& CAggregateFilter::GetCurrentIOConfiguration() const
{
  return GetIOConfigurationAt(m_processInfo, m_selectedIOConfigurationIndex);
}

// --- Properties --------------------------------------------------------------

void CAggregateFilter::SetProperties(const IConstFilterProperties& properties)
{
  // When HasDirtyProperties finds nothing, even a pending forceDirty waits for a later call.
  if (!HasDirtyProperties(properties))
    return;
  for (int position = 0; position < GetItemsCount(); ++position)
  {
    IFilter* filter = GetItem(position).GetFilter();
    if (filter == nullptr)
      continue;
    // The scratch set is overwritten for each item, so the sub-filter must take what it needs
    // during the call. A filter for which nothing is dirty is not called at all.
    if (UpdateFilterProperties(position, properties, m_scratchProperties))
      filter->SetProperties(m_scratchProperties);
    // Done whether or not the filter was called, because the mapping has already stored pointers
    // to shared objects, which would otherwise be held until the next pass.
    m_scratchProperties.ReleaseReferences();
  }
  // Comes last, so that the sub-filters already have the new values when the aggregate reacts.
  OnPropertiesChanged(properties);
}

// Fills target with the properties of one sub-filter, sized to that filter's lists, and returns
// whether any entry is dirty. The call changes the item too: it updates the bypass state and uses
// up the changed marks and forceDirty, so a second call with the same source reports less.
bool CAggregateFilter::UpdateFilterProperties(int position, const IConstFilterProperties& source,
                                              CFilterProperties& target)
{
  if (!HasFilterAt(position))
    return false;
  CFilterItem& item = GetItem(position);
  const IFilter& filter = *item.GetFilter();
  const bool force = item.forceDirty;

  // The bypass switch is read on each pass, without looking at its dirty flag. Without a
  // converter, a value below 0.5 bypasses: 0 is bypassed, 1 is active. A converter answers the
  // opposite question, whether the filter is active, hence the negation.
  if (item.bypassParamIndex >= 0 && item.bypassManager != nullptr &&
      item.bypassParamIndex < source.GetInputParamsValues().GetCount())
  {
    const double value = source.GetInputParamsValues().GetValue(item.bypassParamIndex);
    item.bypassed = item.bypassConverter != nullptr ? !item.bypassConverter(value) : value < 0.5;
    item.bypassManager->SetBypass(item.bypassed);
  }

  bool anyDirty = MapParams(item.paramMappings, force, source, kInputParamsGroup, target);
  // The call stands left of the operator: the other way round, a dirty parameter would
  // short-circuit it and leave the private parameters of the target unmapped.
  anyDirty = MapParams(item.privateParamMappings, force, source, kPrivateInputParamsGroup, target) || anyDirty;

  const int stringsCount = filter.GetInputStringsInfo().GetCount();
  SetGroupCount(target, kInputStringsGroup, stringsCount);
  const auto& sourceStrings = source.GetInputStringsValues();
  const auto& sourceStringFlags = source.GetDirtyFlags(kInputStringsGroup);
  for (int index = 0; index < stringsCount; ++index)
  {
    // A copy, with a default mapping for strings beyond the table, so the table may be shorter
    // than the filter's list.
    CFilterStringMapper mapping =
        index < item.stringMappings.GetCount() ? item.stringMappings[index] : CFilterStringMapper{};
    bool dirty = force || mapping.changed;
    TextItem* value = nullptr;
    // A mapped source string comes first, then the item's own value, and null when there is
    // neither.
    if (mapping.index >= 0 && mapping.index < sourceStrings.GetCount())
    {
      value = sourceStrings.GetValue(mapping.index);
      dirty = dirty || IsFlagSet(sourceStringFlags, mapping.index);
    }
    else if (index < item.ownValues.GetCount(kInputStringsGroup))
      value = item.ownValues.GetInputStringsValues().GetValue(index);
    target.GetInputStringsValues().SetValue(index, value);
    SetFlag(target.GetFlags(kInputStringsGroup).GetItem(index), dirty);
    // Written to the table itself, because mapping above is a copy.
    if (index < item.stringMappings.GetCount())
      item.stringMappings[index].changed = false;
    anyDirty = anyDirty || dirty;
  }

  const int curvesCount = filter.GetInputCurvesInfo().GetCount();
  SetGroupCount(target, kInputCurvesGroup, curvesCount);
  // Curves have no mapping to the source: they come from the item's own values or are null. They
  // are therefore dirty on a forced pass alone, and a changed own curve reaches the filter with
  // the next one.
  for (int index = 0; index < curvesCount; ++index)
  {
    const bool own = index < item.ownValues.GetCount(kInputCurvesGroup);
    target.GetInputCurves().SetValue(index, own ? item.ownValues.GetInputCurves().GetValue(index) : nullptr);
    SetFlag(target.GetFlags(kInputCurvesGroup).GetItem(index), force);
    anyDirty = anyDirty || force;
  }
  const int surfacesCount = filter.GetInputSurfacesInfo().GetCount();
  SetGroupCount(target, kInputSurfacesGroup, surfacesCount);
  // Surfaces follow the same rule as curves: own value or null, dirty when forced.
  for (int index = 0; index < surfacesCount; ++index)
  {
    const bool own = index < item.ownValues.GetCount(kInputSurfacesGroup);
    target.GetInputSurfaces().SetValue(index, own ? item.ownValues.GetInputSurfaces().GetValue(index) : nullptr);
    SetFlag(target.GetFlags(kInputSurfacesGroup).GetItem(index), force);
    anyDirty = anyDirty || force;
  }

  const int propertiesCount = filter.GetInputCustomPropertiesInfo().GetCount();
  SetGroupCount(target, kInputCustomPropertiesGroup, propertiesCount);
  const auto& sourceProperties = source.GetInputCustomProperties();
  const auto& sourcePropertyFlags = source.GetDirtyFlags(kInputCustomPropertiesGroup);
  for (int index = 0; index < propertiesCount; ++index)
  {
    // Custom properties are mapped by a bare index that carries no changed mark, so an edited map
    // shows up through a forced pass or a dirty source. An index of -1, or one beyond the source,
    // falls back to the item's own value.
    const int mapped = index < item.customPropertyMap.GetCount() ? item.customPropertyMap[index] : -1;
    bool dirty = force;
    CustomPropertyItem* value = nullptr;
    if (mapped >= 0 && mapped < sourceProperties.GetCount())
    {
      value = sourceProperties.GetValue(mapped);
      dirty = dirty || IsFlagSet(sourcePropertyFlags, mapped);
    }
    else if (index < item.ownValues.GetCount(kInputCustomPropertiesGroup))
      value = item.ownValues.GetInputCustomProperties().GetValue(index);
    target.GetInputCustomProperties().SetValue(index, value);
    SetFlag(target.GetFlags(kInputCustomPropertiesGroup).GetItem(index), dirty);
    anyDirty = anyDirty || dirty;
  }

  // Cleared at the end because every group above depends on it. A position without a filter
  // returns earlier and keeps its mark.
  item.forceDirty = false;
  return anyDirty;
}

bool CAggregateFilter::UpdateFilterPropertiesVariations(int position, const IConstFilterPropertiesVariations& source,
                                                        CFilterPropertiesVariations& target)
{
  if (!HasFilterAt(position))
    return false;
  // Both passes must run, hence two statements instead of one condition. The first uses up
  // forceDirty and the changed marks, so the end set is flagged by its own source alone, and a
  // bypass parameter leaves the state given by the end properties.
  const bool start = UpdateFilterProperties(position, source.GetStartProperties(), target.GetStart());
  const bool end = UpdateFilterProperties(position, source.GetEndProperties(), target.GetEnd());
  CFilterItem& item = GetItem(position);
  bool anyEntry = false;
  for (int group : {kInputParamsGroup, kPrivateInputParamsGroup})
  {
    // Increments go through the same tables as the values, so each one lands at the index of the
    // parameter it moves.
    const CFilterItem::TTable<CFilterParamMapper>& mappings =
        group == kInputParamsGroup ? item.paramMappings : item.privateParamMappings;
    const IConstFilterPropertiesVariations::Variations& sourceEntries = source.GetVariations(group);
    CFilterPropertiesVariations::CVariations& targetEntries = target.GetVariationEntries(group);
    targetEntries.SetSize(sourceEntries.GetCount(), false);
    for (int entry = 0; entry < sourceEntries.GetCount(); ++entry)
    {
      const Containers::IConstValueVector<double>& increments = *sourceEntries.GetAt(entry);
      CDynamicParamsValues& mapped = targetEntries.GetItem(entry);
      // Every mapped parameter gets an entry, with 0 for those that do not move. At scale 24 and
      // offset -12, a source increment of 0.1 becomes 2.4.
      mapped.SetSize(mappings.GetCount());
      for (int index = 0; index < mappings.GetCount(); ++index)
      {
        const CFilterParamMapper& mapping = mappings[index];
        const bool follows = mapping.index >= 0 && mapping.index < increments.GetCount();
        // The offset is a constant: it does not move.
        mapped.SetValue(index, follows ? increments.GetValue(mapping.index) * mapping.scale : 0.0);
      }
    }
    // An entry that moves only parameters this filter does not follow is all zeros after the
    // mapping. Trimming comes before the count is read, so such entries do not make the filter
    // look changed.
    CFilterPropertiesVariations::TrimZeroVariations(targetEntries);
    anyEntry = anyEntry || targetEntries.GetCount() > 0;
  }
  // Strings and objects have no increments; the reused target is emptied for them so that no
  // entries of an earlier use remain.
  for (int group = kInputStringsGroup; group < kPropertyGroupsCount; ++group)
    target.GetVariationEntries(group).SetSize(0, false);
  return start || end || anyEntry;
}

// --- Queries and forwarding --------------------------------------------------

bool CAggregateFilter::NeedsProcessing(const FilterProcessRecord& record) const
{
  // A block with input is processed without asking further. Without input, the aggregate goes on
  // while m_keepProcessing is set or an enabled sub-filter still wants to run.
  if (record.inputs != nullptr)
    return true;
  if (m_keepProcessing)
    return true;
  for (int position = 0; position < GetItemsCount(); ++position)
    if (IsFilterEnabled(position) && HasFilterAt(position) && GetItem(position).GetFilter()->NeedsProcessing(record))
      return true;
  return false;
}

// Goes to every sub-filter, enabled or not, so that one enabled later is in the same state as the
// others.
void CAggregateFilter::SetSuspended(bool suspended)
{
  for (const std::unique_ptr<CFilterItem>& item : m_items)
    if (item->GetFilter() != nullptr)
      item->GetFilter()->SetSuspended(suspended);
}

// The bypass managers are reset along with the filters, disabled items included, since each is
// separate from its filter and is not reached through it.
void CAggregateFilter::Reset()
{
  for (const std::unique_ptr<CFilterItem>& item : m_items)
  {
    if (item->GetFilter() != nullptr)
      item->GetFilter()->Reset();
    if (item->bypassManager != nullptr)
      item->bypassManager->Reset();
  }
}

// One enabled item is enough. Where a bypass manager exists it answers in place of its filter,
// because it decides what happens around the bypass.
bool CAggregateFilter::IsSpilloverEnabled() const
{
  for (int position = 0; position < GetItemsCount(); ++position)
  {
    if (!IsFilterEnabled(position) || !HasFilterAt(position))
      continue;
    const CFilterItem& item = GetItem(position);
    const bool spillover = item.bypassManager != nullptr ? item.bypassManager->IsSpilloverEnabled()
                                                         : item.GetFilter()->IsSpilloverEnabled();
    if (spillover)
      return true;
  }
  return false;
}

// Here a single refusal decides, and disabled sub-filters count as well. An aggregate without
// sub-filters answers true.
bool CAggregateFilter::PassesMIDIWhenBypassed() const
{
  for (const std::unique_ptr<CFilterItem>& item : m_items)
    if (item->GetFilter() != nullptr && !item->GetFilter()->PassesMIDIWhenBypassed())
      return false;
  return true;
}

void CAggregateFilter::OnHostEvent(int value)
{
  for (const std::unique_ptr<CFilterItem>& item : m_items)
    if (item->GetFilter() != nullptr)
      item->GetFilter()->OnHostEvent(value);
}

// --- Outputs -----------------------------------------------------------------

bool CAggregateFilter::TakeOutputValue(EOutputKind kind, int exposedIndex, bool markDirty)
{
  // The mapped table of a kind translates an exposed index into a sub-filter and an index in that
  // filter's list. The return value tells whether a dirty flag was moved, not whether a value was
  // copied.
  const CMappedItems* mapped = nullptr;
  switch (kind)
  {
  case EOutputKind::Params: mapped = &m_mappedOutputParams; break;
  case EOutputKind::PrivateParams: mapped = &m_mappedPrivateOutputParams; break;
  case EOutputKind::Strings: mapped = &m_mappedOutputStrings; break;
  case EOutputKind::Curves: mapped = &m_mappedOutputCurves; break;
  case EOutputKind::Surfaces: mapped = &m_mappedOutputSurfaces; break;
  case EOutputKind::CustomProperties: mapped = &m_mappedOutputCustomProperties; break;
  }
  const MappedFilterItem entry = (*mapped)[exposedIndex];
  // Entries of the aggregate itself have a negative filterIndex and end here, so a value it has
  // set for itself is not overwritten.
  if (!HasFilterAt(entry.filterIndex) || entry.index < 0)
    return false;
  IFilter& filter = *GetItem(entry.filterIndex).GetFilter();
  const int k = entry.index;
  const DirtyFlags* flags = nullptr;
  CDirtyFlags* ownFlags = nullptr;
  switch (kind)
  {
  case EOutputKind::Params:
    // Parameters carry no dirty flags, so both parameter kinds leave directly after the copy. If
    // the sub-filter has fewer values than its mapping expects, the earlier value stays.
    if (k < filter.GetOutputParamsValues().GetCount())
      m_outputParamsValues.SetValue(exposedIndex, filter.GetOutputParamsValues().GetValue(k));
    return false;
  case EOutputKind::PrivateParams:
    if (k < filter.GetPrivateOutputParamsValues().GetCount())
      m_privateOutputParamsValues.SetValue(exposedIndex, filter.GetPrivateOutputParamsValues().GetValue(k));
    return false;
  case EOutputKind::Strings:
    if (k < filter.GetOutputStringsValues().GetCount())
      m_outputStringsValues.SetValue(exposedIndex, filter.GetOutputStringsValues().GetValue(k));
    flags = &filter.GetOutputStringsDirtyFlags();
    ownFlags = &m_outputStringsDirty;
    break;
  case EOutputKind::Curves:
    // The address is stored, not a copy: the sub-filter remains the owner, and the entry is valid
    // as long as the sub-filter keeps that curve. Surfaces and custom properties work the same
    // way.
    if (k < filter.GetOutputCurves().GetCount())
      m_outputCurvesValues.GetPointers()[exposedIndex] = &filter.GetOutputCurves().GetValue(k);
    flags = &filter.GetOutputCurvesDirtyFlags();
    ownFlags = &m_outputCurvesDirty;
    break;
  case EOutputKind::Surfaces:
    if (k < filter.GetOutputSurfaces().GetCount())
      m_outputSurfacesValues.GetPointers()[exposedIndex] = &filter.GetOutputSurfaces().GetValue(k);
    flags = &filter.GetOutputSurfacesDirtyFlags();
    ownFlags = &m_outputSurfacesDirty;
    break;
  case EOutputKind::CustomProperties:
    if (k < filter.GetOutputCustomProperties().GetCount())
      m_outputCustomPropertiesValues.GetPointers()[exposedIndex] = &filter.GetOutputCustomProperties().GetValue(k);
    flags = &filter.GetOutputCustomPropertiesDirtyFlags();
    ownFlags = &m_outputCustomPropertiesDirty;
    break;
  }
  // Without markDirty the value is refreshed but the sub-filter's flag stays, so the change can
  // still be reported later.
  if (!markDirty || !IsFlagSet(*flags, k))
    return false;
  // The consumer of the sub-filter's outputs is this aggregate: it takes
  // the flag over, and its own consumer clears it.
  ownFlags->GetItem(exposedIndex).SetDirty();
  // The flags are published as const, hence the cast. Left set, the flag would be taken over again
  // on a later copy and one change reported repeatedly.
  const_cast<Core::IDirty*>(flags->GetAt(k))->ClearDirty();
  return true;
}

// Polls the sub-filters and copies their parameters into the exposed lists. The first call after
// Initialize includes disabled sub-filters and copies even if none reports a change; later calls
// leave the disabled ones out.
bool CAggregateFilter::UpdateOutputParams()
{
  bool changed = false;
  // The filter is called before the OR is evaluated, so one change does not keep the remaining
  // sub-filters from being polled.
  for (int position = 0; position < GetItemsCount(); ++position)
    if ((!m_outputParamsPolled || IsFilterEnabled(position)) && HasFilterAt(position))
      changed = GetItem(position).GetFilter()->UpdateOutputParams() || changed;
  if (!changed && m_outputParamsPolled)
    return false;
  bool copied = false;
  for (EOutputKind kind : {EOutputKind::Params, EOutputKind::PrivateParams})
  {
    const CMappedItems& mapped = kind == EOutputKind::Params ? m_mappedOutputParams : m_mappedPrivateOutputParams;
    for (int index = 0; index < mapped.GetCount(); ++index)
    {
      if (m_outputParamsPolled && !IsFilterEnabled(mapped[index].filterIndex))
        continue;
      TakeOutputValue(kind, index, false);
      // Counts entries visited, because TakeOutputValue returns false for parameters even when it
      // has copied one.
      copied = true;
    }
  }
  // Set after the loops, which still need the old value to recognise the first poll.
  m_outputParamsPolled = true;
  return copied;
}

bool CAggregateFilter::CopyOutputData(EOutputKind kind)
{
  const CMappedItems* mapped = kind == EOutputKind::Strings    ? &m_mappedOutputStrings
                               : kind == EOutputKind::Curves   ? &m_mappedOutputCurves
                               : kind == EOutputKind::Surfaces ? &m_mappedOutputSurfaces
                                                               : &m_mappedOutputCustomProperties;
  bool moved = false;
  for (int index = 0; index < mapped->GetCount(); ++index)
  {
    // The aggregate's own entries have no sub-filter to read from. On the first poll a disabled
    // sub-filter is read too, so that its entries have a value to show.
    const int filterIndex = (*mapped)[index].filterIndex;
    if (filterIndex < 0 || (m_outputDataPolled && !IsFilterEnabled(filterIndex)))
      continue;
    // Called before the OR, as every entry has to be refreshed even after one flag has moved.
    moved = TakeOutputValue(kind, index, /*markDirty=*/true) || moved;
  }
  return moved;
}

// Does for strings, curves, surfaces and custom properties what UpdateOutputParams does for
// parameters, with a first-poll mark of its own. The result is stricter: true requires a moved
// dirty flag or output data of the aggregate's own, so a first poll may copy everything and still
// return false.
bool CAggregateFilter::UpdateOutputData()
{
  bool changed = false;
  for (int position = 0; position < GetItemsCount(); ++position)
    if ((!m_outputDataPolled || IsFilterEnabled(position)) && HasFilterAt(position))
      changed = GetItem(position).GetFilter()->UpdateOutputData() || changed;
  // After the first poll, the aggregate's own output data is not asked about unless a sub-filter
  // reports a change.
  if (!changed && m_outputDataPolled)
    return false;
  bool result = HasOwnOutputData();
  for (EOutputKind kind :
       {EOutputKind::Strings, EOutputKind::Curves, EOutputKind::Surfaces, EOutputKind::CustomProperties})
    result = CopyOutputData(kind) || result;
  // CopyOutputData reads this mark to decide on disabled sub-filters, so it must not be set before
  // all four kinds are copied.
  m_outputDataPolled = true;
  return result;
}

} // namespace Korva::Audio::DSP
