#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Math/Functions/IFunction.h"

#include <cstdint>

namespace Korva::Math {

// Any number of functions of one variable, the base of the composition of N
// functions and of the multi-input operations. Entries may be null; every
// operation skips them. One flag says whether the aggregate deletes its
// entries. Saved as "functions": "itemCount", then "item0", "item1" ... each a
// typed-object field.
template <class I>
class TNFunctionsAggregate;

template <>
class TNFunctionsAggregate<IFunction> : public virtual IFunction, public virtual Containers::ICount
{
public:
  TNFunctionsAggregate(int count = 0, bool owned = false);
  // The copy owns clones of the source's entries (null stays null).
  TNFunctionsAggregate(const TNFunctionsAggregate& source);
  TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
  ~TNFunctionsAggregate() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  IFunction* Clone() const override { return CreateCopy(); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int GetCount() const override { return m_functions.GetCount(); }
  // Shrinking deletes the owned entries at count and beyond; growing adds null
  // entries.
  void SetCount(int count) override;

  // Callers keep index within 0 ... count - 1.
  IFunction* GetFunction(int index) const { return m_functions[index]; }
  // Deletes the current entry when owned; an owning aggregate takes ownership.
  void SetFunction(int index, IFunction* function);
  void Clear();
  bool OwnsFunctions() const { return m_owned != 0; }

  // A new object of the concrete class made by its copy constructor.
  virtual TNFunctionsAggregate* CreateCopy() const = 0;

protected:
  using CFunctions = Core::TDynamicVector<IFunction*, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  CFunctions m_functions;
  int32_t m_owned = 0;

private:
  void DeleteEntry(int index);
};

} // namespace Korva::Math
