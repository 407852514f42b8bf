#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Korva/Core/Lifetime/IRefCountItem.h"

namespace Korva::Core {

// The usual holder of a counted item: owns the object and deletes it through
// its virtual destructor when the item goes.
template <typename X>
class OwnedPtr
{
public:
  explicit OwnedPtr(X* object) : m_object(object) {}
  OwnedPtr(const OwnedPtr&) = delete;
  OwnedPtr& operator=(const OwnedPtr&) = delete;
  ~OwnedPtr() { delete m_object; }

  X* Get() const { return m_object; }

private:
  X* m_object;
};

namespace Detail {

template <typename T>
using TRefCountObject = std::remove_pointer_t<std::remove_reference_t<T>>;

// The holder and the accessors shared by both counting forms.
template <typename T, typename Holder>
class TRefCountItemAccess;

template <typename X, typename Holder>
class TRefCountItemAccess<X*, Holder> : public virtual IRefCountItem<X*>
{
public:
  X* Get() const override { return m_holder.Get(); }
  const X* operator->() const override { return Get(); }
  X* operator->() override { return Get(); }

protected:
  template <typename Argument>
  explicit TRefCountItemAccess(Argument&& argument) : m_holder(std::forward<Argument>(argument))
  {}

  Holder m_holder;
};

template <typename X, typename Holder>
class TRefCountItemAccess<X&, Holder> : public virtual IRefCountItem<X&>
{
public:
  X& Get() const override { return *m_holder.Get(); }
  X* GetPointer() const override { return m_holder.Get(); }
  X* operator->() const override { return m_holder.Get(); }
  X& operator*() const override { return Get(); }

protected:
  template <typename Argument>
  explicit TRefCountItemAccess(Argument&& argument) : m_holder(std::forward<Argument>(argument))
  {}

  Holder m_holder;
};

} // namespace Detail

// A counted item for one thread: plain increments and decrements.
// Created with as many references as its creator hands out at once.
template <typename T, typename Holder = OwnedPtr<Detail::TRefCountObject<T>>>
class RefCountItem final : public Detail::TRefCountItemAccess<T, Holder>
{
public:
  template <typename Argument>
  explicit RefCountItem(Argument&& holderArgument, int32_t initialCount = 1)
      : Detail::TRefCountItemAccess<T, Holder>(std::forward<Argument>(holderArgument)), m_count(initialCount)
  {}
  RefCountItem(const RefCountItem&) = delete;
  RefCountItem& operator=(const RefCountItem&) = delete;

  int32_t AddRef() override { return ++m_count; }

  int32_t Release() override
  {
    if (m_count == 1)
    {
      Destroy();
      return 0;
    }
    return --m_count;
  }

  int32_t GetRefCount() const override { return m_count; }

private:
  // Out of line, so that the compiler does not take every Release for the
  // last one and warn about later uses of still-referenced items.
  [[gnu::noinline]] void Destroy() { delete this; }

  int32_t m_count;
};

// A counted item that may be referenced and released from any thread at
// once. The shared object itself is not locked by the item.
template <typename T, typename Holder = OwnedPtr<Detail::TRefCountObject<T>>>
class MTRefCountItem final : public Detail::TRefCountItemAccess<T, Holder>
{
public:
  template <typename Argument>
  explicit MTRefCountItem(Argument&& holderArgument, int32_t initialCount = 1)
      : Detail::TRefCountItemAccess<T, Holder>(std::forward<Argument>(holderArgument)), m_count(initialCount)
  {}
  MTRefCountItem(const MTRefCountItem&) = delete;
  MTRefCountItem& operator=(const MTRefCountItem&) = delete;

  int32_t AddRef() override { return m_count.fetch_add(1, std::memory_order_seq_cst) + 1; }

  int32_t Release() override
  {
    const int32_t count = m_count.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (count == 0)
      Destroy();
    return count;
  }

  int32_t GetRefCount() const override { return m_count.load(std::memory_order_seq_cst); }

private:
  [[gnu::noinline]] void Destroy() { delete this; }

  std::atomic<int32_t> m_count;
};

} // namespace Korva::Core
