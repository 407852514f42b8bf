#pragma once

#include <cstddef>

namespace Korva::Core {

// Supplies the storage of an Array (for example from a pool prepared for the
// audio thread). The array holds one reference, given to it at construction,
// and calls Release once when it is destroyed.
class IArrayAllocator
{
public:
  // Memory for byteCount bytes, aligned for any element type; null on failure.
  virtual void* Allocate(std::size_t byteCount) = 0;
  virtual void Deallocate(void* memory, std::size_t byteCount) = 0;
  virtual ~IArrayAllocator() = default;
  virtual void Release() = 0;
};

} // namespace Korva::Core
