#pragma once

#include "Korva/Containers/IIterator.h"
#include "Korva/Containers/StdConverters.h"
#include "Korva/Containers/TStdWalk.h"

namespace Korva::Containers {

// Walks a standard list (or any container with reverse iterators) from its
// last element to its first.
template <class I, class Container, class Converter = TStdElementConverter>
class TStdReverseIterator : public virtual IIterator<I>
{
public:
  explicit TStdReverseIterator(Container* container) : m_walk(container) {}
  ~TStdReverseIterator() override = default;

  bool IsDone() const override { return m_walk.IsDone(); }
  void Close() override { m_walk.Close(); }
  void Start() override { m_walk.Start(); }
  void Next() override { m_walk.Next(); }
  const I* GetCurrent() const override { return Current(); }
  I* GetCurrent() override { return Current(); }

private:
  I* Current() const { return m_walk.IsDone() ? nullptr : Converter::Convert(m_walk.GetElement()); }

  Detail::TStdWalk<Container, true> m_walk;
};

} // namespace Korva::Containers
