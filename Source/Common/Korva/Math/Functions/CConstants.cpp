/*
 * Saves and loads the three plain constant classes and implements CConstantComposition, a constant
 * computed by applying a function to another constant. The plain classes share one key and leave
 * the handling of a missing value to FunctionObjectFields::ReadValue. The composition keeps its
 * two parts in holders that either own or borrow them, and evaluates them afresh on each GetValue.
 * Loading replaces an unusable part with a default, so the object can still be evaluated after a
 * failed load.
 */
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

namespace Korva::Math {
namespace {
constexpr const char* kValueKey = "value";
constexpr const char* kFunctionKey = "function";
constexpr const char* kConstantKey = "constFunction";
using Core::TOwnership;
} // namespace

bool CConstant::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble(kValueKey, m_value);
}
bool CConstant::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return FunctionObjectFields::ReadValue(stream, kValueKey, m_value);
}

bool CConstantFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble(kValueKey, m_value);
}
bool CConstantFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return FunctionObjectFields::ReadValue(stream, kValueKey, m_value);
}

bool CConstantBinaryFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteDouble(kValueKey, m_value);
}
bool CConstantBinaryFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return FunctionObjectFields::ReadValue(stream, kValueKey, m_value);
}

// The clone is a heap object of its own, hence Owned. The default composition evaluates
// Identity(0), which is 0.
CConstantComposition::CConstantComposition()
    : m_function(FunctionsLibrary::IdentityInstance().Clone(), TOwnership<const IFunction>::Owned),
      m_constant(new CConstant(0.0), TOwnership<const IConstant>::Owned)
{}

// One flag covers both parts, so they are either both owned or both borrowed. With Borrowed, the
// caller must keep them alive as long as this object uses them.
CConstantComposition::CConstantComposition(const IFunction* function, const IConstant* constant, bool owned)
    : m_function(function, owned ? TOwnership<const IFunction>::Owned : TOwnership<const IFunction>::Borrowed),
      m_constant(constant, owned ? TOwnership<const IConstant>::Owned : TOwnership<const IConstant>::Borrowed)
{}

// Clearing the holders by hand fixes the release order regardless of the order in which the class
// declares them.
CConstantComposition::~CConstantComposition()
{
  // The constant goes first, then the function.
  m_constant.Set(nullptr, TOwnership<const IConstant>::Owned);
  m_function.Set(nullptr, TOwnership<const IFunction>::Owned);
}

double CConstantComposition::GetValue() const
{
  // Either constructor pointer may be null, and the value is then 0. With Square and a constant of
  // 3 the result is 9.
  if (m_function.Get() == nullptr || m_constant.Get() == nullptr)
    return 0.0;
  return m_function->Evaluate(m_constant->GetValue());
}

bool CConstantComposition::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Both results are stored before they are combined, so a failed function write does not skip the
  // constant.
  const bool functionWritten = FunctionObjectFields::WriteField(stream, kFunctionKey, m_function.Get());
  const bool constantWritten = FunctionObjectFields::WriteField(stream, kConstantKey, m_constant.Get());
  return functionWritten && constantWritten;
}

bool CConstantComposition::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // A member that saved data marks null is no composition: it counts as a
  // failed read and the member falls back to its default, so GetValue never
  // meets a null member after a load.
  bool functionRead = FunctionObjectFields::ReadField(stream, kFunctionKey, m_function);
  if (m_function.Get() == nullptr)
    functionRead = false;
  // The fallback is the shared static instance, so it must be Borrowed; an owning holder would try
  // to delete it. In a complete load with "function" missing and a constant of 3, GetValue gives 3
  // while the load reports false.
  if (m_function.Get() == nullptr || (!functionRead && !stream.IsIncremental()))
    m_function.Set(&FunctionsLibrary::IdentityInstance(), TOwnership<const IFunction>::Borrowed);

  // The constant is read even when the function failed, so whatever is usable in the stream is
  // still taken.
  bool constantRead = FunctionObjectFields::ReadField(stream, kConstantKey, m_constant);
  if (m_constant.Get() == nullptr)
    constantRead = false;
  if (m_constant.Get() == nullptr || (!constantRead && !stream.IsIncremental()))
    m_constant.Set(new CConstant(0.0), TOwnership<const IConstant>::Owned);
  return functionRead && constantRead;
}
} // namespace Korva::Math
