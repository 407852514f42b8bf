#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {

// Forwards to a replaceable function. The target is never null: a null
// function, a factory-made proxy and a failed or null load all give the
// shared identity, borrowed. Saved as the typed-object field "value".
class CFunctionProxy : public virtual IFunction
{
public:
  static const char* GetClassId() { return "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}"; }

  explicit CFunctionProxy(const IFunction* function = nullptr, bool owned = false);
  // The copy owns a clone of the target.
  CFunctionProxy(const CFunctionProxy& source) = default;
  ~CFunctionProxy() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override { return m_target->Evaluate(x); }
  IFunction* Clone() const override { return new CFunctionProxy(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Deletes an owned previous target that differs from the new one. Several
  // proxies may point at one object with exactly one of them owning it.
  void SetFunction(const IFunction* function, bool owned);
  const IFunction* GetFunction() const { return m_target.Get(); }
  bool OwnsFunction() const { return m_target.IsOwned(); }

private:
  Core::TOwnershipWithClone<const IFunction> m_target;
};

} // namespace Korva::Math
