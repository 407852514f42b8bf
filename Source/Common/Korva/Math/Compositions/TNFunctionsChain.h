#pragma once

#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"

#include <cstddef>
#include <vector>

namespace Korva::Math {

// A run of left-associative binary operators as one node: operand 0, then
// for each further operand i, result = operation i (result, operand i). So
// 1 + 2 - 3 * 4 written as a run of the formula language, ((1 + 2) - 3) * 4,
// is one chain of four operands whatever its length, and evaluating, copying,
// saving and deleting it walk the operands in a loop: a long flat sum costs
// no stack. The values are those of the nested combinations it stands for
// (the same operations in the same order).
//
// A chain owns its members, which are never null; a factory-made chain holds
// one default operand (the identity, the average or a constant 0). Saved as
// "itemCount" (operands), "item0" ... the operands and "operation1" ... the
// operation before each operand but the first, each a typed-object field.
template <class I>
class TNFunctionsChain : public virtual I
{
public:
  // Takes first, or a default operand when null; each Append adds a step.
  explicit TNFunctionsChain(I* first);
  TNFunctionsChain(const TNFunctionsChain& source);
  TNFunctionsChain& operator=(const TNFunctionsChain&) = delete;
  ~TNFunctionsChain() override;

  // Appends operation (operand) and takes ownership of both; both non-null.
  void Append(IBinaryFunction* operation, I* operand);

  int GetOperandCount() const { return static_cast<int>(m_operands.size()); }
  // Callers keep index within 0 ... count - 1.
  const I* GetOperand(int index) const { return m_operands[static_cast<std::size_t>(index)]; }
  // The operation before operand index, 1 ... count - 1.
  const IBinaryFunction* GetOperation(int index) const { return m_operations[static_cast<std::size_t>(index) - 1]; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

protected:
  // The fold of the operands' values, valueOf giving the value of one.
  template <class ValueOf>
  double Fold(const ValueOf& valueOf) const
  {
    double result = valueOf(*m_operands[0]);
    for (std::size_t i = 1; i < m_operands.size(); ++i)
      result = m_operations[i - 1]->Evaluate(result, valueOf(*m_operands[i]));
    return result;
  }

  void ResetToDefault();

  std::vector<const I*> m_operands;
  std::vector<const IBinaryFunction*> m_operations;

private:
  void DeleteMembers();
};

class CFunctionsChain : public TNFunctionsChain<IFunction>
{
public:
  static const char* GetClassId() { return "{8A37CC53-D28A-4B53-B913-2D91FEC9EEBD}"; }
  // The factory's default: x.
  CFunctionsChain() : TNFunctionsChain(nullptr) {}
  explicit CFunctionsChain(IFunction* first) : TNFunctionsChain(first) {}
  CFunctionsChain(const CFunctionsChain& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    return Fold([x](const IFunction& operand) { return operand.Evaluate(x); });
  }
  IFunction* Clone() const override { return new CFunctionsChain(*this); }
};

class CBinaryFunctionsChain : public TNFunctionsChain<IBinaryFunction>
{
public:
  static const char* GetClassId() { return "{E33EE663-9681-4FF4-9521-1F8F56DC2BDD}"; }
  // The factory's default: (x + y) / 2.
  CBinaryFunctionsChain() : TNFunctionsChain(nullptr) {}
  explicit CBinaryFunctionsChain(IBinaryFunction* first) : TNFunctionsChain(first) {}
  CBinaryFunctionsChain(const CBinaryFunctionsChain& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override
  {
    return Fold([x, y](const IBinaryFunction& operand) { return operand.Evaluate(x, y); });
  }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionsChain(*this); }
};

class CConstantsChain : public TNFunctionsChain<IConstant>
{
public:
  static const char* GetClassId() { return "{74DB2236-3375-4367-8EA3-B724D1A7BA9B}"; }
  // The factory's default: 0.
  CConstantsChain() : TNFunctionsChain(nullptr) {}
  explicit CConstantsChain(IConstant* first) : TNFunctionsChain(first) {}
  CConstantsChain(const CConstantsChain& source) = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double GetValue() const override
  {
    return Fold([](const IConstant& operand) { return operand.GetValue(); });
  }
  IConstant* Clone() const override { return new CConstantsChain(*this); }
};

// The chain class of each interface, for the formula builders.
template <class I>
struct TFunctionsChainOf;
template <>
struct TFunctionsChainOf<IFunction>
{
  using Type = CFunctionsChain;
};
template <>
struct TFunctionsChainOf<IBinaryFunction>
{
  using Type = CBinaryFunctionsChain;
};
template <>
struct TFunctionsChainOf<IConstant>
{
  using Type = CConstantsChain;
};

extern template class TNFunctionsChain<IFunction>;
extern template class TNFunctionsChain<IBinaryFunction>;
extern template class TNFunctionsChain<IConstant>;

} // namespace Korva::Math
