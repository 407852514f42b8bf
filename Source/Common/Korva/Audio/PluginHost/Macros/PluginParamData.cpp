/*
 * Keeps a macro's reference parameter and passes on changes of its display. Assign swaps the
 * parameter under the writer lock and moves the listener to the new parameter's metadata. A change
 * reported there only sets a flag and runs the notify command; the display event follows when
 * NotifyIfChanged finds the flag. Readers on other threads hold the read guard while they use the
 * record.
 */
#include "Korva/Audio/PluginHost/Macros/PluginParamData.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::Audio::PluginHost {

namespace {

const char* EventProviderId()
{
  return Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId();
}

} // namespace

bool PluginParamData::IsValid() const
{
  return params != nullptr && paramIndex >= 0 && paramIndex < params->GetCount();
}

const DataModel::Objects::IConstParamInfo& PluginParamData::GetHostedInfo() const
{
  return params->GetAt(paramIndex)->GetInfo();
}

PluginParamDataImpl::PluginParamDataImpl(Core::ICommand* notify) : m_notify(notify)
{
  m_data.lock = &m_mutex.GetSharedLock();
  m_data.displayChangedEvent = &m_displayChanged;
  m_data.displayChangedLock = &m_displayChangedLock;
}

PluginParamDataImpl::~PluginParamDataImpl()
{
  Unsubscribe();
}

bool PluginParamDataImpl::Assign(const PluginParamData::CParams* params, int paramIndex, double min, double max,
                                 int curve)
{
  // Compared without the lock, since the only thread that writes these fields is the one calling
  // here.
  const bool sameParameter = params == m_data.params && paramIndex == m_data.paramIndex;
  if (sameParameter && min == m_data.min && max == m_data.max && curve == m_data.curve)
    return false;
  // Before the fields change: Unsubscribe finds the metadata to release the items to through the
  // old parameter.
  if (!sameParameter)
    Unsubscribe();
  {
    const Core::CScopedLock guard(&m_mutex.GetExclusiveLock());
    m_data.params = params;
    m_data.paramIndex = paramIndex;
    m_data.min = min;
    m_data.max = max;
    m_data.curve = curve;
  }
  if (!sameParameter)
    Subscribe();
  // Outside the writer lock, so that a listener can take the reader side and see the new values.
  m_displayChanged.Notify();
  return true;
}

// Leaves min, max and curve as they were; null params alone make the record invalid, and a later
// Assign of the same parameter subscribes afresh.
void PluginParamDataImpl::Clear()
{
  Unsubscribe();
  const Core::CScopedLock guard(&m_mutex.GetExclusiveLock());
  m_data.params = nullptr;
  m_data.paramIndex = 0;
}

void PluginParamDataImpl::NotifyIfChanged()
{
  // Taking and resetting the flag in one step merges several reports into one event and keeps a
  // report that arrives just afterwards for the next call.
  if (m_changed.exchange(0) != 0)
    m_displayChanged.Notify();
}

void PluginParamDataImpl::Subscribe()
{
  if (!m_data.IsValid())
    return;
  const auto* metadata = m_data.GetHostedInfo().GetMetadata();
  if (metadata == nullptr)
    return;
  m_displayChangedItem = DataModel::CreateMetadataItem(metadata, "display_changed", EventProviderId());
  // The cast from void* holds only because the item was requested under this interface's id.
  if (m_displayChangedItem != nullptr)
    static_cast<Core::IEventProvider*>(m_displayChangedItem)->AddListener(m_listener);
  for (void** item : {&m_positionsCountItem, &m_unitItem})
  {
    *item = DataModel::CreateMetadataItem(metadata, item == &m_unitItem ? "unit" : "positions_count",
                                          DataModel::Ids::kIValueChangedEventProvider);
    if (*item != nullptr)
      static_cast<Core::IValueChangedEventProvider*>(*item)->GetValueChangedEvent().AddListener(m_listener);
  }
}

void PluginParamDataImpl::Unsubscribe()
{
  // Nothing is held after an earlier call, so the destructor may follow Clear without touching the
  // parameters.
  if (m_displayChangedItem == nullptr && m_positionsCountItem == nullptr && m_unitItem == nullptr)
    return;
  // The items came from the metadata of the parameter still referred to.
  const auto* metadata = m_data.IsValid() ? m_data.GetHostedInfo().GetMetadata() : nullptr;
  if (m_displayChangedItem != nullptr)
  {
    // The listener goes first, while the item is still held.
    static_cast<Core::IEventProvider*>(m_displayChangedItem)->RemoveListener(&m_listener);
    DataModel::ReleaseMetadataItem<Core::IEventProvider>(metadata, m_displayChangedItem, EventProviderId());
  }
  for (void** item : {&m_positionsCountItem, &m_unitItem})
    if (*item != nullptr)
    {
      auto* provider = static_cast<Core::IValueChangedEventProvider*>(*item);
      provider->GetValueChangedEvent().RemoveListener(&m_listener);
      DataModel::ReleaseMetadataItem<Core::IValueChangedEventProvider>(metadata, *item,
                                                                       DataModel::Ids::kIValueChangedEventProvider);
    }
  m_displayChangedItem = m_positionsCountItem = m_unitItem = nullptr;
}

void PluginParamDataImpl::OnParameterDisplayChanged()
{
  // Set before the command runs, so that whoever it wakes finds the flag.
  m_changed.store(1);
  if (m_notify != nullptr)
    m_notify->Execute();
}

// Keeps the lock pointer itself, so the destructor unlocks the same lock that was taken here.
CPluginParamReadGuard::CPluginParamReadGuard(const PluginParamData& data) : m_lock(data.lock)
{
  if (m_lock != nullptr)
    m_lock->Lock();
}

CPluginParamReadGuard::~CPluginParamReadGuard()
{
  if (m_lock != nullptr)
    m_lock->Unlock();
}

} // namespace Korva::Audio::PluginHost
