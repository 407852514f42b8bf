#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/StdConverters.h"

namespace Korva::Containers {

// The text of a string element (any element with GetString, such as
// Core::CCharString).
class TCArrayTextConverter
{
public:
  template <class Element>
  static const char* Convert(const Element& element)
  {
    return element.GetString();
  }
};

// A plain array (first element and count, not owned; it must outlive the
// iterator) walked as values. Done until Start, and past the last element.
template <class V, class E = V, class Converter = TStdElementConverter>
class TConstValueIteratorCArrayAdapter : public virtual IConstValueIterator<V>
{
public:
  TConstValueIteratorCArrayAdapter(const E* array, int count) : m_array(array), m_count(count) {}
  ~TConstValueIteratorCArrayAdapter() override = default;

  bool IsDone() const override { return m_array == nullptr || m_index < 0 || m_index >= m_count; }
  void Close() override { m_index = -1; }
  void Start() override { m_index = 0; }
  void Next() override
  {
    if (m_index >= 0)
      ++m_index;
  }
  // Only valid while not done.
  V GetCurrent() const override { return V(Converter::Convert(m_array[m_index])); }

private:
  const E* m_array;
  int m_index = -1;
  int m_count;
};

} // namespace Korva::Containers
