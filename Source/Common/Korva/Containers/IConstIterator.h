#pragma once

namespace Korva::Containers {

// Walks objects seen through their interface I, with the protocol of
// IConstValueIterator; GetCurrent is null once the iterator is done.
template <class I>
class IConstIterator
{
public:
  virtual bool IsDone() const = 0;
  virtual void Close() = 0;
  virtual void Start() = 0;
  virtual void Next() = 0;
  virtual const I* GetCurrent() const = 0;
  virtual ~IConstIterator() = default;
};

} // namespace Korva::Containers
