#pragma once

#include <iterator>
#include <type_traits>
#include <utility>

namespace Korva::Containers::Detail {

// The position of an iterator over a standard container, from begin to end
// (or from the last element to the first with Reverse). Done before Start and
// after the end; a done walk stays done on Next.
template <class Container, bool Reverse>
struct TStdWalkPosition
{
  using Type = decltype(std::begin(std::declval<Container&>()));
};

template <class Container>
struct TStdWalkPosition<Container, true>
{
  using Type = decltype(std::rbegin(std::declval<Container&>()));
};

template <class Container, bool Reverse = false>
class TStdWalk
{
  using Position = typename TStdWalkPosition<Container, Reverse>::Type;

public:
  explicit TStdWalk(Container* container) : m_container(container) {}

  bool IsDone() const { return m_done; }
  void Close() { m_done = true; }

  void Start()
  {
    if (m_container == nullptr)
    {
      m_done = true;
      return;
    }
    m_position = First();
    m_done = m_position == Stop();
  }

  void Next()
  {
    if (m_done)
      return;
    ++m_position;
    m_done = m_position == Stop();
  }

  auto& GetElement() const { return *m_position; }

private:
  Position First() const
  {
    if constexpr (Reverse)
      return std::rbegin(*m_container);
    else
      return std::begin(*m_container);
  }
  Position Stop() const
  {
    if constexpr (Reverse)
      return std::rend(*m_container);
    else
      return std::end(*m_container);
  }

  Container* m_container;
  Position m_position{};
  bool m_done = true;
};

} // namespace Korva::Containers::Detail
