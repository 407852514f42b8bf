#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::Core {
// Commands that bind one member function to one target object. None of them
// owns its target: destroying a command never touches the target. Only
// TArgCommand tolerates a missing target or member function; for the others
// executing without both set is a caller error.

template <typename T>
class TCommand : public virtual ICommand
{
public:
  using Member = void (T::*)();

  TCommand() = default;
  TCommand(T* target, Member member) : m_member(member), m_target(target) {}

  void Set(T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  T* GetTarget() const { return m_target; }

  void Execute() override { (m_target->*m_member)(); }

private:
  Member m_member = nullptr;
  T* m_target = nullptr;
};

template <typename T>
class TConstCommand : public virtual ICommand
{
public:
  using Member = void (T::*)() const;

  TConstCommand() = default;
  TConstCommand(const T* target, Member member) : m_member(member), m_target(target) {}

  void Set(const T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  const T* GetTarget() const { return m_target; }

  void Execute() override { (m_target->*m_member)(); }

private:
  Member m_member = nullptr;
  const T* m_target = nullptr;
};

template <typename T, typename R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
  using Member = R (T::*)();

  TReturnCommand() = default;
  TReturnCommand(T* target, Member member) : m_member(member), m_target(target) {}

  void Set(T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  T* GetTarget() const { return m_target; }

  R Execute() override { return (m_target->*m_member)(); }

private:
  Member m_member = nullptr;
  T* m_target = nullptr;
};

template <typename T, typename A>
class TArgCommand : public virtual TIArgCommand<A>
{
public:
  using Member = void (T::*)(A);

  TArgCommand() = default;
  TArgCommand(T* target, Member member) : m_member(member), m_target(target) {}

  void Set(T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  T* GetTarget() const { return m_target; }

  // Menu entries and wrappers are built before their target exists, so a
  // missing target or member is a quiet no-op here.
  void Execute(A argument) override
  {
    if (m_target == nullptr || m_member == nullptr)
      return;
    (m_target->*m_member)(static_cast<A>(argument));
  }

private:
  Member m_member = nullptr;
  T* m_target = nullptr;
};

template <typename T, typename A>
class TConstArgCommand : public virtual TIArgCommand<A>
{
public:
  using Member = void (T::*)(A) const;

  TConstArgCommand() = default;
  TConstArgCommand(const T* target, Member member) : m_member(member), m_target(target) {}

  void Set(const T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  const T* GetTarget() const { return m_target; }

  void Execute(A argument) override { (m_target->*m_member)(static_cast<A>(argument)); }

private:
  Member m_member = nullptr;
  const T* m_target = nullptr;
};

template <typename T, typename R, typename A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A>
{
public:
  using Member = R (T::*)(A);

  TArgReturnCommand() = default;
  TArgReturnCommand(T* target, Member member) : m_member(member), m_target(target) {}

  void Set(T* target, Member member)
  {
    m_member = member;
    m_target = target;
  }
  T* GetTarget() const { return m_target; }

  R Execute(A argument) override { return (m_target->*m_member)(static_cast<A>(argument)); }

private:
  Member m_member = nullptr;
  T* m_target = nullptr;
};
} // namespace Korva::Core
