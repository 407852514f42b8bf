#pragma once

#include "Korva/Containers/IIterator.h"
#include "Korva/Containers/StdConverters.h"
#include "Korva/Containers/TStdWalk.h"

namespace Korva::Containers {

// Walks a standard container (a list, an unordered map, ...) from its first
// element (with Reverse from its last), handing out each element converted to
// an I*. The container is not owned and must outlive the iterator; changing
// it invalidates the iterator.
template <class I, class Container, class Converter = TStdElementConverter, bool Reverse = false>
class TStdIterator : public virtual IIterator<I>
{
public:
  explicit TStdIterator(Container* container) : m_walk(container) {}
  ~TStdIterator() override = default;

  bool IsDone() const override { return m_walk.IsDone(); }
  void Close() override { m_walk.Close(); }
  void Start() override { m_walk.Start(); }
  void Next() override { m_walk.Next(); }
  const I* GetCurrent() const override { return Current(); }
  I* GetCurrent() override { return Current(); }

private:
  I* Current() const { return m_walk.IsDone() ? nullptr : Converter::Convert(m_walk.GetElement()); }

  Detail::TStdWalk<Container, Reverse> m_walk;
};

} // namespace Korva::Containers
