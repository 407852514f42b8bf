#pragma once

#include "Korva/Containers/IConstVector.h"

#include <utility>

namespace Korva::Containers {

// Two read-only vectors joined end to end: the first's elements, then the
// second's. A missing source counts as empty. Sources are not owned.
template <class I, class Source = IConstVector<I>>
class TConstVectorMux : public virtual IConstVector<I>
{
public:
  TConstVectorMux() = default;
  TConstVectorMux(const Source* first, const Source* second) : m_first(first), m_second(second) {}
  ~TConstVectorMux() override = default;

  int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
  const I* GetAt(int index) const override
  {
    const int firstCount = CountOf(m_first);
    return index < firstCount ? m_first->GetAt(index) : m_second->GetAt(index - firstCount);
  }

  void SetSources(const Source* first, const Source* second)
  {
    m_first = first;
    m_second = second;
  }
  virtual void Swap() { std::swap(m_first, m_second); }

private:
  static int CountOf(const Source* source) { return source != nullptr ? source->GetCount() : 0; }

  const Source* m_first = nullptr;
  const Source* m_second = nullptr;
};

} // namespace Korva::Containers
