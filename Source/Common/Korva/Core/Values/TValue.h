#pragma once

#include <cstring>
#include <type_traits>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/Core/Lifetime/TOwnership.h"

namespace Korva::Core {

// Equality of values with ==.
template <typename T>
struct DefaultEqualFunctor
{
  bool operator()(const T& stored, const T& value) const { return stored == value; }
};

// Texts compare by content (a stored copy never has the caller's address);
// two nulls are equal and null differs from any text.
template <>
struct DefaultEqualFunctor<const char*>
{
  bool operator()(const char* stored, const char* value) const
  {
    if (stored == nullptr || value == nullptr)
      return stored == value;
    return std::strcmp(stored, value) == 0;
  }
};

// Objects held by reference compare by identity: the stored object is a
// clone, so an object set again always counts as a change.
template <typename X>
struct DefaultEqualFunctor<X&>
{
  bool operator()(const X* stored, const X& value) const { return stored == &value; }
};

// An observable value. It notifies on its first SetValue, even with a
// default value, and afterwards only when Equals finds the new value
// different. EventProvider is CEventProvider, or Korva::System::
// CMTEventProvider where the value is observed across threads (then only the
// provider is locked, not the value).
template <typename T, typename EventProvider = CEventProvider, typename Equals = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T>
{
public:
  TValue() = default;
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  IEventProvider& GetValueChangedEvent() override { return m_event; }
  T GetValue() const override { return m_value; }

  void SetValue(T value) override
  {
    if (m_hasValue && IsEqual(value))
      return;
    m_value = value;
    m_hasValue = true;
    m_event.Notify();
  }

  virtual bool IsEqual(T value) const { return std::remove_cv_t<Equals>{}(m_value, value); }

private:
  T m_value{};
  bool m_hasValue = false;
  EventProvider m_event;
};

// A text value holding its own copy of the text; null until a text is set.
// Setting null on a new value is no change.
template <typename EventProvider, typename Equals>
class TValue<const char*, EventProvider, Equals> : public virtual TIValue<const char*>
{
public:
  TValue() = default;
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;
  ~TValue() override { delete[] m_value; }

  IEventProvider& GetValueChangedEvent() override { return m_event; }
  const char* GetValue() const override { return m_value; }

  void SetValue(const char* value) override
  {
    if (IsEqual(value))
      return;
    StoreValue(value);
    m_event.Notify();
  }

  virtual bool IsEqual(const char* value) const { return std::remove_cv_t<Equals>{}(m_value, value); }

  // Stores a copy of value without notifying.
  virtual void StoreValue(const char* value)
  {
    char* copy = nullptr;
    if (value != nullptr)
    {
      const std::size_t size = std::strlen(value) + 1;
      copy = new char[size];
      std::memcpy(copy, value, size);
    }
    delete[] m_value;
    m_value = copy;
    m_hasValue = true;
  }

private:
  char* m_value = nullptr;
  bool m_hasValue = false;
  EventProvider m_event;
};

// A value of an object type handed over by reference (functions, dynamic
// property values): it stores a Clone of what is set and owns it. Equals is
// called with the stored object (null while empty) and the new one, before
// every store.
template <typename X, typename EventProvider, typename Equals>
class TValue<X&, EventProvider, Equals> : public virtual TIValue<X&>
{
public:
  TValue() = default;
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  IEventProvider& GetValueChangedEvent() override { return m_event; }
  // Only while a value is held (see GetValuePointer).
  X& GetValue() const override { return *m_value.Get(); }
  X* GetValuePointer() const { return m_value.Get(); }

  void SetValue(X& value) override
  {
    if (IsEqual(value))
      return;
    m_value.Set(value.Clone(), TOwnership<X>::Owned);
    m_event.Notify();
  }

  virtual bool IsEqual(X& value) const { return std::remove_cv_t<Equals>{}(m_value.Get(), value); }

private:
  TOwnershipWithClone<X> m_value;
  EventProvider m_event;
};

} // namespace Korva::Core
