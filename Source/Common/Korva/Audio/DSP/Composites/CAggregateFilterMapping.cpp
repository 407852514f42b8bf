// The operations of CAggregateFilter that fill its exposed lists, called by
// the constructors of derived filters.

#include "Korva/Audio/DSP/Composites/CAggregateFilter.h"

#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsFactoryAggregate.h"

#include <string>

namespace Korva::Audio::DSP {

namespace {

using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;
using CMetadata = Runtime::IClonableNamedObjectsFactory;

// An empty string still counts as a rename; only three nulls let the caller share the sub-filter's
// own description instead of storing a copy.
bool IsRenamed(const char* prefix, const char* suffix, const CMetadata* metadata)
{
  return prefix != nullptr || suffix != nullptr || metadata != nullptr;
}

// A full copy of a sub-filter's description, named prefix + name + suffix.
// Supplied metadata is looked up before the description's own.
template <class Item, class Info>
void MakeRenamedCopy(Item& copy, const Info& source, const char* prefix, const char* suffix, const CMetadata* metadata)
{
  // The copy has to come first, because it brings in the source's name and metadata, which the
  // steps below then replace or combine.
  copy.CopyFrom(source);
  if (metadata != nullptr)
  {
    // Read from the copy, so this is whatever metadata the source carried over. With none, the
    // supplied metadata is set directly and no aggregate is built.
    const CMetadata* previous = copy.GetMetadata();
    if (previous != nullptr)
    {
      auto* combined = new DataModel::Objects::CNamedObjectsFactoryAggregate();
      // Factories are added in lookup order: the supplied one goes first and so wins for a name
      // both can serve. Both are clones, and the copy owns the aggregate that holds them.
      combined->AddFactory(metadata->Clone());
      combined->AddFactory(previous->Clone());
      copy.AttachMetadata(combined, /*owned=*/true);
    }
    else
      copy.SetMetadata(metadata);
  }
  // Null parts count as empty. With prefix "Low ", name "Gain" and a null suffix the copy is
  // called "Low Gain".
  std::string name = prefix != nullptr ? prefix : "";
  name += source.GetName();
  name += suffix != nullptr ? suffix : "";
  copy.SetName(name.c_str());
}

// Stores a copy of info at the end of one of the aggregate's own lists and returns its index
// there. That index is not the exposed one: after two shared entries, the first own copy has own
// index 0 but is exposed at 2. Growing the list may move the items already in it, so pointers into
// them must not be kept across this call.
template <class Own, class Info>
int AppendOwn(Own& own, const Info& info)
{
  const int index = own.GetCount();
  own.SetSize(index + 1);
  own.GetItem(index).CopyFrom(info);
  return index;
}

// Appends a reference to item index of list and returns its position in the exposed list. The
// entry keeps the address of the list, not a copy of the item, so the list has to stay alive and
// in place as long as the entry is used.
template <class I>
int AppendEntry(Containers::TConstVectorMapper<I>& exposed, const Containers::IConstVector<I>& list, int index)
{
  const int position = exposed.GetEntriesCount();
  exposed.SetEntriesCount(position + 1);
  exposed.SetEntry(position, &list, index);
  return position;
}

} // namespace

// --- Input parameters --------------------------------------------------------

void CAggregateFilter::ReserveInputParams(int count)
{
  // Counts own descriptions, not exposed entries. Shared entries take no room here, while copies
  // made for private inputs and for both kinds of output parameters do, since they are all stored
  // in m_ownParams.
  if (count > m_ownParams.GetItems().GetCapacity())
    m_ownParams.GetItems().SetCapacity(m_ownParams.GetCount(), count, /*allowShrink=*/false);
}

// Adds an input that no sub-filter reads yet. The returned index can be handed to
// SetLastFilterParamMapping or SetLastFilterBypassParam to connect it.
int CAggregateFilter::AddInputParam(const IConstParamInfo& info)
{
  return AppendEntry(m_inputParams, m_ownParams, AppendOwn(m_ownParams, info));
}

// Appends one exposed input and routes it to the given sub-filter parameter. With info, the input
// shows a stored copy of that description; without it, it refers to the sub-filter's own. Every
// successful call appends, so mapping the same parameter twice leaves both inputs in the list,
// with the parameter following the second.
int CAggregateFilter::MapFilterParam(int position, int paramIndex, const IConstParamInfo* info)
{
  if (!HasFilterAt(position))
    return -1;
  CFilterItem& item = GetItem(position);
  // Both checks come before anything is appended, so a failed call leaves the exposed and own
  // lists as they were.
  if (paramIndex < 0 || paramIndex >= item.paramMappings.GetCount())
    return -1;
  const int index = info != nullptr ? AppendEntry(m_inputParams, m_ownParams, AppendOwn(m_ownParams, *info))
                                    : AppendEntry(m_inputParams, item.GetFilter()->GetInputParamsInfo(), paramIndex);
  CFilterParamMapper& mapping = item.paramMappings[paramIndex];
  mapping.index = index;
  // Scale and offset are set again because FixLastFilterParam or SetLastFilterParamMapping may
  // have changed them; a leftover scale of 0 would cut the parameter off from its new input.
  mapping.scale = 1.0;
  mapping.offset = 0.0;
  return index;
}

// Works like MapFilterParam, but the returned index counts in m_privateInputParams, which is
// numbered apart from the public inputs. A supplied description still goes into the shared
// m_ownParams.
int CAggregateFilter::MapFilterPrivateParam(int position, int paramIndex, const IConstParamInfo* info)
{
  if (!HasFilterAt(position))
    return -1;
  CFilterItem& item = GetItem(position);
  if (paramIndex < 0 || paramIndex >= item.privateParamMappings.GetCount())
    return -1;
  const int index = info != nullptr
                        ? AppendEntry(m_privateInputParams, m_ownParams, AppendOwn(m_ownParams, *info))
                        : AppendEntry(m_privateInputParams, item.GetFilter()->GetPrivateInputParamsInfo(), paramIndex);
  CFilterParamMapper& mapping = item.privateParamMappings[paramIndex];
  mapping.index = index;
  mapping.scale = 1.0;
  mapping.offset = 0.0;
  return index;
}

int CAggregateFilter::MapLastFilterParam(int paramIndex, const IConstParamInfo* info)
{
  return m_items.empty() ? -1 : MapFilterParam(GetItemsCount() - 1, paramIndex, info);
}

// Checks the index against the filter's description list, because GetAt below reads from it, and
// leaves the check against the mappings to MapFilterParam. Without prefix, suffix and metadata no
// copy is made and the sub-filter's entry is shared.
int CAggregateFilter::ExposeFilterParam(int position, int paramIndex, const char* prefix, const char* suffix,
                                        const CMetadata* metadata)
{
  if (!HasFilterAt(position))
    return -1;
  const Infos<IConstParamInfo>& list = GetItem(position).GetFilter()->GetInputParamsInfo();
  if (paramIndex < 0 || paramIndex >= list.GetCount())
    return -1;
  if (!IsRenamed(prefix, suffix, metadata))
    return MapFilterParam(position, paramIndex, nullptr);
  // A local is enough here: MapFilterParam copies it into m_ownParams before returning, so no
  // pointer to it remains.
  DataModel::Objects::CParamInfo copy;
  MakeRenamedCopy(copy, *list.GetAt(paramIndex), prefix, suffix, metadata);
  return MapFilterParam(position, paramIndex, &copy);
}

int CAggregateFilter::ExposeLastFilterParam(int paramIndex, const char* prefix, const char* suffix,
                                            const CMetadata* metadata)
{
  return m_items.empty() ? -1 : ExposeFilterParam(GetItemsCount() - 1, paramIndex, prefix, suffix, metadata);
}

// Exposes the parameters in the sub-filter's order and returns the index of the last one. With 4
// inputs already exposed and 3 parameters here, they land at 4, 5 and 6, and 6 is returned. A
// filter without parameters gives -1, the same as no filter at all.
int CAggregateFilter::ExposeLastFilterParams(const char* prefix, const char* suffix, const CMetadata* metadata)
{
  if (GetLastItemWithFilter() == nullptr)
    return -1;
  int last = -1;
  const int count = m_items.back()->GetFilter()->GetInputParamsInfo().GetCount();
  for (int index = 0; index < count; ++index)
    last = ExposeLastFilterParam(index, prefix, suffix, metadata);
  return last;
}

// Does the renaming itself, since ExposeFilterParam handles public parameters only. The result is
// the last index in the private list, or -1 when nothing was exposed.
int CAggregateFilter::ExposeLastFilterPrivateParams(const char* prefix, const char* suffix, const CMetadata* metadata)
{
  if (GetLastItemWithFilter() == nullptr)
    return -1;
  const int position = GetItemsCount() - 1;
  const Infos<IConstParamInfo>& list = m_items.back()->GetFilter()->GetPrivateInputParamsInfo();
  int last = -1;
  for (int index = 0; index < list.GetCount(); ++index)
  {
    if (!IsRenamed(prefix, suffix, metadata))
    {
      last = MapFilterPrivateParam(position, index, nullptr);
      continue;
    }
    DataModel::Objects::CParamInfo copy;
    MakeRenamedCopy(copy, *list.GetAt(index), prefix, suffix, metadata);
    last = MapFilterPrivateParam(position, index, &copy);
  }
  return last;
}

// Ties a parameter to a constant without exposing anything: with scale 0 the input no longer
// matters and the offset alone remains, so a value of 0.5 stays 0.5. On success it returns the
// position of the filter, not an exposed index as the mapping methods do.
int CAggregateFilter::FixLastFilterParam(int paramIndex, double value)
{
  if (m_items.empty())
    return -1;
  CFilterItem& item = *m_items.back();
  if (paramIndex < 0 || paramIndex >= item.paramMappings.GetCount())
    return -1;
  item.paramMappings[paramIndex].offset = value;
  item.paramMappings[paramIndex].scale = 0.0;
  return GetItemsCount() - 1;
}

// Connects a parameter to an input that is already exposed, so several parameters can follow one
// input with different scalings. A scale of 2 and an offset of -1 turn 0..1 into -1..1.
// inputParamIndex is stored as given, so pass an index returned by one of the methods that add
// inputs.
int CAggregateFilter::SetLastFilterParamMapping(int paramIndex, int inputParamIndex, double scale, double offset)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr || paramIndex < 0 || paramIndex >= item->paramMappings.GetCount())
    return -1;
  item->paramMappings[paramIndex] = CFilterParamMapper{inputParamIndex, scale, offset, false};
  return inputParamIndex;
}

