#pragma once

#include <memory>

namespace Korva::Containers {

// Converters of the iterators over standard containers: each turns one
// container element into what the iterator hands out.

// The element itself (pointers, numbers, texts).
class TStdElementConverter
{
public:
  template <class Element>
  static Element& Convert(Element& element)
  {
    return element;
  }
};

// The address of the element, for containers of objects held by value.
class TStdAddressConverter
{
public:
  template <class Element>
  static Element* Convert(Element& element)
  {
    return std::addressof(element);
  }
};

// The key of a map entry.
class TStdMapKeyConverter
{
public:
  template <class Entry>
  static auto& Convert(Entry& entry)
  {
    return entry.first;
  }
};

// The mapped value of a map entry.
class TStdMapValueConverter
{
public:
  template <class Entry>
  static auto& Convert(Entry& entry)
  {
    return entry.second;
  }
};

} // namespace Korva::Containers
