/*
 * Keeps one proxy pool per element of a model collection, at the element's own index. Two
 * listeners drive it: the count-changing one opens a change at the host and drops surplus pools
 * while the model elements still exist, and the items-changed one closes that change at the host.
 * Pools added here start empty, so an index can be in range and still have no proxy to return.
 */
#include "Korva/AppEngine/AngelScript/CASCollectionProxy.h"

#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/DataModel/ICollection.h"

namespace Korva::AppEngineAngelScript {

CASCollectionProxy::CASCollectionProxy(CASProxyPool& pool, DataModel::IConstCollection* collection,
                                       std::size_t blocksPerElement, IASProxyHost& host)
    : CASProxyBase(pool), m_collection(collection), m_blocksPerElement(blocksPerElement), m_host(host),
      m_countChanging(this, &CASCollectionProxy::OnCountChanging), m_changed(this, &CASCollectionProxy::OnChanged)
{
  SetKind(kCollectionKind);
  if (m_collection != nullptr)
  {
    m_collection->GetCountChangingEvent().AddListener(m_countChanging);
    m_collection->GetItemsChangedEvent().AddListener(m_changed);
  }
}

void CASCollectionProxy::Disconnect()
{
  if (m_collection != nullptr)
  {
    m_collection->GetCountChangingEvent().RemoveListener(&m_countChanging);
    m_collection->GetItemsChangedEvent().RemoveListener(&m_changed);
    m_collection = nullptr;
  }
  SetElementCount(0);
}

// Shrinking from 5 to 3 disconnects pools 3 and 4 before the host takes them over, then cuts the
// list. Growing from 3 to 5 skips the first loop and appends two empty pools.
void CASCollectionProxy::SetElementCount(std::size_t count)
{
  for (std::size_t index = count; index < m_elements.size(); ++index)
  {
    m_elements[index]->DisconnectAll();
    m_host.RetirePool(*m_elements[index]);
    m_elements[index] = nullptr;
  }
  const std::size_t previous = m_elements.size();
  m_elements.resize(count, nullptr);
  for (std::size_t index = previous; index < count; ++index)
    m_elements[index] = new CASProxyPool(m_blocksPerElement);
}

CASProxyBase* CASCollectionProxy::GetElement(unsigned index) const
{
  if (index >= m_elements.size())
  {
    RaiseScriptException("Index out of bounds");
    return nullptr;
  }
  if (!m_elements[index]->IsInitialized() || m_elements[index]->GetRoot() == nullptr)
  {
    RaiseScriptException("Uninitialized element at Index");
    return nullptr;
  }
  return m_elements[index]->GetRoot();
}

void CASCollectionProxy::OnCountChanging(int newCount)
{
  m_host.OnCollectionChangeBegin();
  // The sign test must come before the cast, which would turn -1 into a huge count. Growth is left
  // alone here.
  if (newCount >= 0 && static_cast<std::size_t>(newCount) < m_elements.size())
    SetElementCount(static_cast<std::size_t>(newCount));
}

void CASCollectionProxy::OnChanged() { m_host.OnCollectionChangeEnd(); }

} // namespace Korva::AppEngineAngelScript