// --- Bypass ------------------------------------------------------------------

void CAggregateFilter::SetLastFilterBypassParam(int inputParamIndex, CFilterItem::BypassConverter converter)
{
  CFilterItem* item = GetLastItemWithFilter();
  // The first bypass assigned to an item stays; later calls change neither its parameter nor its
  // converter.
  if (item == nullptr || item->bypassParamIndex >= 0)
    return;
  item->bypassParamIndex = inputParamIndex;
  item->bypassConverter = converter;
  item->EnsureBypassManager();
}

int CAggregateFilter::AddLastFilterBypassParam(const char* name, bool defaultOn, const CMetadata* metadata)
{
  // Only an item is required here, not a filter in it. As in SetLastFilterBypassParam, an existing
  // bypass is kept, and then no parameter is added.
  if (m_items.empty() || m_items.back()->bypassParamIndex >= 0)
    return -1;
  CFilterItem& item = *m_items.back();
  // This is the position the final AppendEntry will give the new parameter, so nothing may be
  // appended to m_inputParams in between.
  const int index = m_inputParams.GetEntriesCount();
  item.bypassParamIndex = index;
  item.EnsureBypassManager();
  const int own = m_ownParams.GetCount();
  m_ownParams.SetSize(own + 1);
  // Filled in place instead of through AppendOwn. The reference holds only while m_ownParams does
  // not grow; the AppendEntry at the end grows m_inputParams alone.
  DataModel::Objects::CParamInfo& info = m_ownParams.GetItem(own);
  info.SetName(name);
  info.SetMin(0.0);
  info.SetDefault(defaultOn ? 1.0 : 0.0);
  info.SetMax(1.0);
  info.SetType(DataModel::Objects::kBoolean);
  // The two texts stand for the two ends of the range, 0 and 1. The description owns the
  // converter, so it must not be deleted here.
  info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0, /*realFallback=*/false), /*owned=*/true);
  if (metadata != nullptr)
    info.SetMetadata(metadata);
  return AppendEntry(m_inputParams, m_ownParams, own);
}

