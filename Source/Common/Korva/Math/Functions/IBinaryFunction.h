#pragma once

#include "Korva/Math/Functions/MathIds.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"

namespace Korva::Math {
// A function of two variables, saved and created again like IFunction.
class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
  // Defined beside the factory registrations of the function objects, so that
  // every program that loads one by this id links those registrations.
  static const char* GetInterfaceId();
  static const char* GetInterfaceName() { return "IBinaryFunction"; }

  virtual double Evaluate(double x, double y) const = 0;
  // A new equal object that the caller owns.
  virtual IBinaryFunction* Clone() const = 0;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override = 0;
};
} // namespace Korva::Math
