#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/StdConverters.h"
#include "Korva/Containers/TStdWalk.h"

namespace Korva::Containers {

// Walks a standard container (map, set, unordered map, ...) handing out
// values: keys, mapped values or elements, as the converter picks. Once done
// it hands out V().
template <class V, class Container, class Converter = TStdElementConverter>
class TStdConstValueIterator : public virtual IConstValueIterator<V>
{
public:
  explicit TStdConstValueIterator(const Container* container) : m_walk(container) {}
  ~TStdConstValueIterator() override = default;

  bool IsDone() const override { return m_walk.IsDone(); }
  void Close() override { m_walk.Close(); }
  void Start() override { m_walk.Start(); }
  void Next() override { m_walk.Next(); }
  V GetCurrent() const override { return m_walk.IsDone() ? V() : V(Converter::Convert(m_walk.GetElement())); }

private:
  Detail::TStdWalk<const Container> m_walk;
};

} // namespace Korva::Containers
