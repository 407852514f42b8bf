#pragma once

#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/LoadedMembers.h"

#include <cstdint>

// The conditional of the formula function "if": a condition, a then-operand
// and an else-operand of one kind. A condition equal to 0 (or −0) chooses the
// else-operand, anything else (NaN included) the then-operand; only the
// chosen operand is evaluated. An operand is never null: a null operand and an
// operand a full load cannot read become the class's default. Saved as the
// typed-object fields "func1", "func2", "func3".
template <class I>
class TIfFunction : public virtual I
{
public:
  // Takes the three operands under one flag (the builders pass owned ones).
  TIfFunction(const I* condition, const I* thenOperand, const I* elseOperand, bool owned);
  TIfFunction(const TIfFunction& source);
  TIfFunction& operator=(const TIfFunction&) = delete;
  ~TIfFunction() override;

  bool SerializeTo(Korva::Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Korva::Serialization::IReadDataStream& stream) override;
  // A new default operand that the caller owns.
  virtual I* CreateDefaultOperand() const = 0;

  const I* GetCondition() const { return m_func1; }
  const I* GetThen() const { return m_func2; }
  const I* GetElse() const { return m_func3; }
  bool OwnsOperands() const { return m_owned != 0; }

protected:
  const I* m_func1;
  const I* m_func2;
  const I* m_func3;
  int32_t m_owned;

private:
  void DeleteOperands();
};

class CConstantsIf : public TIfFunction<Korva::Math::IConstant>
{
public:
  static const char* GetClassId() { return "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}"; }
  // The factory's object: one shared constant 0 three times, borrowed.
  CConstantsIf() : TIfFunction(nullptr, nullptr, nullptr, false) {}
  CConstantsIf(const Korva::Math::IConstant* condition, const Korva::Math::IConstant* thenOperand,
               const Korva::Math::IConstant* elseOperand, bool owned = true)
      : TIfFunction(condition, thenOperand, elseOperand, owned)
  {}
  CConstantsIf(const CConstantsIf& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double GetValue() const override { return m_func1->GetValue() == 0.0 ? m_func3->GetValue() : m_func2->GetValue(); }
  Korva::Math::IConstant* Clone() const override { return new CConstantsIf(*this); }
  Korva::Math::IConstant* CreateDefaultOperand() const override;
};

class CFunctionsIf : public TIfFunction<Korva::Math::IFunction>
{
public:
  static const char* GetClassId() { return "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}"; }
  CFunctionsIf() : TIfFunction(nullptr, nullptr, nullptr, false) {}
  CFunctionsIf(const Korva::Math::IFunction* condition, const Korva::Math::IFunction* thenOperand,
               const Korva::Math::IFunction* elseOperand, bool owned = true)
      : TIfFunction(condition, thenOperand, elseOperand, owned)
  {}
  CFunctionsIf(const CFunctionsIf& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    return m_func1->Evaluate(x) == 0.0 ? m_func3->Evaluate(x) : m_func2->Evaluate(x);
  }
  Korva::Math::IFunction* Clone() const override { return new CFunctionsIf(*this); }
  Korva::Math::IFunction* CreateDefaultOperand() const override;
};

class CBinaryFunctionsIf : public TIfFunction<Korva::Math::IBinaryFunction>
{
public:
  static const char* GetClassId() { return "{3CBEA486-8961-436A-8448-1A70D5E80E37}"; }
  CBinaryFunctionsIf() : TIfFunction(nullptr, nullptr, nullptr, false) {}
  CBinaryFunctionsIf(const Korva::Math::IBinaryFunction* condition, const Korva::Math::IBinaryFunction* thenOperand,
                     const Korva::Math::IBinaryFunction* elseOperand, bool owned = true)
      : TIfFunction(condition, thenOperand, elseOperand, owned)
  {}
  CBinaryFunctionsIf(const CBinaryFunctionsIf& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override
  {
    return m_func1->Evaluate(x, y) == 0.0 ? m_func3->Evaluate(x, y) : m_func2->Evaluate(x, y);
  }
  Korva::Math::IBinaryFunction* Clone() const override { return new CBinaryFunctionsIf(*this); }
  Korva::Math::IBinaryFunction* CreateDefaultOperand() const override;
};

extern template class TIfFunction<Korva::Math::IConstant>;
extern template class TIfFunction<Korva::Math::IFunction>;
extern template class TIfFunction<Korva::Math::IBinaryFunction>;
