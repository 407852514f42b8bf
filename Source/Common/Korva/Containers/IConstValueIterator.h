#pragma once

namespace Korva::Containers {

// Walks values of type V:
//
//   iterator->Start();
//   for (; !iterator->IsDone(); iterator->Next())
//     Use(iterator->GetCurrent());
//
// Start positions on the first value (or leaves the iterator done when there
// is none); Close ends the walk at once. A done iterator stays done on Next.
// Iterators made by a container's owner are deleted by the caller and are
// invalid once the container changes.
template <class V>
class IConstValueIterator
{
public:
  virtual bool IsDone() const = 0;
  virtual void Close() = 0;
  virtual void Start() = 0;
  virtual void Next() = 0;
  virtual V GetCurrent() const = 0;
  virtual ~IConstValueIterator() = default;
};

} // namespace Korva::Containers