// --- Strings and custom properties -------------------------------------------

int CAggregateFilter::MapFilterString(int position, int stringIndex, const IConstStringInfo* info)
{
  if (!HasFilterAt(position))
    return -1;
  CFilterItem& item = GetItem(position);
  if (stringIndex < 0 || stringIndex >= item.stringMappings.GetCount())
    return -1;
  const int index = info != nullptr ? AppendEntry(m_inputStrings, m_ownStrings, AppendOwn(m_ownStrings, *info))
                                    : AppendEntry(m_inputStrings, item.GetFilter()->GetInputStringsInfo(), stringIndex);
  // Strings are routed by index alone; unlike parameters they have no scale or offset to reset.
  item.stringMappings[stringIndex].index = index;
  return index;
}

// Returns the exposed index of the last string, or -1 if the last item has no filter or its filter
// has no strings. Each renamed copy lives for one pass only, as MapFilterString stores its own.
int CAggregateFilter::ExposeLastFilterStrings(const char* prefix, const char* suffix, const CMetadata* metadata)
{
  if (GetLastItemWithFilter() == nullptr)
    return -1;
  const int position = GetItemsCount() - 1;
  const Infos<IConstStringInfo>& list = m_items.back()->GetFilter()->GetInputStringsInfo();
  int last = -1;
  for (int index = 0; index < list.GetCount(); ++index)
  {
    if (!IsRenamed(prefix, suffix, metadata))
    {
      last = MapFilterString(position, index, nullptr);
      continue;
    }
    DataModel::Objects::CStringInfo copy;
    MakeRenamedCopy(copy, *list.GetAt(index), prefix, suffix, metadata);
    last = MapFilterString(position, index, &copy);
  }
  return last;
}

