#pragma once

#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/AppEngine/AngelScript/IASProxyHost.h"
#include "Korva/Core/Events/TCommand.h"

#include <cstddef>
#include <vector>

namespace Korva::DataModel {
class IConstCollection;
} // namespace Korva::DataModel

namespace Korva::AppEngineAngelScript {

// A collection class: the elements of a model collection by index. Each
// element's proxies live in a pool of their own; an element that goes leaves
// script handles to them pointing at dead proxies, which the host keeps
// until its script engine is gone (RetirePool). The proxy follows the
// collection's count: before a change it retires the pools of the elements
// that go, after it the application engine makes the proxies of new
// elements (OnCollectionChangeEnd).
class CASCollectionProxy : public CASProxyBase
{
public:
  CASCollectionProxy(CASProxyPool& pool, DataModel::IConstCollection* collection, std::size_t blocksPerElement,
                     IASProxyHost& host);

  void Disconnect() override;
  void Destroy() override { Disconnect(); }

  // Retires the pools from count on (disconnecting their proxies), then adds
  // empty pools up to count.
  void SetElementCount(std::size_t count);
  std::size_t GetElementCount() const { return m_elements.size(); }
  CASProxyPool* GetElementPool(std::size_t index) const { return m_elements[index]; }
  DataModel::IConstCollection* GetCollection() const { return m_collection; }

  // The element's proxy; null with "Index out of bounds" or "Uninitialized
  // element at Index".
  CASProxyBase* GetElement(unsigned index) const;

private:
  void OnCountChanging(int newCount);
  void OnChanged();

  DataModel::IConstCollection* m_collection;
  std::size_t m_blocksPerElement;
  std::vector<CASProxyPool*> m_elements;
  IASProxyHost& m_host;
  Core::TArgCommand<CASCollectionProxy, int> m_countChanging;
  Core::TCommand<CASCollectionProxy> m_changed;
};

} // namespace Korva::AppEngineAngelScript
