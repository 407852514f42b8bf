#pragma once

#include <cstdint>

#include "Korva/Core/Lifetime/IDestroy.h"

namespace Korva::Core {
// One pointer that is either owned (mode 1, deleted with the holder or when
// replaced) or borrowed (mode 0, left alone).
template <typename T>
class TOwnership : public virtual IVoid
{
public:
  static constexpr int32_t Borrowed = 0;
  static constexpr int32_t Owned = 1;

  explicit TOwnership(T* object = nullptr, int32_t mode = Owned) : m_object(object), m_mode(mode) {}
  TOwnership(const TOwnership&) = delete;
  TOwnership& operator=(const TOwnership&) = delete;

  ~TOwnership() override { Reset(); }

  // The current object is deleted only when it is owned and really replaced;
  // setting the same object again merely changes the mode.
  void Set(T* object, int32_t mode)
  {
    if (m_mode == Owned && m_object != nullptr && m_object != object)
      delete m_object;
    m_object = object;
    m_mode = mode;
  }

  T* Get() const { return m_object; }
  int32_t GetMode() const { return m_mode; }
  bool IsOwned() const { return m_mode == Owned; }

  T* operator->() const { return m_object; }

  const void* GetConstPointer() const override { return m_object; }
  void* GetPointer() override { return const_cast<void*>(static_cast<const void*>(m_object)); }

protected:
  // Deletes an owned object and leaves the holder owned and empty.
  void Reset() { Set(nullptr, Owned); }

private:
  T* m_object;
  int32_t m_mode;
};

// An ownership holder that can be copied: each copy owns its own Clone of the
// source's object, so containers of these holders copy deeply.
template <typename T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
  using TOwnership<T>::TOwnership;

  TOwnershipWithClone(const TOwnershipWithClone& source) : TOwnership<T>(nullptr, TOwnership<T>::Borrowed)
  {
    this->Set(CloneOf(source.Get()), TOwnership<T>::Owned);
  }

  TOwnershipWithClone& operator=(const TOwnershipWithClone& source)
  {
    // Clone first: the source may be held by this very holder.
    if (this != &source)
      this->Set(CloneOf(source.Get()), TOwnership<T>::Owned);
    return *this;
  }

private:
  static T* CloneOf(T* object) { return object != nullptr ? object->Clone() : nullptr; }
};
} // namespace Korva::Core
