#pragma once

namespace Korva::Core {
// The unit of deferred or indirect work: listeners of event providers, queued
// jobs of message loops and invokers, timer bodies and worker tasks.
class ICommand
{
public:
  virtual void Execute() = 0;
  virtual ~ICommand() = default;
};

// A command whose result tells the caller something (for example whether a
// deferred step is complete).
template <typename R>
class TIReturnCommand
{
public:
  virtual R Execute() = 0;
  virtual ~TIReturnCommand() = default;
};

// A command that takes one argument; A may be a value, pointer or reference type.
template <typename A>
class TIArgCommand
{
public:
  using ArgumentType = A;

  virtual void Execute(A argument) = 0;
  virtual ~TIArgCommand() = default;
};

template <typename R, typename A>
class TIArgReturnCommand
{
public:
  using ArgumentType = A;

  virtual R Execute(A argument) = 0;
  virtual ~TIArgReturnCommand() = default;
};
} // namespace Korva::Core
