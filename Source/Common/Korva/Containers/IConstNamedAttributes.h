#pragma once

namespace Korva::Containers {
template <typename V>
class IConstValueIterator;

// A read-only set of text attributes, name to value. It is the context of
// every data stream and the attribute set of every skin element.
class IConstNamedAttributes
{
public:
  // The stored value, or null when the name is null or absent (a stored
  // value may itself be null).
  virtual const char* GetValue(const char* name) const = 0;
  // New iterators over the names and over the values, in the same order, so
  // the n-th name and the n-th value form a pair. The caller deletes them.
  virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
  virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
  virtual ~IConstNamedAttributes() = default;
};
} // namespace Korva::Containers