int CAggregateFilter::MapFilterCustomProperty(int position, int propertyIndex, const IConstCustomPropertyInfo* info)
{
  if (!HasFilterAt(position))
    return -1;
  CFilterItem& item = GetItem(position);
  if (propertyIndex < 0 || propertyIndex >= item.customPropertyMap.GetCount())
    return -1;
  const int index =
      info != nullptr
          ? AppendEntry(m_inputCustomProperties, m_ownCustomProperties, AppendOwn(m_ownCustomProperties, *info))
          : AppendEntry(m_inputCustomProperties, item.GetFilter()->GetInputCustomPropertiesInfo(), propertyIndex);
  // The map holds plain exposed indexes, one for each property of the sub-filter, so a repeated
  // call replaces the earlier route.
  item.customPropertyMap[propertyIndex] = index;
  return index;
}

int CAggregateFilter::MapLastFilterCustomProperty(int propertyIndex, const IConstCustomPropertyInfo* info)
{
  return m_items.empty() ? -1 : MapFilterCustomProperty(GetItemsCount() - 1, propertyIndex, info);
}

// Follows ExposeLastFilterStrings: shared entries when nothing is renamed, stored copies
// otherwise, and the last exposed index or -1 as the result.
int CAggregateFilter::ExposeLastFilterCustomProperties(const char* prefix, const char* suffix,
                                                       const CMetadata* metadata)
{
  if (GetLastItemWithFilter() == nullptr)
    return -1;
  const int position = GetItemsCount() - 1;
  const Infos<IConstCustomPropertyInfo>& list = m_items.back()->GetFilter()->GetInputCustomPropertiesInfo();
  int last = -1;
  for (int index = 0; index < list.GetCount(); ++index)
  {
    if (!IsRenamed(prefix, suffix, metadata))
    {
      last = MapFilterCustomProperty(position, index, nullptr);
      continue;
    }
    DataModel::Objects::CCustomPropertyInfo copy;
    MakeRenamedCopy(copy, *list.GetAt(index), prefix, suffix, metadata);
    last = MapFilterCustomProperty(position, index, &copy);
  }
  return last;
}

// --- Outputs -----------------------------------------------------------------

template <class I, class Own>
int CAggregateFilter::AppendExposed(TExposed<I>& exposed, Own& own, const Containers::IConstVector<I>& list, int index,
                                    const I* copy)
{
  return copy != nullptr ? AppendEntry(exposed, own, AppendOwn(own, *copy)) : AppendEntry(exposed, list, index);
}

