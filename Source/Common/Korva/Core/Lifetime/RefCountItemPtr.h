#pragma once

#include "Korva/Core/Lifetime/IRefCountItem.h"

namespace Korva::Core {

// Holds one reference on a counted item, or nothing. Taking an item adds a
// reference to it before the previous item is released, so handing a holder
// the item it already holds never deletes it in between.
template <typename T>
class RefCountItemPtr
{
public:
  using Item = IRefCountItem<T>;

  RefCountItemPtr() = default;
  RefCountItemPtr(Item* item) : m_item(item) { AddRefTo(m_item); }
  RefCountItemPtr(const RefCountItemPtr& other) : RefCountItemPtr(other.m_item) {}
  ~RefCountItemPtr() { ReleaseOf(m_item); }

  RefCountItemPtr& operator=(const RefCountItemPtr& other) { return *this = other.m_item; }

  RefCountItemPtr& operator=(Item* item)
  {
    AddRefTo(item);
    Item* previous = m_item;
    m_item = item;
    ReleaseOf(previous);
    return *this;
  }

  Item* Get() const { return m_item; }
  Item* operator->() const { return m_item; }
  bool IsNull() const { return m_item == nullptr; }
  explicit operator bool() const { return m_item != nullptr; }

private:
  static void AddRefTo(Item* item)
  {
    if (item != nullptr)
      item->AddRef();
  }
  static void ReleaseOf(Item* item)
  {
    if (item != nullptr)
      item->Release();
  }

  Item* m_item = nullptr;
};

} // namespace Korva::Core
