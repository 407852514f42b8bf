#pragma once

#include <cstdint>

namespace Korva::Core {

// A small heap object that owns one shared object and deletes it, and
// itself, at the last Release. T is the form in which the object is handed
// out: a pointer type (X*) or a reference type (X&).
template <typename T>
class IRefCountItem;

template <typename X>
class IRefCountItem<X*>
{
public:
  // Both answer the new count.
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual int32_t GetRefCount() const = 0;
  virtual X* Get() const = 0;
  virtual const X* operator->() const = 0;
  virtual X* operator->() = 0;
  virtual ~IRefCountItem() = default;
};

// The reference form always holds an object: it is created with one.
template <typename X>
class IRefCountItem<X&>
{
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual int32_t GetRefCount() const = 0;
  virtual X& Get() const = 0;
  virtual X* GetPointer() const = 0;
  virtual X* operator->() const = 0;
  virtual X& operator*() const = 0;
  virtual ~IRefCountItem() = default;
};

} // namespace Korva::Core
