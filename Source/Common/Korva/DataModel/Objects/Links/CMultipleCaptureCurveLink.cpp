/*
 * Combines the source curves into one function and gives it to the destinations. m_operation holds
 * the kind of combination and is filled with clones only for the length of a Copy; between copies
 * it has no members.
 */
#include "Korva/DataModel/Objects/Links/CMultipleCaptureCurveLink.h"

#include "Korva/Math/Compositions/TFunctionsOperation.h"

namespace Korva::DataModel::Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : m_operation(new Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>(0, /*owned=*/true))
{}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink() = default;

void CMultipleCaptureCurveLink::SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation)
{
  // A copy owns its members.
  m_operation.reset(operation.CreateCopy());
  // Drops the members that came with the given operation, so that only its kind is kept.
  m_operation->SetCount(0);
  CopyUnlessOnlyOnModification();
}

void CMultipleCaptureCurveLink::Copy(IConstCaptureCurve* changed)
{
  const int count = GetSourceCount();
  m_operation->SetCount(count);
  // Clones, because the operation owns its members and would otherwise delete the sources'
  // functions. All are taken before the first write, so a destination that is also a source cannot
  // alter the result midway.
  for (int i = 0; i < count; ++i)
    m_operation->SetFunction(i, GetSource(i)->GetValue().Clone());
  for (int i = 0; i < GetDestinationCount(); ++i)
  {
    ICaptureCurve* destination = GetDestination(i);
    if (!IsSame(destination, changed))
      destination->SetValue(*m_operation);
  }
  m_operation->SetCount(0);
}

} // namespace Korva::DataModel::Objects
