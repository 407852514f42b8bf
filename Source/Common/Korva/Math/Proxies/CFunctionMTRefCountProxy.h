#pragma once

#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {

// Shares one function between threads without copying it: copies (Clone) add
// a reference to one atomically counted holder, and whichever copy releases
// last deletes the function. The shared function is never changed; a producer
// that publishes a new curve wraps it in a new proxy. Evaluates to 0 without a
// function. Saved as "value" (a null object without a function).
class CFunctionMTRefCountProxy : public virtual IFunction
{
public:
  static const char* GetClassId() { return "{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}"; }

  // Takes ownership of function; null gives a proxy without holder.
  explicit CFunctionMTRefCountProxy(IFunction* function = nullptr);
  CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& source);
  CFunctionMTRefCountProxy& operator=(const CFunctionMTRefCountProxy&) = delete;
  ~CFunctionMTRefCountProxy() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override { return m_holder != nullptr ? m_holder->Get()->Evaluate(x) : 0.0; }
  IFunction* Clone() const override { return new CFunctionMTRefCountProxy(*this); }
  // Always detaches from the shared holder: earlier copies keep the old
  // function.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const IFunction* GetFunction() const { return m_holder != nullptr ? m_holder->Get() : nullptr; }

private:
  using CHolder = Core::MTRefCountItem<IFunction*>;
  void Release();

  CHolder* m_holder = nullptr;
};

} // namespace Korva::Math
