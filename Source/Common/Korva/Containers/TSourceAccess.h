#pragma once

#include "Korva/Core/Values/TIdentityConverter.h"

#include <concepts>

namespace Korva::Containers::Detail {

// Uniform access to the containers that views look into: vector interfaces
// and the framework's dynamic vectors count with GetCount, plain arrays with
// GetSize.
template <class Source>
int GetSourceCount(const Source& source)
{
  if constexpr (requires { source.GetCount(); })
    return source.GetCount();
  else
    return source.GetSize();
}

// Element index of a source as a J pointer: a vector interface hands out
// pointers itself; a concrete vector or array is indexed and its element
// seen as J.
template <class J, class Source>
const J* GetSourceElement(const Source& source, int index)
{
  if constexpr (requires {
                  {
                    source.GetAt(index)
                    } -> std::convertible_to<const J*>;
                })
    return source.GetAt(index);
  else
    return Core::TIdentityConverter<J, std::remove_cvref_t<decltype(source[index])>>::Convert(source[index]);
}

} // namespace Korva::Containers::Detail
