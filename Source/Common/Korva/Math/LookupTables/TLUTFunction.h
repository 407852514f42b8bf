#pragma once

#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Math/LookupTables/TLookupTable.h"
#include "Korva/Math/LookupTables/TLookupTableSerializer.h"

namespace Korva::Math {

template <class T>
using TNearestTable = Core::TLookupTable<T, Core::TNearestInterpolator<T, T>>;
template <class T>
using TLinearTable = Core::TLookupTable<T, Core::TLinearInterpolator<T, T>>;
template <class T>
using TSplineTable = Core::TLookupTable<T, Core::TConstrainedSplineInterpolator<T, T>>;

// The class ids of the lookup-table functions over one table type (null where
// the class is not registered for that table).
template <class Table>
struct TLUTFunctionIds;
template <>
struct TLUTFunctionIds<TNearestTable<float>>
{
  static constexpr const char* kFunction = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
  static constexpr const char* kCircular = "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}";
};
template <>
struct TLUTFunctionIds<TLinearTable<float>>
{
  static constexpr const char* kFunction = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
  static constexpr const char* kCircular = "{1591F27D-516A-4D26-806D-BCAF5444EE31}";
};
template <>
struct TLUTFunctionIds<TSplineTable<float>>
{
  static constexpr const char* kFunction = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
  static constexpr const char* kCircular = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
  static constexpr const char* kDeprecatedCircular = "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";
};
template <>
struct TLUTFunctionIds<TNearestTable<double>>
{
  static constexpr const char* kFunction = "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}";
  static constexpr const char* kCircular = nullptr;
};
template <>
struct TLUTFunctionIds<TLinearTable<double>>
{
  static constexpr const char* kFunction = "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}";
  static constexpr const char* kCircular = nullptr;
};
template <>
struct TLUTFunctionIds<TSplineTable<double>>
{
  static constexpr const char* kFunction = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
  static constexpr const char* kCircular = "{F659F5AF-E3E2-455d-82B7-F07A47473B31}";
};

// A sampled curve: reads its lookup table at x. The owner fills the table
// (SetCount, SetRange, the values, SetGuards) before publishing the function,
// to other threads through CFunctionMTRefCountProxy. Saved as the nested
// object "table".
template <class Table>
class TLUTFunction : public virtual IFunction
{
public:
  static const char* GetClassId() { return TLUTFunctionIds<Table>::kFunction; }

  TLUTFunction() = default;
  TLUTFunction(const TLUTFunction& source) = default;
  ~TLUTFunction() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteObject("table", Serialization::TLookupTableSerializer<Table>(m_table));
  }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override { return m_table.Read(x); }
  IFunction* Clone() const override { return new TLUTFunction(*this); }
  // False without "table", also in an incremental load.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    Serialization::TLookupTableDeSerializer<Table> reader(m_table);
    return stream.ReadObject("table", reader);
  }

  Table& GetTable() { return m_table; }
  const Table& GetTable() const { return m_table; }

protected:
  Table m_table;
};

} // namespace Korva::Math
