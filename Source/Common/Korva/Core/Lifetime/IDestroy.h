#pragma once

namespace Korva::Core {
// Type-erased handle: the only thing its owner can do with it is delete it.
class IDestroy
{
public:
  virtual ~IDestroy() = default;
};

// Type-erased holder of one pointer, read back by whoever knows its type.
class IVoid : public virtual IDestroy
{
public:
  ~IVoid() override = default;
  virtual const void* GetConstPointer() const = 0;
  virtual void* GetPointer() = 0;
};
} // namespace Korva::Core
