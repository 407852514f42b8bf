#pragma once

#include "Korva/Containers/IValueVector.h"
#include "Korva/Containers/TClearNewSlots.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Core/Lifetime/RefCountItemPtr.h"

namespace Korva::Containers {

// How a ValueVector turns its holders into values and back. The general
// form stores the value itself (numbers, text pointers).
template <class V, class Holder>
class TValueHolderTraits
{
public:
  static V Get(const Holder& holder) { return holder; }
  static void Set(Holder& holder, V value) { holder = value; }
};

// Counted items seen by reference: the slot holds one reference. A slot must
// hold an item before it is read.
template <class T>
class TValueHolderTraits<Core::IRefCountItem<T>&, Core::RefCountItemPtr<T>>
{
public:
  static Core::IRefCountItem<T>& Get(const Core::RefCountItemPtr<T>& holder) { return *holder.Get(); }
  static void Set(Core::RefCountItemPtr<T>& holder, Core::IRefCountItem<T>& value) { holder = &value; }
};

// Counted items seen by pointer: an empty slot reads as null.
template <class T>
class TValueHolderTraits<Core::IRefCountItem<T>*, Core::RefCountItemPtr<T>>
{
public:
  static Core::IRefCountItem<T>* Get(const Core::RefCountItemPtr<T>& holder) { return holder.Get(); }
  static void Set(Core::RefCountItemPtr<T>& holder, Core::IRefCountItem<T>* value) { holder = value; }
};

// A resizable vector of values kept in Holder slots. For counted items the
// holder is a RefCountItemPtr: storing adds a reference to the new item before
// the old one is released, and dropping a slot (a smaller count, or the
// vector's destruction) releases its item. New slots are empty.
template <class V, class Holder = V, class Traits = TValueHolderTraits<V, Holder>>
class ValueVector : public virtual IValueVector<V>
{
public:
  using Holders = Core::TDynamicVector<Holder, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  ValueVector() = default;
  ValueVector(const ValueVector&) = default;
  ValueVector& operator=(const ValueVector&) = default;
  ~ValueVector() override = default;

  int GetCount() const override { return m_holders.GetCount(); }
  void SetCount(int count) override { Detail::SetCountClearingNewSlots(m_holders, count); }
  V GetValue(int index) const override { return Traits::Get(m_holders[index]); }
  void SetValue(int index, V value) override { Traits::Set(m_holders[index], value); }

  Holders& GetHolders() { return m_holders; }
  const Holders& GetHolders() const { return m_holders; }

private:
  Holders m_holders;
};

} // namespace Korva::Containers