// Exposes one output of the last filter. For each kind the exposed list, the values, the source
// map and, for objects, the dirty flags run in parallel, so all are grown to exposedIndex + 1
// together. A new kind has to extend every one of them and set mapped, which is used after the
// switch.
int CAggregateFilter::ExposeOutput(EOutputKind kind, int index, const DataModel::IConstObjectInfo* info)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  // The reference stays valid throughout, since exposing outputs adds no items and does not
  // replace the filter.
  const IFilter& filter = *item->GetFilter();
  CMappedItems* mapped = nullptr;
  int exposedIndex = -1;
  switch (kind)
  {
  case EOutputKind::Params:
  case EOutputKind::PrivateParams:
  {
    const bool isPrivate = kind == EOutputKind::PrivateParams;
    const Infos<IConstParamInfo>& list = isPrivate ? filter.GetPrivateOutputParamsInfo() : filter.GetOutputParamsInfo();
    if (index < 0 || index >= list.GetCount())
      return -1;
    // The cast yields null both for a missing info and for one of another kind; either way the
    // sub-filter's own description is shared.
    exposedIndex = AppendExposed(isPrivate ? m_privateOutputParams : m_outputParams, m_ownParams, list, index,
                                 dynamic_cast<const IConstParamInfo*>(info));
    CDynamicParamsValues& values = isPrivate ? m_privateOutputParamsValues : m_outputParamsValues;
    values.SetSize(exposedIndex + 1);
    values.SetValue(exposedIndex, 0.0);
    mapped = isPrivate ? &m_mappedPrivateOutputParams : &m_mappedOutputParams;
    break;
  }
  case EOutputKind::Strings:
    if (index < 0 || index >= filter.GetOutputStringsInfo().GetCount())
      return -1;
    exposedIndex = AppendExposed(m_outputStrings, m_ownStrings, filter.GetOutputStringsInfo(), index,
                                 dynamic_cast<const IConstStringInfo*>(info));
    m_outputStringsValues.SetCount(exposedIndex + 1);
    m_outputStringsDirty.SetSize(exposedIndex + 1);
    m_outputStringsDirty.GetItem(exposedIndex).ClearDirty();
    mapped = &m_mappedOutputStrings;
    break;
  case EOutputKind::Curves:
  {
    if (index < 0 || index >= filter.GetOutputCurvesInfo().GetCount())
      return -1;
    // Has to run before the append: a copied description makes m_ownCurves grow, which can move
    // the default functions that some values point to. Afterwards those old pointers could no
    // longer be matched.
    const std::vector<int> defaults = FindOwnCurveDefaults();
    exposedIndex = AppendExposed(m_outputCurves, m_ownCurves, filter.GetOutputCurvesInfo(), index,
                                 dynamic_cast<const IConstCurveInfo*>(info));
    RestoreOwnCurveDefaults(defaults);
    // The new slot starts as null and gets its curve from TakeOutputValue at the end.
    m_outputCurvesValues.GetPointers().SetSizeAndFill(exposedIndex + 1, nullptr);
    m_outputCurvesDirty.SetSize(exposedIndex + 1);
    m_outputCurvesDirty.GetItem(exposedIndex).ClearDirty();
    mapped = &m_mappedOutputCurves;
    break;
  }
  case EOutputKind::Surfaces:
    if (index < 0 || index >= filter.GetOutputSurfacesInfo().GetCount())
      return -1;
    exposedIndex = AppendExposed(m_outputSurfaces, m_ownSurfaces, filter.GetOutputSurfacesInfo(), index,
                                 dynamic_cast<const IConstSurfaceInfo*>(info));
    m_outputSurfacesValues.GetPointers().SetSizeAndFill(exposedIndex + 1, nullptr);
    m_outputSurfacesDirty.SetSize(exposedIndex + 1);
    m_outputSurfacesDirty.GetItem(exposedIndex).ClearDirty();
    mapped = &m_mappedOutputSurfaces;
    break;
  case EOutputKind::CustomProperties:
    if (index < 0 || index >= filter.GetOutputCustomPropertiesInfo().GetCount())
      return -1;
    exposedIndex =
        AppendExposed(m_outputCustomProperties, m_ownCustomProperties, filter.GetOutputCustomPropertiesInfo(), index,
                      dynamic_cast<const IConstCustomPropertyInfo*>(info));
    m_outputCustomPropertiesValues.GetPointers().SetSizeAndFill(exposedIndex + 1, nullptr);
    m_outputCustomPropertiesDirty.SetSize(exposedIndex + 1);
    m_outputCustomPropertiesDirty.GetItem(exposedIndex).ClearDirty();
    mapped = &m_mappedOutputCustomProperties;
    break;
  }
  // Records where the output comes from: output 1 of the filter at position 2, exposed as 4, is
  // stored as {2, 1} in slot 4. This must precede TakeOutputValue, which is given only the kind
  // and the exposed index.
  mapped->SetSizeAndFill(exposedIndex + 1, MappedFilterItem{GetItemsCount() - 1, index});
  // Parameters are filled by the next UpdateOutputParams; objects at once,
  // with their dirty flag moved over.
  if (kind != EOutputKind::Params && kind != EOutputKind::PrivateParams)
    TakeOutputValue(kind, exposedIndex, /*markDirty=*/true);
  return exposedIndex;
}

