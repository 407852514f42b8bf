#pragma once

#include <memory>
#include <type_traits>

namespace Korva::Core {

// Sees an element of a container as the interface To it implements: an
// object element by its address, a pointer element as it is. Vector views
// use it to hand out their elements.
template <class To, class From>
class TIdentityConverter
{
public:
  static To* Convert(From& element)
  {
    if constexpr (std::is_pointer_v<From>)
      return element;
    else
      return std::addressof(element);
  }

  static const To* Convert(const From& element)
  {
    if constexpr (std::is_pointer_v<From>)
      return element;
    else
      return std::addressof(element);
  }
};

} // namespace Korva::Core
