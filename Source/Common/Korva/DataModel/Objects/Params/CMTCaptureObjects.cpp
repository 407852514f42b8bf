/*
 * Stores the identity function in a new curve, under the owner's lock when there is one.
 */
#include "Korva/DataModel/Objects/Params/CMTCaptureObjects.h"

#include "Korva/Math/Functions/FunctionsLibrary.h"

namespace Korva::DataModel::Objects {
CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : TMTCaptureObject(lock)
{
  SetValueUnclamped(Math::FunctionsLibrary::IdentityInstance());
}
} // namespace Korva::DataModel::Objects