// Exposes every output of one kind from the last filter and returns the last exposed index, or -1
// if there were none. Outputs take no extra metadata, so renamed copies keep what their source
// has.
int CAggregateFilter::ExposeOutputs(EOutputKind kind, const char* prefix, const char* suffix)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  const IFilter& filter = *item->GetFilter();
  const bool renamed = IsRenamed(prefix, suffix, nullptr);
  int last = -1;
  // The object passed as copy only selects the description type. It is reused for each index,
  // which works because MakeRenamedCopy overwrites it first and ExposeOutput stores its own copy.
  auto exposeAll = [&](const auto& list, auto copy) {
    for (int index = 0; index < list.GetCount(); ++index)
    {
      if (!renamed)
      {
        last = ExposeOutput(kind, index, nullptr);
        continue;
      }
      MakeRenamedCopy(copy, *list.GetAt(index), prefix, suffix, nullptr);
      last = ExposeOutput(kind, index, &copy);
    }
  };
  switch (kind)
  {
  case EOutputKind::Params: exposeAll(filter.GetOutputParamsInfo(), DataModel::Objects::CParamInfo()); break;
  case EOutputKind::PrivateParams:
    exposeAll(filter.GetPrivateOutputParamsInfo(), DataModel::Objects::CParamInfo());
    break;
  case EOutputKind::Strings: exposeAll(filter.GetOutputStringsInfo(), DataModel::Objects::CStringInfo()); break;
  case EOutputKind::Curves: exposeAll(filter.GetOutputCurvesInfo(), DataModel::Objects::CCurveInfo()); break;
  case EOutputKind::Surfaces: exposeAll(filter.GetOutputSurfacesInfo(), DataModel::Objects::CSurfaceInfo()); break;
  case EOutputKind::CustomProperties:
    exposeAll(filter.GetOutputCustomPropertiesInfo(), DataModel::Objects::CCustomPropertyInfo());
    break;
  }
  return last;
}

// A null info shares the sub-filter's description. The exposed value reads 0 until output
// parameters are next updated.
int CAggregateFilter::ExposeLastFilterOutputParam(int index, const IConstParamInfo* info)
{
  return ExposeOutput(EOutputKind::Params, index, info);
}

int CAggregateFilter::ExposeLastFilterOutputParams(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::Params, prefix, suffix);
}

// The result counts in the private output list, so it must not be used as an index into the public
// outputs.
int CAggregateFilter::ExposeLastFilterPrivateOutputParam(int index, const IConstParamInfo* info)
{
  return ExposeOutput(EOutputKind::PrivateParams, index, info);
}

int CAggregateFilter::ExposeLastFilterPrivateOutputParams(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::PrivateParams, prefix, suffix);
}

int CAggregateFilter::ExposeLastFilterOutputString(int index, const IConstStringInfo* info)
{
  return ExposeOutput(EOutputKind::Strings, index, info);
}

int CAggregateFilter::ExposeLastFilterOutputStrings(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::Strings, prefix, suffix);
}

// Curves that AddOutputCurve created earlier keep valid default values, because ExposeOutput
// repairs their pointers when a copied description is stored.
int CAggregateFilter::ExposeLastFilterOutputCurve(int index, const IConstCurveInfo* info)
{
  return ExposeOutput(EOutputKind::Curves, index, info);
}

