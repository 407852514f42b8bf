/*
 * Implements a filter's property set: two groups of parameters held as doubles and four groups of
 * reference-counted objects, with a dirty flag per value. InitFromFilter sizes the groups and
 * loads the defaults; after that, values travel between sets through CopyFrom, which takes
 * everything, or CopyDirtyFrom, which adds only what the source marks as changed. Objects move by
 * reference, so several sets can point at the same item. Sizing keeps the flags and values of a
 * group in step, and code that walks the flags to find values relies on that.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

// Holds a text copy for a shared text item.
class CTextHolder
{
public:
  // Null is stored as an empty text, so the string is never built from a null pointer.
  explicit CTextHolder(const char* text) : m_text(text != nullptr ? text : "") {}
  const char* Get() const { return m_text.GetString(); }

private:
  Core::CCharString m_text;
};

// Stores a new item (created with one reference) into a slot that takes its
// own reference, and drops the creator's.
template <class T>
void Adopt(Containers::ValueVector<Core::IRefCountItem<T>*, Core::RefCountItemPtr<T>>& items, int index,
           Core::IRefCountItem<T>* item)
{
  // The slot has to take its reference before the creator's is dropped: the count goes from 1 to 2
  // and back to 1. Releasing first would bring it to 0 and end the item before the slot held it.
  items.SetValue(index, item);
  item->Release();
}

template <class Object>
Core::IRefCountItem<Object*>* CreateItem(Object* object)
{
  return new Core::MTRefCountItem<Object*>(object);
}

template <class Items, class V>
void CopyItems(Items& items, const Containers::IConstValueVector<V>& source)
{
  items.SetCount(source.GetCount());
  for (int index = 0; index < source.GetCount(); ++index)
    items.SetValue(index, source.GetValue(index));
}

// Only the references go. The count stays, so the slots can be written again by index without
// resizing.
template <class Items>
void ReleaseItems(Items& items)
{
  for (int index = 0; index < items.GetCount(); ++index)
    items.SetValue(index, nullptr);
}

} // namespace

// The caller receives the creator's reference and has to release it once a slot holds the item, as
// Adopt does.
TextItem* CFilterProperties::CreateTextItem(const char* text)
{
  return new Core::MTRefCountItem<const char*, CTextHolder>(CTextHolder(text));
}

CFilterProperties::CFilterProperties(const CFilterProperties& source)
    : IConstFilterProperties(), IFilterProperties()
{
  CopyFrom(source);
}

CFilterProperties& CFilterProperties::operator=(const CFilterProperties& source)
{
  if (this != &source)
    CopyFrom(source);
  return *this;
}

int CFilterProperties::GetCount(int group) const
{
  switch (group)
  {
  case kInputParamsGroup: return m_params.GetCount();
  case kPrivateInputParamsGroup: return m_privateParams.GetCount();
  case kInputStringsGroup: return m_strings.GetCount();
  case kInputCurvesGroup: return m_curves.GetCount();
  case kInputSurfacesGroup: return m_surfaces.GetCount();
  case kInputCustomPropertiesGroup: return m_customProperties.GetCount();
  default: return 0;
  }
}

// Resizes the values and flags of one group together, so that an index valid for one is valid for
// the other.
void CFilterProperties::SetGroupCount(int group, int count)
{
  // The flag count stands for the group's old size, so it is read before anything is resized.
  // Growing from 3 to 5 clears flags 3 and 4 and, for a parameter group, zeroes values 3 and 4;
  // shrinking from 5 to 3 enters neither loop.
  const int previousFlags = m_flags[group].GetCount();
  switch (group)
  {
  case kInputParamsGroup: m_params.SetSize(count); break;
  case kPrivateInputParamsGroup: m_privateParams.SetSize(count); break;
  case kInputStringsGroup: m_strings.SetCount(count); break;
  case kInputCurvesGroup: m_curves.SetCount(count); break;
  case kInputSurfacesGroup: m_surfaces.SetCount(count); break;
  case kInputCustomPropertiesGroup: m_customProperties.SetCount(count); break;
  default: return;
  }
  m_flags[group].SetSize(count, false);
  // Flag slots inside the capacity may keep an old state.
  for (int index = previousFlags; index < count; ++index)
    m_flags[group].GetItem(index).ClearDirty();
  // The test relies on the two parameter groups having the lowest group numbers.
  if (group <= kPrivateInputParamsGroup)
  {
    CDynamicParamsValues& params = GetParams(group);
    for (int index = std::min(previousFlags, count); index < count; ++index)
      params.SetValue(index, 0.0);
  }
}

void CFilterProperties::ResizeForFilter(const IFilter& filter)
{
  SetGroupCount(kInputParamsGroup, filter.GetInputParamsInfo().GetCount());
  SetGroupCount(kPrivateInputParamsGroup, filter.GetPrivateInputParamsInfo().GetCount());
  SetGroupCount(kInputStringsGroup, filter.GetInputStringsInfo().GetCount());
  SetGroupCount(kInputCurvesGroup, filter.GetInputCurvesInfo().GetCount());
  SetGroupCount(kInputSurfacesGroup, filter.GetInputSurfacesInfo().GetCount());
  SetGroupCount(kInputCustomPropertiesGroup, filter.GetInputCustomPropertiesInfo().GetCount());
}

void CFilterProperties::InitFromFilter(const IFilter& filter)
{
  // The slots must exist before the loops below address them by index.
  ResizeForFilter(filter);
  const auto& params = filter.GetInputParamsInfo();
  for (int index = 0; index < params.GetCount(); ++index)
    m_params.SetValue(index, params.GetAt(index)->GetDefault());
  const auto& privateParams = filter.GetPrivateInputParamsInfo();
  for (int index = 0; index < privateParams.GetCount(); ++index)
    m_privateParams.SetValue(index, privateParams.GetAt(index)->GetDefault());
  const auto& strings = filter.GetInputStringsInfo();
  for (int index = 0; index < strings.GetCount(); ++index)
    Adopt(m_strings, index, CreateTextItem(strings.GetAt(index)->GetDefault()));
  // Curves, surfaces and custom properties are cloned, so the set does not share the default
  // object that belongs to the filter's description.
  const auto& curves = filter.GetInputCurvesInfo();
  for (int index = 0; index < curves.GetCount(); ++index)
    Adopt(m_curves, index, CreateItem(curves.GetAt(index)->GetDefaultFunction().Clone()));
  const auto& surfaces = filter.GetInputSurfacesInfo();
  for (int index = 0; index < surfaces.GetCount(); ++index)
    Adopt(m_surfaces, index, CreateItem(surfaces.GetAt(index)->GetDefaultFunction().Clone()));
  const auto& customProperties = filter.GetInputCustomPropertiesInfo();
  for (int index = 0; index < customProperties.GetCount(); ++index)
    Adopt(m_customProperties, index, CreateItem(customProperties.GetAt(index)->GetDefaultValue().Clone()));
  // Resizing clears the flags of new slots and leaves the others as they were, so the flags are
  // set last. A receiver that uses CopyDirtyFrom then picks up every default.
  SetAllDirty();
}

void CFilterProperties::CopyFrom(const IConstFilterProperties& source)
{
  if (this == &source)
    return;
  m_params = source.GetInputParamsValues();
  m_privateParams = source.GetPrivateInputParamsValues();
  CopyItems(m_strings, source.GetInputStringsValues());
  CopyItems(m_curves, source.GetInputCurves());
  CopyItems(m_surfaces, source.GetInputSurfaces());
  CopyItems(m_customProperties, source.GetInputCustomProperties());
  // The flags take the source's count, and each one is written whether set or clear, because a
  // slot gained by resizing may still carry an old state.
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    const Containers::IConstVector<Core::IDirty>& flags = source.GetDirtyFlags(group);
    m_flags[group].SetSize(flags.GetCount(), false);
    for (int index = 0; index < flags.GetCount(); ++index)
    {
      if (flags.GetAt(index)->IsDirty())
        m_flags[group].GetItem(index).SetDirty();
      else
        m_flags[group].GetItem(index).ClearDirty();
    }
  }
}

// Leaves the flags alone, since callers differ: CopyDirtyFrom marks the value afterwards, while
// the Commit of a variations record does not. The index has to exist in both sets.
void CFilterProperties::CopyValue(const IConstFilterProperties& source, int group, int index)
{
  switch (group)
  {
  case kInputParamsGroup: m_params.SetValue(index, source.GetInputParamsValues().GetValue(index)); break;
  case kPrivateInputParamsGroup:
    m_privateParams.SetValue(index, source.GetPrivateInputParamsValues().GetValue(index));
    break;
  case kInputStringsGroup: m_strings.SetValue(index, source.GetInputStringsValues().GetValue(index)); break;
  case kInputCurvesGroup: m_curves.SetValue(index, source.GetInputCurves().GetValue(index)); break;
  case kInputSurfacesGroup: m_surfaces.SetValue(index, source.GetInputSurfaces().GetValue(index)); break;
  case kInputCustomPropertiesGroup:
    m_customProperties.SetValue(index, source.GetInputCustomProperties().GetValue(index));
    break;
  default: break;
  }
}

// Merges changes without resizing. If source flags 0 and 2 are set, values 0 and 2 are taken and
// marked here, while value 1 keeps both its value and its flag. Flags already set here stay set,
// so several calls accumulate, and the source's own flags are not cleared.
bool CFilterProperties::CopyDirtyFrom(const IConstFilterProperties& source)
{
  bool copied = false;
  for (int group = 0; group < kPropertyGroupsCount; ++group)
  {
    const Containers::IConstVector<Core::IDirty>& flags = source.GetDirtyFlags(group);
    // When the sets differ in size, only the indices present in both are considered.
    const int count = std::min(flags.GetCount(), m_flags[group].GetCount());
    for (int index = 0; index < count; ++index)
    {
      if (!flags.GetAt(index)->IsDirty())
        continue;
      CopyValue(source, group, index);
      m_flags[group].GetItem(index).SetDirty();
      copied = true;
    }
  }
  return copied;
}

// Leaves null in every object slot, while the parameters, counts and flags stay as they are.
// Readers have to expect null until the slots are written again.
void CFilterProperties::ReleaseReferences()
{
  ReleaseItems(m_strings);
  ReleaseItems(m_curves);
  ReleaseItems(m_surfaces);
  ReleaseItems(m_customProperties);
}

void CFilterProperties::ClearAllDirty()
{
  for (CDirtyFlags& flags : m_flags)
    flags.ClearAll();
}

void CFilterProperties::SetAllDirty()
{
  for (CDirtyFlags& flags : m_flags)
    flags.SetAll();
}

bool CFilterProperties::IsGroupDirty(int group) const
{
  // The range test comes first, so a group number outside the list answers false and never indexes
  // the flags.
  return group >= 0 && group < kPropertyGroupsCount && m_flags[group].IsAnyDirty();
}

// Fallback for property sets that do not override it. It asks the virtual IsGroupDirty, so a set
// that overrides only that one already gets the faster answer here.
bool IConstFilterProperties::IsAnyDirty() const
{
  for (int group = 0; group < kPropertyGroupsCount; ++group)
    if (IsGroupDirty(group))
      return true;
  return false;
}

// Reads the flags one by one through the interface, so it works for a windowed view too and then
// sees only the flags inside the window.
bool IConstFilterProperties::IsGroupDirty(int group) const
{
  if (group < 0 || group >= kPropertyGroupsCount)
    return false;
  const Containers::IConstVector<Core::IDirty>& flags = GetDirtyFlags(group);
  for (int index = 0; index < flags.GetCount(); ++index)
    if (flags.GetAt(index)->IsDirty())
      return true;
  return false;
}

bool HasDirtyGroup(const IConstFilterProperties& properties, int group)
{
  return properties.IsGroupDirty(group);
}

bool HasDirtyProperties(const IConstFilterProperties& properties)
{
  return properties.IsAnyDirty();
}

} // namespace Korva::Audio::DSP
