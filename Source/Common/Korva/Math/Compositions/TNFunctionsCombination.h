#pragma once

#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/LoadedMembers.h"

#include <cstdint>

namespace Korva::Math {

// combine(func1, func2): the node of every binary operator of a formula, for
// functions of one variable, of two variables and for constants. One flag
// says whether the combination deletes all three members. A member is never
// null: null members and members that a load cannot read become the
// interface's default (a clone when owned, the shared instance when not).
// Saved as "func1", "func2", "combineFunction".
template <class I>
class TNFunctionsCombination : public virtual I
{
public:
  TNFunctionsCombination(const I* func1, const I* func2, const IBinaryFunction* combineFunction, bool owned);
  // The copy owns clones of all three members.
  TNFunctionsCombination(const TNFunctionsCombination& source);
  TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;
  ~TNFunctionsCombination() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // A new default member that the caller owns, for a member a full load does
  // not find.
  virtual I* CreateDefaultMember() const = 0;

  const I* GetFunc1() const { return m_func1; }
  const I* GetFunc2() const { return m_func2; }
  const IBinaryFunction* GetCombineFunction() const { return m_combineFunction; }
  bool OwnsMembers() const { return m_owned != 0; }

  // The shared default member of I: the identity, the average or a constant 0.
  static const I& SharedDefaultMember() { return Math::SharedDefaultMember<I>(); }

protected:
  const I* m_func1;
  const I* m_func2;
  const IBinaryFunction* m_combineFunction;
  int32_t m_owned;

private:
  void DeleteMembers();
  void CloneMembers();
};

class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
  static const char* GetClassId() { return "{FA439331-DF20-4e00-8922-1FEEE83F9B39}"; }
  // The factory's default: identity, identity, average, borrowed: x.
  CFunctionsCombination() : TNFunctionsCombination(nullptr, nullptr, nullptr, false) {}
  CFunctionsCombination(const IFunction* func1, const IFunction* func2, const IBinaryFunction* combine, bool owned)
      : TNFunctionsCombination(func1, func2, combine, owned)
  {}
  CFunctionsCombination(const CFunctionsCombination& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    const double a = m_func1->Evaluate(x);
    const double b = m_func2->Evaluate(x);
    return m_combineFunction->Evaluate(a, b);
  }
  IFunction* Clone() const override { return new CFunctionsCombination(*this); }
  IFunction* CreateDefaultMember() const override;
};

class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
  static const char* GetClassId() { return "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}"; }
  CBinaryFunctionsCombination() : TNFunctionsCombination(nullptr, nullptr, nullptr, false) {}
  CBinaryFunctionsCombination(const IBinaryFunction* func1, const IBinaryFunction* func2,
                              const IBinaryFunction* combine, bool owned)
      : TNFunctionsCombination(func1, func2, combine, owned)
  {}
  CBinaryFunctionsCombination(const CBinaryFunctionsCombination& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override
  {
    const double a = m_func1->Evaluate(x, y);
    const double b = m_func2->Evaluate(x, y);
    return m_combineFunction->Evaluate(a, b);
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsCombination(*this); }
  IBinaryFunction* CreateDefaultMember() const override;
};

class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
  static const char* GetClassId() { return "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}"; }
  // The factory's default: two shared constants 0 and the shared average,
  // borrowed, so that nothing is deleted twice: 0.
  CConstantsCombination() : TNFunctionsCombination(nullptr, nullptr, nullptr, false) {}
  CConstantsCombination(const IConstant* func1, const IConstant* func2, const IBinaryFunction* combine, bool owned)
      : TNFunctionsCombination(func1, func2, combine, owned)
  {}
  CConstantsCombination(const CConstantsCombination& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double GetValue() const override
  {
    const double a = m_func1->GetValue();
    const double b = m_func2->GetValue();
    return m_combineFunction->Evaluate(a, b);
  }
  IConstant* Clone() const override { return new CConstantsCombination(*this); }
  IConstant* CreateDefaultMember() const override;
};

extern template class TNFunctionsCombination<IFunction>;
extern template class TNFunctionsCombination<IBinaryFunction>;
extern template class TNFunctionsCombination<IConstant>;

} // namespace Korva::Math