int CAggregateFilter::ExposeLastFilterOutputCurves(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::Curves, prefix, suffix);
}

int CAggregateFilter::ExposeLastFilterOutputSurface(int index, const IConstSurfaceInfo* info)
{
  return ExposeOutput(EOutputKind::Surfaces, index, info);
}

int CAggregateFilter::ExposeLastFilterOutputSurfaces(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::Surfaces, prefix, suffix);
}

int CAggregateFilter::ExposeLastFilterOutputCustomProperty(int index, const IConstCustomPropertyInfo* info)
{
  return ExposeOutput(EOutputKind::CustomProperties, index, info);
}

int CAggregateFilter::ExposeLastFilterOutputCustomProperties(const char* prefix, const char* suffix)
{
  return ExposeOutputs(EOutputKind::CustomProperties, prefix, suffix);
}

// Finds the exposed curves that belong to the aggregate itself (negative filterIndex) and whose
// value is still the default function of their description. Curves since pointed at another
// function are left out, so a later restore does not overwrite them. Indexes are returned because,
// unlike addresses, they survive growth of m_ownCurves.
std::vector<int> CAggregateFilter::FindOwnCurveDefaults() const
{
  std::vector<int> indexes;
  for (int index = 0; index < m_mappedOutputCurves.GetCount(); ++index)
    if (m_mappedOutputCurves[index].filterIndex < 0 &&
        m_outputCurvesValues.GetPointers()[index] == &m_outputCurves.GetAt(index)->GetDefaultFunction())
      indexes.push_back(index);
  return indexes;
}

void CAggregateFilter::RestoreOwnCurveDefaults(const std::vector<int>& indexes)
{
  // Looks each description up again through the exposed list, whose entries hold a list and an
  // index, and so gets the function's address after the move.
  for (int index : indexes)
    m_outputCurvesValues.GetPointers()[index] = &m_outputCurves.GetAt(index)->GetDefaultFunction();
}

// Adds a curve that the aggregate supplies itself instead of taking it from a sub-filter. Its
// value points into m_ownCurves, which is why each growth of that list is enclosed by
// FindOwnCurveDefaults and RestoreOwnCurveDefaults.
int CAggregateFilter::AddOutputCurve(const IConstCurveInfo& info)
{
  const std::vector<int> defaults = FindOwnCurveDefaults();
  const int own = AppendOwn(m_ownCurves, info);
  RestoreOwnCurveDefaults(defaults);
  const int index = AppendEntry(m_outputCurves, m_ownCurves, own);
  // The pair of -1 marks the curve as having no source filter; FindOwnCurveDefaults recognises it
  // by this.
  m_mappedOutputCurves.SetSizeAndFill(index + 1, MappedFilterItem{-1, -1});
  m_outputCurvesValues.GetPointers().SetSizeAndFill(index + 1, &m_ownCurves.GetItem(own).GetDefaultFunction());
  m_outputCurvesDirty.SetSize(index + 1);
  // Starts dirty, as the default function is already a value to be picked up and no sub-filter
  // flag exists to take over.
  m_outputCurvesDirty.GetItem(index).SetDirty();
  return index;
}

// Exposes all inputs and outputs of the last filter. Only the final call's result is returned, so
// -1 also comes back when the filter merely has no output custom properties, even though other
// lists were filled.
int CAggregateFilter::ExposeLastFilter(const char* prefix, const char* suffix)
{
  ExposeLastFilterParams(prefix, suffix, nullptr);
  ExposeLastFilterPrivateParams(prefix, suffix, nullptr);
  ExposeLastFilterStrings(prefix, suffix, nullptr);
  ExposeLastFilterCustomProperties(prefix, suffix, nullptr);
  ExposeLastFilterOutputParams(prefix, suffix);
  ExposeLastFilterPrivateOutputParams(prefix, suffix);
  ExposeLastFilterOutputStrings(prefix, suffix);
  ExposeLastFilterOutputCurves(prefix, suffix);
  ExposeLastFilterOutputSurfaces(prefix, suffix);
  return ExposeLastFilterOutputCustomProperties(prefix, suffix);
}

} // namespace Korva::Audio::DSP
