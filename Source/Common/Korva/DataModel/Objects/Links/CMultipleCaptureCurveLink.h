#pragma once

#include <memory>

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/TMultipleCaptureObjectLink.h"
#include "Korva/Math/Compositions/TNFunctionsAggregate.h"

namespace Korva::DataModel::Objects {
// Curves joined many to many: a function operation (a sum unless set
// otherwise) over clones of the sources' functions; each destination stores
// its own clone of the operation, members included.
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  CMultipleCaptureCurveLink();
  ~CMultipleCaptureCurveLink() override;

  // Keeps an empty clone of operation; the caller keeps its own.
  void SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation);

protected:
  void Copy(IConstCaptureCurve* changed) override;

private:
  std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> m_operation;
};
} // namespace Korva::DataModel::Objects
