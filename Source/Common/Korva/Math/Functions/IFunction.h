#pragma once

#include "Korva/Math/Functions/IBaseFunction.h"
#include "Korva/Math/Functions/MathIds.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"

namespace Korva::Math {
// A function of one variable that saves itself in the typed-object form and is
// created again from its class id. Evaluating through this interface or through
// IBaseFunction gives the same value. Evaluate, Clone, GetTypeId and
// SerializeTo do not change the object and may run on several threads at once.
class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
  // Defined beside the factory registrations of the function objects, so that
  // every program that loads one by this id links those registrations.
  static const char* GetInterfaceId();
  static const char* GetInterfaceName() { return "IFunction"; }

  double Evaluate(double x) const override = 0;
  // A new equal object that the caller owns.
  virtual IFunction* Clone() const = 0;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override = 0;
};
} // namespace Korva::Math
