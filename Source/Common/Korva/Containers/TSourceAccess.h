#pragma once

#include <memory>
#include <type_traits>

namespace Korva::Containers::Detail {

// Uniform access to the containers that views look into: the framework's
// dynamic vectors count with GetCount, plain arrays with GetSize.
template <class Source>
int GetSourceCount(const Source& source)
{
  if constexpr (requires { source.GetCount(); })
    return source.GetCount();
  else
    return source.GetSize();
}

// An element seen as a pointer to interface I: a pointer element is taken
// as it is, an object element by its address.
template <class I, class Element>
I* AsInterface(Element& element)
{
  if constexpr (std::is_pointer_v<std::remove_cv_t<Element>>)
    return element;
  else
    return std::addressof(element);
}

} // namespace Korva::Containers::Detail
