#pragma once

#include <cstdint>
#include <type_traits>

#include "Korva/Core/Events/ICommand.h"

namespace Korva::Core {
namespace Detail {
// Stored argument of a TArgCommandWrapper: the value itself for value types,
// a pointer with an ownership mode (1 owned, 0 borrowed) for pointer and
// reference types.
template <typename A, bool IsIndirect = std::is_pointer_v<A> || std::is_reference_v<A>>
class TStoredArgument
{
public:
  TStoredArgument(A value, int32_t /*mode*/) : m_value(value) {}
  A Get() const { return m_value; }
  bool IsUsable() const { return true; }

private:
  A m_value;
};

template <typename A>
class TStoredArgument<A, true>
{
  using Object = std::remove_pointer_t<std::remove_reference_t<A>>;

public:
  TStoredArgument(A argument, int32_t mode) : m_pointer(AddressOf(argument)), m_mode(mode) {}
  TStoredArgument(const TStoredArgument&) = delete;
  TStoredArgument& operator=(const TStoredArgument&) = delete;
  ~TStoredArgument()
  {
    if (m_mode != 1 || m_pointer == nullptr)
      return;
    // Owned texts are array-new'ed, as every text handed over in the framework.
    if constexpr (std::is_same_v<std::remove_cv_t<Object>, char>)
      delete[] m_pointer;
    else
      delete m_pointer;
  }

  A Get() const
  {
    if constexpr (std::is_reference_v<A>)
      return *m_pointer;
    else
      return m_pointer;
  }
  // A reference argument cannot be formed from a null pointer.
  bool IsUsable() const { return std::is_pointer_v<A> || m_pointer != nullptr; }

private:
  static Object* AddressOf(A argument)
  {
    if constexpr (std::is_reference_v<A>)
      return &argument;
    else
      return argument;
  }

  Object* m_pointer;
  int32_t m_mode;
};
} // namespace Detail

// Binds an argument command (a TArgCommand or TConstArgCommand, held by value)
// to a stored argument and hands it on as a plain command. The argument
// command keeps its own rule for a missing target.
template <typename ArgCommand>
class TArgCommandWrapper : public virtual ICommand
{
public:
  using ArgumentType = typename ArgCommand::ArgumentType;

  TArgCommandWrapper(const ArgCommand& command, ArgumentType argument, int32_t ownershipMode = 0)
      : m_command(command), m_argument(argument, ownershipMode)
  {}

  void Execute() override
  {
    if (m_argument.IsUsable())
      m_command.Execute(m_argument.Get());
  }

private:
  ArgCommand m_command;
  Detail::TStoredArgument<ArgumentType> m_argument;
};
} // namespace Korva::Core
