// The proxies and the composition with a binary function.
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/CBinaryFunctionComposition.h"
#include "Korva/Math/Proxies/CBinaryFunctionProxy.h"
#include "Korva/Math/Proxies/CFunctionMTRefCountProxy.h"
#include "Korva/Math/Proxies/CFunctionProxy.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Serialization/Serializers/CTypeDeSerializerTester.h"

namespace Korva::Math {

namespace {

constexpr const char* kValueKey = "value";

template <class I>
constexpr int32_t OwnershipMode(bool owned)
{
  return owned ? Core::TOwnership<const I>::Owned : Core::TOwnership<const I>::Borrowed;
}

// Points holder at function, or at the shared default (borrowed) for null.
template <class I>
void SetOrDefault(Core::TOwnershipWithClone<const I>& holder, const I* function, bool owned, const I& shared)
{
  if (function == nullptr)
    holder.Set(&shared, Core::TOwnership<const I>::Borrowed);
  else
    holder.Set(function, OwnershipMode<I>(owned));
}

// Reads a typed-object field into holder. A field that cannot be read in a
// full load, and a field saved as null in any load, leave the shared default:
// no holder of this file ever holds null.
template <class I>
bool ReadOrDefault(const Serialization::IReadDataStream& stream, const char* name,
                   Core::TOwnershipWithClone<const I>& holder, const I& shared)
{
  bool read = FunctionObjectFields::ReadField(stream, name, holder);
  if (holder.Get() == nullptr)
    read = false;
  if (holder.Get() == nullptr || (!read && !stream.IsIncremental()))
    holder.Set(&shared, Core::TOwnership<const I>::Borrowed);
  return read;
}

} // namespace

// CFunctionProxy

CFunctionProxy::CFunctionProxy(const IFunction* function, bool owned)
    : m_target(nullptr, Core::TOwnership<const IFunction>::Borrowed)
{
  SetFunction(function, owned);
}

void CFunctionProxy::SetFunction(const IFunction* function, bool owned)
{
  SetOrDefault(m_target, function, owned, FunctionsLibrary::IdentityInstance());
}

bool CFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return FunctionObjectFields::WriteField(stream, kValueKey, m_target.Get());
}

bool CFunctionProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return ReadOrDefault(stream, kValueKey, m_target, FunctionsLibrary::IdentityInstance()) || stream.IsIncremental();
}

// CBinaryFunctionProxy

CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* function, bool owned)
    : m_target(nullptr, Core::TOwnership<const IBinaryFunction>::Borrowed)
{
  SetFunction(function, owned);
}

void CBinaryFunctionProxy::SetFunction(const IBinaryFunction* function, bool owned)
{
  SetOrDefault(m_target, function, owned, FunctionsLibrary::AverageInstance());
}

bool CBinaryFunctionProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return FunctionObjectFields::WriteField(stream, kValueKey, m_target.Get());
}

bool CBinaryFunctionProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return ReadOrDefault(stream, kValueKey, m_target, FunctionsLibrary::AverageInstance()) || stream.IsIncremental();
}

// CFunctionMTRefCountProxy

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(IFunction* function)
    : m_holder(function != nullptr ? new CHolder(function) : nullptr)
{}

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& source) : m_holder(source.m_holder)
{
  if (m_holder != nullptr)
    m_holder->AddRef();
}

CFunctionMTRefCountProxy::~CFunctionMTRefCountProxy() { Release(); }

void CFunctionMTRefCountProxy::Release()
{
  if (m_holder != nullptr)
    m_holder->Release();
  m_holder = nullptr;
}

bool CFunctionMTRefCountProxy::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return FunctionObjectFields::WriteField(stream, kValueKey, GetFunction());
}

bool CFunctionMTRefCountProxy::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  Serialization::CTypeDeSerializerTester tester;
  stream.ReadObject(kValueKey, tester);
  // A change of content only applies to a private copy of the shared function.
  IFunction* start = nullptr;
  if (incremental && tester.WasReached() && !tester.HasType() && m_holder != nullptr)
    start = m_holder->Get()->Clone();

  IFunction* result = start;
  const bool read = ReadPointerField(stream, kValueKey, result);
  if (start != nullptr && result != start)
    delete start;
  if (!read && incremental)
  {
    if (result != nullptr && result == start)
      delete result;
    return true;
  }
  Release();
  if (read && result != nullptr)
    m_holder = new CHolder(result);
  return read;
}

// CBinaryFunctionComposition

CBinaryFunctionComposition::CBinaryFunctionComposition(const IFunction* function,
                                                       const IBinaryFunction* binaryFunction, bool owned)
    : m_function(nullptr, Core::TOwnership<const IFunction>::Borrowed),
      m_binaryFunction(nullptr, Core::TOwnership<const IBinaryFunction>::Borrowed)
{
  SetOrDefault(m_function, function, owned, FunctionsLibrary::IdentityInstance());
  SetOrDefault(m_binaryFunction, binaryFunction, owned, FunctionsLibrary::AverageInstance());
}

bool CBinaryFunctionComposition::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = FunctionObjectFields::WriteField(stream, "function", m_function.Get());
  written = FunctionObjectFields::WriteField(stream, "binaryFunction", m_binaryFunction.Get()) && written;
  return written;
}

bool CBinaryFunctionComposition::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool functionRead = ReadOrDefault(stream, "function", m_function, FunctionsLibrary::IdentityInstance());
  const bool binaryRead =
      ReadOrDefault(stream, "binaryFunction", m_binaryFunction, FunctionsLibrary::AverageInstance());
  return (functionRead && binaryRead) || stream.IsIncremental();
}

} // namespace Korva::Math
