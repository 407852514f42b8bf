#pragma once

#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Capture/TCaptureObject.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

namespace Korva::DataModel::Objects {
// Curves and surfaces: a set stores an owned clone of any other object than
// the one held; the constructors alone take a caller's pointer as it is.
template <class IConstXInfo, class CXInfo, class Function>
class TCaptureFunction : public TCaptureObject<IConstXInfo, CXInfo>
{
protected:
  // Stores function itself (owned or not); fires value-changed when it is
  // another object than the one held.
  void StoreInitial(const Function* function, bool owned)
  {
    const bool changed = !this->GetStored().IsSame(function);
    this->GetStored().StorePointer(function, owned);
    if (changed)
      this->MarkStored();
  }
};

class CCaptureCurve : public TCaptureFunction<IConstCurveInfo, CCurveInfo, Math::IFunction>
{
public:
  // Null holds an owned clone of the identity.
  explicit CCaptureCurve(const Math::IFunction* function = nullptr, int owned = 1)
  {
    if (function != nullptr)
      StoreInitial(function, owned == 1);
    else
      StoreInitial(Math::FunctionsLibrary::IdentityInstance().Clone(), true);
  }
};

class CCaptureSurface : public TCaptureFunction<IConstSurfaceInfo, CSurfaceInfo, Math::IBinaryFunction>
{
public:
  // Null keeps the clone of the info's default function.
  explicit CCaptureSurface(const Math::IBinaryFunction* function = nullptr, int owned = 1)
  {
    if (function != nullptr)
      StoreInitial(function, owned == 1);
  }
};
} // namespace Korva::DataModel::Objects
