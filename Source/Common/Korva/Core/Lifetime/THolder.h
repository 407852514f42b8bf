#pragma once

#include <utility>

namespace Korva::Core {

// Holds one object as a base class, so that the object is built before the
// bases that follow it and destroyed after them: a class that must hand a
// member to a base's constructor (a lock, an action, a control) holds it
// through THolder, listed first. The index tells several holders of one type
// apart.
template <class T, int Index = 0>
class THolder
{
public:
  template <class... Arguments>
  explicit THolder(Arguments&&... arguments) : m_held(std::forward<Arguments>(arguments)...)
  {}

  T& GetHeld() { return m_held; }
  const T& GetHeld() const { return m_held; }

protected:
  T m_held;
};

} // namespace Korva::Core
