#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <memory>
#include <utility>

namespace Korva::Core {
// Calls a member function of a target found through a token the target
// clears as it goes: what is posted to another thread's queue may run after
// its target died, and then does nothing. The token is read and cleared on
// the thread the command runs on.
template <typename T>
class TTokenCommand : public virtual ICommand
{
public:
  using Member = void (T::*)();

  TTokenCommand(std::shared_ptr<T*> token, Member member) : m_token(std::move(token)), m_member(member) {}

  void Execute() override
  {
    if (T* target = *m_token)
      (target->*m_member)();
  }

private:
  std::shared_ptr<T*> m_token;
  Member m_member;
};
} // namespace Korva::Core
