/*
 * Builds, copies, saves and loads the three operands of the conditional; choosing between them is
 * left to the classes in the header. One flag, m_owned, covers all three operands, so they are
 * owned together or borrowed together, and code that replaces one must keep that true.
 * Construction may borrow, while copying and loading end with owned operands.
 */
#include "Korva/Math/Functions/TIfFunction.h"

#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"

using Korva::Math::MemberOrDefault;
using Korva::Math::SharedDefaultMember;

// Under owned, the three pointers must be distinct objects, as each is deleted separately. Three
// nulls give three clones when owned, but the same shared instance three times when not.
template <class I>
TIfFunction<I>::TIfFunction(const I* condition, const I* thenOperand, const I* elseOperand, bool owned)
    : m_func1(MemberOrDefault(condition, SharedDefaultMember<I>(), owned)),
      m_func2(MemberOrDefault(thenOperand, SharedDefaultMember<I>(), owned)),
      m_func3(MemberOrDefault(elseOperand, SharedDefaultMember<I>(), owned)), m_owned(owned ? 1 : 0)
{}

template <class I>
TIfFunction<I>::TIfFunction(const TIfFunction& source)
    : m_func1(source.m_func1->Clone()), m_func2(source.m_func2->Clone()), m_func3(source.m_func3->Clone()), m_owned(1)
{}

template <class I>
TIfFunction<I>::~TIfFunction()
{
  DeleteOperands();
}

template <class I>
void TIfFunction<I>::DeleteOperands()
{
  if (m_owned == 0)
    return;
  delete m_func1;
  delete m_func2;
  delete m_func3;
}

template <class I>
bool TIfFunction<I>::SerializeTo(Korva::Serialization::IWriteDataStream& stream) const
{
  using Korva::Math::FunctionObjectFields::WriteField;
  bool written = WriteField(stream, "func1", m_func1);
  // The call stands before the && so that a failed func1 does not keep the later fields from being
  // written; the result is still false.
  written = WriteField(stream, "func2", m_func2) && written;
  written = WriteField(stream, "func3", m_func3) && written;
  return written;
}

template <class I>
bool TIfFunction<I>::DeSerializeFrom(const Korva::Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Values absent from incremental data keep private clones of the operands.
  if (m_owned == 0 && incremental)
  {
    m_func1 = m_func1->Clone();
    m_func2 = m_func2->Clone();
    m_func3 = m_func3->Clone();
    m_owned = 1;
  }
  const bool owned = m_owned != 0;
  const I** operands[] = {&m_func1, &m_func2, &m_func3};
  const char* names[] = {"func1", "func2", "func3"};
  I* candidates[3];
  bool allRead = true;
  for (int i = 0; i < 3; ++i)
  {
    // A borrowed operand is withheld from the reader, since a shared instance must not be changed.
    candidates[i] = owned ? const_cast<I*>(*operands[i]) : nullptr;
    if (!Korva::Math::ReadPointerField(stream, names[i], candidates[i]))
    {
      allRead = false;
      // A full load where only func2 cannot be read gives func2 the default, still stores the
      // other two results and returns false.
      if (!incremental)
        candidates[i] = CreateDefaultOperand();
    }
  }
  // The member pointers change only after all three reads, and owned still tells the state before
  // the load, which decides whether a replaced operand is deleted.
  for (int i = 0; i < 3; ++i)
    Korva::Math::StoreLoadedMember(*operands[i], candidates[i], owned);
  m_owned = 1;
  return allRead || incremental;
}

Korva::Math::IConstant* CConstantsIf::CreateDefaultOperand() const { return new Korva::Math::CConstant(0.0); }
Korva::Math::IFunction* CFunctionsIf::CreateDefaultOperand() const
{
  return SharedDefaultMember<Korva::Math::IFunction>().Clone();
}
Korva::Math::IBinaryFunction* CBinaryFunctionsIf::CreateDefaultOperand() const
{
  return SharedDefaultMember<Korva::Math::IBinaryFunction>().Clone();
}

// The template bodies stand only in this file and the header declares these instantiations extern,
// so another operand kind needs a line in both places.
template class TIfFunction<Korva::Math::IConstant>;
template class TIfFunction<Korva::Math::IFunction>;
template class TIfFunction<Korva::Math::IBinaryFunction>;
