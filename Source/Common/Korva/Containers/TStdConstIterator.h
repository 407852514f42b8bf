#pragma once

#include "Korva/Containers/IConstIterator.h"
#include "Korva/Containers/StdConverters.h"
#include "Korva/Containers/TStdWalk.h"

namespace Korva::Containers {

// The read-only form of TStdIterator.
template <class I, class Container, class Converter = TStdElementConverter>
class TStdConstIterator : public virtual IConstIterator<I>
{
public:
  explicit TStdConstIterator(const Container* container) : m_walk(container) {}
  ~TStdConstIterator() override = default;

  bool IsDone() const override { return m_walk.IsDone(); }
  void Close() override { m_walk.Close(); }
  void Start() override { m_walk.Start(); }
  void Next() override { m_walk.Next(); }
  const I* GetCurrent() const override { return m_walk.IsDone() ? nullptr : Converter::Convert(m_walk.GetElement()); }

private:
  Detail::TStdWalk<const Container> m_walk;
};

} // namespace Korva::Containers
