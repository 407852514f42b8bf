#pragma once

#include "Korva/Containers/IConstValueIterator.h"

#include <memory>
#include <vector>

namespace Korva::Containers {
// Chains two iterators: the values of the first, then those of the second.
// Both are owned and deleted with the chain; either may be null.
template <class V, class I = IConstValueIterator<V>>
class TConstValueIteratorMux : public virtual IConstValueIterator<V>
{
public:
  TConstValueIteratorMux(I* first, I* second) : m_first(first), m_second(second) {}

  bool IsDone() const override { return m_current == nullptr || m_current->IsDone(); }
  void Close() override
  {
    if (m_first)
      m_first->Close();
    if (m_second)
      m_second->Close();
    m_current = nullptr;
  }
  void Start() override
  {
    m_current = m_first.get();
    if (m_current != nullptr)
      m_current->Start();
    if (m_current == nullptr || m_current->IsDone())
      StartSecond();
  }
  void Next() override
  {
    if (IsDone())
      return;
    m_current->Next();
    if (m_current == m_first.get() && m_current->IsDone())
      StartSecond();
  }
  V GetCurrent() const override { return IsDone() ? V() : m_current->GetCurrent(); }

private:
  void StartSecond()
  {
    m_current = m_second.get();
    if (m_current != nullptr)
      m_current->Start();
  }

  std::unique_ptr<I> m_first;
  std::unique_ptr<I> m_second;
  I* m_current = nullptr;
};

// Chains any number of iterators in the order they were added; null entries
// are skipped. The iterators are owned and deleted with the chain.
template <class V, class I = IConstValueIterator<V>>
class TConstValueIteratorStdMux : public virtual IConstValueIterator<V>
{
public:
  TConstValueIteratorStdMux() = default;

  void AddIterator(I* iterator) { m_iterators.emplace_back(iterator); }

  bool IsDone() const override
  {
    return m_index >= m_iterators.size() || !m_iterators[m_index] || m_iterators[m_index]->IsDone();
  }
  void Close() override
  {
    for (const std::unique_ptr<I>& iterator : m_iterators)
      if (iterator)
        iterator->Close();
    m_index = m_iterators.size();
  }
  void Start() override
  {
    m_index = 0;
    StartFromIndex();
  }
  void Next() override
  {
    if (IsDone())
      return;
    m_iterators[m_index]->Next();
    if (m_iterators[m_index]->IsDone())
    {
      ++m_index;
      StartFromIndex();
    }
  }
  V GetCurrent() const override { return IsDone() ? V() : m_iterators[m_index]->GetCurrent(); }

private:
  // Moves on from m_index to the first entry that has a value, starting
  // each iterator it reaches.
  void StartFromIndex()
  {
    for (; m_index < m_iterators.size(); ++m_index)
    {
      I* iterator = m_iterators[m_index].get();
      if (iterator == nullptr)
        continue;
      iterator->Start();
      if (!iterator->IsDone())
        return;
    }
  }

  std::vector<std::unique_ptr<I>> m_iterators;
  size_t m_index = 0;
};
} // namespace Korva::Containers
