/*
 * Builds, copies, saves and loads the two-operand nodes of a formula. A member missing in the
 * constructor, or one that a full load cannot read, becomes the interface's default, so the other
 * methods use the members without null checks. m_owned covers all three members together: they are
 * cloned, adopted and deleted as a set. A copied or loaded node owns its members; only a
 * constructed one may borrow them.
 */
#include "Korva/Math/Compositions/TNFunctionsCombination.h"

#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/LoadedMembers.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"

namespace Korva::Math {

namespace {

const CConstant& SharedZeroConstant()
{
  // Built on first use, so it does not depend on the initialisation order of other source files.
  // Borrowing nodes share it, so no node may delete it.
  static const CConstant zero(0.0);
  return zero;
}

} // namespace

template <>
const IFunction& SharedDefaultMember<IFunction>()
{
  return FunctionsLibrary::IdentityInstance();
}
template <>
const IBinaryFunction& SharedDefaultMember<IBinaryFunction>()
{
  return FunctionsLibrary::AverageInstance();
}
template <>
const IConstant& SharedDefaultMember<IConstant>()
{
  return SharedZeroConstant();
}

// The defaults come from the static SharedDefaultMember because a base constructor cannot call the
// derived CreateDefaultMember. With owned set, pass distinct objects: the same pointer as func1
// and func2 would be deleted twice.
template <class I>
TNFunctionsCombination<I>::TNFunctionsCombination(const I* func1, const I* func2,
                                                  const IBinaryFunction* combineFunction, bool owned)
    : m_func1(MemberOrDefault(func1, SharedDefaultMember(), owned)), m_func2(MemberOrDefault(func2, SharedDefaultMember(), owned)),
      m_combineFunction(MemberOrDefault(combineFunction, FunctionsLibrary::AverageInstance(), owned)), m_owned(owned ? 1 : 0)
{}

template <class I>
TNFunctionsCombination<I>::TNFunctionsCombination(const TNFunctionsCombination& source)
    : m_func1(source.m_func1->Clone()), m_func2(source.m_func2->Clone()),
      m_combineFunction(source.m_combineFunction->Clone()), m_owned(1)
{}

template <class I>
TNFunctionsCombination<I>::~TNFunctionsCombination()
{
  DeleteMembers();
}

template <class I>
void TNFunctionsCombination<I>::DeleteMembers()
{
  if (m_owned == 0)
    return;
  delete m_func1;
  delete m_func2;
  delete m_combineFunction;
}

// Overwrites the pointers without deleting the old objects, so it may run only while the members
// are borrowed.
template <class I>
void TNFunctionsCombination<I>::CloneMembers()
{
  m_func1 = m_func1->Clone();
  m_func2 = m_func2->Clone();
  m_combineFunction = m_combineFunction->Clone();
  m_owned = 1;
}

template <class I>
bool TNFunctionsCombination<I>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool written = FunctionObjectFields::WriteField(stream, "func1", m_func1);
  // The call stands before && so that a failed field does not stop the later ones from being
  // written.
  written = FunctionObjectFields::WriteField(stream, "func2", m_func2) && written;
  written = FunctionObjectFields::WriteField(stream, "combineFunction", m_combineFunction) && written;
  return written;
}

template <class I>
bool TNFunctionsCombination<I>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Changes never reach shared or borrowed members: they go to clones.
  if (m_owned == 0 && incremental)
    CloneMembers();
  const bool owned = m_owned != 0;

  // An owned member is offered to the read as its starting object. A borrowed one is still
  // borrowed here only in a full load, and then the read starts from null.
  I* func1 = owned ? const_cast<I*>(m_func1) : nullptr;
  const bool read1 = ReadPointerField(stream, "func1", func1);
  // An incremental load that lacks the field keeps the current member instead.
  if (!read1 && !incremental)
    func1 = CreateDefaultMember();

  I* func2 = owned ? const_cast<I*>(m_func2) : nullptr;
  const bool read2 = ReadPointerField(stream, "func2", func2);
  if (!read2 && !incremental)
    func2 = CreateDefaultMember();

  IBinaryFunction* combine = owned ? const_cast<IBinaryFunction*>(m_combineFunction) : nullptr;
  const bool read3 = ReadPointerField(stream, "combineFunction", combine);
  if (!read3 && !incremental)
    combine = FunctionsLibrary::AverageInstance().Clone();

  StoreLoadedMember(m_func1, func1, owned);
  StoreLoadedMember(m_func2, func2, owned);
  StoreLoadedMember(m_combineFunction, combine, owned);
  // The local owned still described the members being replaced; from here on the node owns the new
  // set.
  m_owned = 1;
  return (read1 && read2 && read3) || incremental;
}

IFunction* CFunctionsCombination::CreateDefaultMember() const { return FunctionsLibrary::IdentityInstance().Clone(); }
IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultMember() const
{
  return FunctionsLibrary::AverageInstance().Clone();
}
IConstant* CConstantsCombination::CreateDefaultMember() const { return new CConstant(0.0); }

// The member templates are defined only in this file, so an interface not listed here would fail
// to link.
template class TNFunctionsCombination<IFunction>;
template class TNFunctionsCombination<IBinaryFunction>;
template class TNFunctionsCombination<IConstant>;

} // namespace Korva::Math
