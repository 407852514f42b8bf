#pragma once

#include "Korva/Containers/I2WaysIterator.h"
#include "Korva/Containers/StdConverters.h"

namespace Korva::Containers {

// Walks a standard vector both ways. Done before Start or Last, after the
// last element and before the first; a done iterator stays done on Next and
// Previous.
template <class I, class Container, class Converter = TStdElementConverter>
class TStd2WaysIterator : public virtual I2WaysIterator<I>
{
public:
  explicit TStd2WaysIterator(Container* container) : m_container(container) {}
  ~TStd2WaysIterator() override = default;

  bool IsDone() const override { return m_index < 0; }
  void Close() override { m_index = kDone; }
  void Start() override { m_index = Size() > 0 ? 0 : kDone; }
  void Last() override { m_index = Size() > 0 ? int(Size() - 1) : kDone; }
  void Next() override
  {
    if (m_index >= 0 && ++m_index >= int(Size()))
      m_index = kDone;
  }
  void Previous() override
  {
    if (m_index >= 0)
      --m_index;
  }
  const I* GetCurrent() const override { return Current(); }
  I* GetCurrent() override { return Current(); }

private:
  static constexpr int kDone = -1;

  std::size_t Size() const { return m_container != nullptr ? m_container->size() : 0; }
  I* Current() const { return m_index < 0 ? nullptr : Converter::Convert((*m_container)[std::size_t(m_index)]); }

  Container* m_container;
  int m_index = kDone;
};

} // namespace Korva::Containers
