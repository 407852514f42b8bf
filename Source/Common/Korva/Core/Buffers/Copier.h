#pragma once

#include <cstring>
#include <type_traits>

namespace Korva::Core {

// Copy policies of TDynamicVector: how the kept elements move into a new
// buffer and how a vector copy fills its elements.

// Bytewise copy, for plain numbers and characters.
class TMemoryCopier
{
public:
  template <class T>
  static void Copy(T* destination, const T* source, int count)
  {
    static_assert(std::is_trivially_copyable_v<T>, "TMemoryCopier needs trivially copyable elements");
    if (count > 0)
      std::memcpy(destination, source, static_cast<std::size_t>(count) * sizeof(T));
  }
};

// Element by element through the assignment operator, for class elements.
class TEqualOperatorCopier
{
public:
  template <class T>
  static void Copy(T* destination, const T* source, int count)
  {
    for (int index = 0; index < count; ++index)
      destination[index] = source[index];
  }
};

} // namespace Korva::Core
