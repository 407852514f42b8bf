/*
 * Prepares newly created property values and keeps, per row, one delay-load connection and one
 * state lock. Rows outside the vectors are ignored, so callers need not check them.
 */
#include "Korva/Audio/Plugin/Internals/CCustomPropertyValuePostCreateCallback.h"

#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::Audio::Plugin {

void CCustomPropertyValuePostCreateCallback::OnValueCreated(DataModel::Objects::IDynamicPropertyValue* value)
{
  if (value != nullptr)
    InitCustomPropertyValue(value, m_info, m_provider, &m_audio);
}

void CCustomPropertyValuePostCreateCallback::ConnectDelayLoad(int row, DataModel::Objects::IDynamicPropertyValue* value)
{
  // With three handlers, rows 0 to 2 pass; -1 is refused before the cast could turn it into a huge
  // index.
  if (!IsRow(row, m_handlers.size()) || m_handlers[static_cast<size_t>(row)] == nullptr)
    return;
  // Watching drops the row's previous connection first.
  m_handlers[static_cast<size_t>(row)]->WatchDelayedLoad(value);
}

void CCustomPropertyValuePostCreateCallback::LockRow(int row, DataModel::Objects::IDynamicPropertyValue* value)
{
  // A null value, or one without a state lock, leaves the row's kept lock as it was.
  if (!IsRow(row, m_rowLocks.size()) || value == nullptr)
    return;
  auto* lock = static_cast<DataModel::IObjectStateLock*>(
      value->GetInterface(DataModel::IObjectStateLock::GetInterfaceId()));
  if (lock == nullptr)
    return;
  // Locked before the old one is released, so the row is at no moment without a locked value.
  lock->Lock();
  DataModel::IObjectStateLock*& kept = m_rowLocks[static_cast<size_t>(row)];
  if (kept != nullptr)
    kept->Unlock();
  kept = lock;
}

void CCustomPropertyValuePostCreateCallback::UnlockRow(int row)
{
  if (!IsRow(row, m_rowLocks.size()))
    return;
  DataModel::IObjectStateLock*& kept = m_rowLocks[static_cast<size_t>(row)];
  if (kept != nullptr)
    kept->Unlock();
  // Cleared so that a second UnlockRow, or the next LockRow, does not unlock it again.
  kept = nullptr;
}

} // namespace Korva::Audio::Plugin
