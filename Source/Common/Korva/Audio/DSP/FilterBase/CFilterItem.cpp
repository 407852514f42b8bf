/*
 * An item routes a block either to its sub-filter or through the bypass manager, once one exists.
 * SetFilter installs the sub-filter and resets the tables, EnsureBypassManager adds a manager, and
 * that manager must then be prepared with the sub-filter before it passes anything on. The manager
 * keeps only a plain pointer to the filter, which decides the order of work in copying and
 * destruction.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterItem.h"

namespace Korva::Audio::DSP {

namespace {

// Emptying the table first makes every slot a new one, so that no mapping of an earlier sub-filter
// remains.
template <class T>
void SizeAndFill(CFilterItem::TTable<T>& table, int count, const T& value)
{
  table.SetSize(0, false);
  table.SetSizeAndFill(count, value);
}

} // namespace

CFilterItem::CFilterItem(const CFilterItem& source)
    : bypassParamIndex(source.bypassParamIndex),
      bypassManager(source.bypassManager != nullptr ? std::make_unique<CFilterBypassManager>(*source.bypassManager)
                                                    : nullptr),
      paramMappings(source.paramMappings), privateParamMappings(source.privateParamMappings),
      customPropertyMap(source.customPropertyMap), stringMappings(source.stringMappings), forceDirty(source.forceDirty),
      bypassed(source.bypassed), bypassConverter(source.bypassConverter),
      preparedBlockSize(source.preparedBlockSize), preparedSampleRate(source.preparedSampleRate),
      ioAdjuster(source.ioAdjuster),
      inputsCount(source.inputsCount), outputsCount(source.outputsCount), ownValues(source.ownValues),
      m_filter(source.m_filter.Get() != nullptr ? source.m_filter->Clone() : nullptr, Core::TOwnership<IFilter>::Owned)
{
  // A manager copy still points at the source's filter and has no scratch
  // streams: a clone of a prepared item would process silence.
  if (bypassManager != nullptr && preparedSampleRate > 0.0)
  {
    const bool bypassedNow = source.bypassManager->IsBypassed();
    // Prepare also ends a ramp copied from the source, so the clone starts steady in the state the
    // source was heading for.
    bypassManager->Prepare(m_filter.Get(), preparedBlockSize, preparedSampleRate);
    bypassManager->SetBypass(bypassedNow);
  }
}

CFilterItem::~CFilterItem()
{
  // Members are destroyed in reverse order of declaration, which would free m_filter while the
  // manager still points at it.
  bypassManager.reset();
}

// An existing bypass manager is not bound to the new filter here; its Prepare does that. With null
// the tables keep their old contents.
void CFilterItem::SetFilter(IFilter* filter, bool owned)
{
  m_filter.Set(filter, owned ? Core::TOwnership<IFilter>::Owned : Core::TOwnership<IFilter>::Borrowed);
  ioConfiguration = nullptr;
  if (filter == nullptr)
    return;
  SizeAndFill(paramMappings, filter->GetInputParamsInfo().GetCount(), CFilterParamMapper{});
  SizeAndFill(privateParamMappings, filter->GetPrivateInputParamsInfo().GetCount(), CFilterParamMapper{});
  SizeAndFill(stringMappings, filter->GetInputStringsInfo().GetCount(), CFilterStringMapper{});
  SizeAndFill(customPropertyMap, filter->GetInputCustomPropertiesInfo().GetCount(), -1);
  ownValues.InitFromFilter(*filter);
}

void CFilterItem::EnsureBypassManager()
{
  if (bypassManager == nullptr)
    bypassManager = std::make_unique<CFilterBypassManager>();
}

void CFilterItem::Process(const FilterProcessRecord& record)
{
  if (m_filter.Get() == nullptr)
    return;
  if (bypassManager != nullptr)
    bypassManager->Process(record);
  else
    m_filter->Process(record);
}

bool CFilterItem::ProcessIdle(const FilterProcessRecord& record)
{
  if (m_filter.Get() == nullptr)
    return false;
  return bypassManager != nullptr ? bypassManager->ProcessIdle(record) : m_filter->ProcessIdle(record);
}

// The manager answers the latency it noted at its last preparation or block, and 0 before the
// first; the filter itself answers its current one.
int CFilterItem::GetLatency() const
{
  if (m_filter.Get() == nullptr)
    return 0;
  return bypassManager != nullptr ? bypassManager->GetLatency() : m_filter->GetLatency();
}

} // namespace Korva::Audio::DSP
