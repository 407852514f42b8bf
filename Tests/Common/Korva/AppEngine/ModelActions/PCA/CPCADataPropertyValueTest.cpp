// The PCA value as a custom property value: its saved form, the checks a
// read makes of a stored value, copies, comparison and its registration.

#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"

#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Korva::AppEngine::ModelActions {
namespace {
using Serialization::CMemDataObject;

// A value of the given rows (items).
std::unique_ptr<CPCADataPropertyValue> ValueOf(const std::vector<std::vector<double>>& rows)
{
  // AddItem takes a bare pointer, so the variable count set here is what tells the model how many
  // doubles to read. It must be set before the first row, and each row must be as long as the
  // first one.
  auto value = std::make_unique<CPCADataPropertyValue>();
  value->GetModel().SetVariablesCount(rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (const auto& row : rows)
    EXPECT_TRUE(value->GetModel().AddItem(row.data()));
  // The decomposition and the map are derived from the whole table, so the update comes after the
  // last row.
  value->Update();
  return value;
}

// Returns the stored block as doubles. ReadData hands over a char array that the caller owns; it
// is copied here and then freed with delete[]. The size is in bytes: 48 bytes make 6 cells.
std::vector<double> BlockOf(const CMemDataObject& stream)
{
  void* bytes = nullptr;
  uint64_t size = 0;
  EXPECT_TRUE(stream.ReadData("binary_data", bytes, size));
  std::vector<double> cells(size / sizeof(double));
  // An empty block may leave the pointer null, and memcpy must not get a null pointer even for
  // zero bytes.
  if (size > 0)
    std::memcpy(cells.data(), bytes, size);
  delete[] static_cast<char*>(bytes);
  return cells;
}

TEST(CPCADataPropertyValue, SavesTheCountsAndTheCellsColumnByColumn)
{
  const auto value = ValueOf({{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}});
  CMemDataObject stream;
  ASSERT_TRUE(value->SerializeTo(stream));
  // The counts start at -1, so a read that leaves its output untouched cannot pass for a stored
  // count.
  int64_t columns = -1, rows = -1;
  ASSERT_TRUE(stream.ReadInt64("variables_count", columns));
  ASSERT_TRUE(stream.ReadInt64("values_count", rows));
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 2);
  // The cells run down each column: variable 0 of both items (0.1, 0.4), then variable 1 (0.2,
  // 0.5), then variable 2 (0.3, 0.6). Row order would start 0.1, 0.2, 0.3 and exchange cells
  // between items on reading.
  EXPECT_EQ(BlockOf(stream), (std::vector<double>{0.1, 0.4, 0.2, 0.5, 0.3, 0.6}));

  // Read back through the XML form too: equal data, decomposition and map
  // rebuilt.
  Serialization::CXmlDataObject document;
  ASSERT_TRUE(value->SerializeTo(document));
  CPCADataPropertyValue read;
  ASSERT_TRUE(read.DeSerializeFrom(document));
  EXPECT_TRUE(read.IsEqual(*value));
  EXPECT_FALSE(read.GetModel().IsDirty());
  EXPECT_TRUE(read.GetModel().GetEigenvectors().isApprox(value->GetModel().GetEigenvectors()));
  // Two items plus the four corner points that the map adds.
  EXPECT_EQ(read.GetMap().GetPoints().rows(), 6);

  // The empty value: zero counts and an empty block, read back empty.
  CPCADataPropertyValue empty;
  CMemDataObject emptyStream;
  ASSERT_TRUE(empty.SerializeTo(emptyStream));
  ASSERT_TRUE(emptyStream.ReadInt64("variables_count", columns));
  EXPECT_EQ(columns, 0);
  EXPECT_TRUE(BlockOf(emptyStream).empty());
  // The target starts as a copy of the filled value, so the read has to clear its table and its
  // map instead of finding them empty already.
  CPCADataPropertyValue emptied(*value);
  ASSERT_TRUE(emptied.DeSerializeFrom(emptyStream));
  EXPECT_TRUE(emptied.IsEqual(empty));
  EXPECT_FALSE(emptied.GetMap().CanProject());
}

// A stored value: absent counts are -1, an absent block has no bytes.
struct SStored
{
  const char* what;
  int64_t columns;
  int64_t rows;
  // From 0 up, this many cells are written with the values 0, 0.125, 0.25 and so on. 0 still
  // writes a block, an empty one, which is not the same as -1.
  int blockCells; // -1: no block; -2: the right size, one cell NaN
  bool reads;
};

// An absent count is taken from the value read into, and the block must fit the result: 3 rows
// with the 3 kept columns need 9 cells, 1 column with the 2 kept rows needs 2. The factors of the
// overflow case are 2^40 each; their product 2^80 is 0 in 64 bits and would seem to fit the empty
// block, so the product alone cannot decide.
TEST(CPCADataPropertyValue, AReadChecksTheCountsAgainstTheBlockAndTheCaps)
{
  // The value read into holds 2 items of 3 variables.
  const SStored cases[] = {
      {"whole", 2, 4, 8, true},
      {"rows only, the columns kept", -1, 3, 9, true},
      {"columns only, the rows kept", 1, -1, 2, true},
      {"counts as they are, no block", 3, 2, -1, true},
      {"a short block", 3, 2, 5, false},
      {"a long block", 3, 2, 7, false},
      {"a bigger table without a block", 3, 4, -1, false},
      {"a negative count", -2, 3, 0, false},
      {"too many variables", CPCAModel::kMaxVariables + 1, 1, 0, false},
      {"too many items", 1, CPCAModel::kMaxItems + 1, 0, false},
      {"too many cells", CPCAModel::kMaxVariables, CPCAModel::kMaxItems, 0, false},
      {"counts whose product overflows", int64_t(1) << 40, int64_t(1) << 40, 0, false},
      {"no cells and a non-empty block", 0, 2, 1, false},
      {"a cell that is no number", 3, 2, -2, false},
  };
  const auto original = ValueOf({{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}});
  for (const SStored& stored : cases)
  {
    SCOPED_TRACE(stored.what);
    CMemDataObject stream;
    // The marker -1 means that the count is not written at all, which is why the negative count
    // among the cases is -2.
    if (stored.columns != -1)
      stream.WriteInt64("variables_count", stored.columns);
    if (stored.rows != -1)
      stream.WriteInt64("values_count", stored.rows);
    std::vector<double> cells;
    for (int cell = 0; cell < stored.blockCells; ++cell)
      cells.push_back(0.125 * cell);
    if (stored.blockCells == -2)
      cells = {0.1, 0.2, std::numeric_limits<double>::quiet_NaN(), 0.4, 0.5, 0.6};
    if (stored.blockCells >= 0 || stored.blockCells == -2)
      stream.WriteData("binary_data", cells.data(), cells.size() * sizeof(double));

    // Each case reads into its own copy, so what one case accepts cannot change the counts that
    // the next one falls back on.
    CPCADataPropertyValue value(*original);
    EXPECT_EQ(value.DeSerializeFrom(stream), stored.reads);
    const Eigen::MatrixXd& data = value.GetModel().GetData();
    // Holds for refused reads too: the NaN cell must not reach the table even for a moment that
    // outlasts the call.
    EXPECT_FALSE(data.hasNaN());
    if (!stored.reads)
    {
      // Nothing of a refused stream is taken.
      EXPECT_TRUE(value.IsEqual(*original));
      continue;
    }
    EXPECT_EQ(data.cols(), stored.columns < 0 ? 3 : stored.columns);
    EXPECT_EQ(data.rows(), stored.rows < 0 ? 2 : stored.rows);
    if (stored.blockCells > 0)
    {
      // In a block stored by columns the last cell belongs to the last item and the last variable.
      // For the 4 x 2 table it is cell 7, so 0.875.
      EXPECT_EQ(data(data.rows() - 1, data.cols() - 1), 0.125 * (stored.blockCells - 1));
    }
    EXPECT_EQ(value.GetModel().GetVariablesCount(), data.cols());
  }

  // A stream that holds none of the three values changes nothing; only an
  // incremental one, where absence means "unchanged", reads as a success.
  CPCADataPropertyValue value(*original);
  EXPECT_TRUE(value.DeSerializeFrom(Serialization::CEmptyDataObject(true, nullptr)));
  EXPECT_FALSE(value.DeSerializeFrom(Serialization::CEmptyDataObject(false, nullptr)));
  EXPECT_TRUE(value.IsEqual(*original));
}

TEST(CPCADataPropertyValue, ComparesTablesAndAnswersOnlyItsClassId)
{
  const auto decomposed = ValueOf({{0.1, 0.2}, {0.3, 0.4}});
  CPCADataPropertyValue undecomposed;
  undecomposed.GetModel().SetVariablesCount(2);
  ASSERT_TRUE(undecomposed.GetModel().AddItem(std::vector<double>{0.1, 0.2}.data()));
  ASSERT_TRUE(undecomposed.GetModel().AddItem(std::vector<double>{0.3, 0.4}.data()));
  // Equality looks at the table alone: the right side was never updated and has no decomposition,
  // yet the two are equal.
  EXPECT_TRUE(decomposed->IsEqual(undecomposed));
  EXPECT_FALSE(decomposed->IsEqual(*ValueOf({{0.1, 0.2}})));
  EXPECT_FALSE(decomposed->IsEqual(*ValueOf({{0.1, 0.2}, {0.3, 0.5}})));
  EXPECT_TRUE(CPCADataPropertyValue().IsEqual(CPCADataPropertyValue()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN differs from itself, so two tables with NaN in the same cell are not equal.
  EXPECT_FALSE(ValueOf({{nan, 0.2}})->IsEqual(*ValueOf({{nan, 0.2}})));

  // The value does not answer even the id of the interface it implements. Callers get from the
  // interface to the concrete class through the class id, and a null id is tolerated.
  EXPECT_EQ(decomposed->GetInterface(DataModel::Objects::IDynamicPropertyValue::GetInterfaceId()), nullptr);
  EXPECT_EQ(decomposed->GetInterface("anything"), nullptr);
  EXPECT_EQ(decomposed->GetInterface(nullptr), nullptr);
  EXPECT_EQ(decomposed->GetInterface(CPCADataPropertyValue::GetClassId()), decomposed.get());

  // A clone copies the table and rebuilds the map.
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(decomposed->Clone());
  EXPECT_TRUE(clone->IsEqual(*decomposed));
  const auto* copy =
      static_cast<const CPCADataPropertyValue*>(clone->GetInterface(CPCADataPropertyValue::GetClassId()));
  // The comparison is exact, since the same table put through the same computation gives the same
  // points.
  EXPECT_EQ(copy->GetMap().GetPoints(), decomposed->GetMap().GetPoints());
}

TEST(CPCADataPropertyValue, TheRegistryMakesAnEmptyValueOfItsClassId)
{
  const char* interfaceId = DataModel::Objects::IDynamicPropertyValue::GetInterfaceId();
  // The factory returns an untyped pointer to the interface asked for, so the cast must name that
  // same interface. The caller owns the object.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> made(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(CPCADataPropertyValue::GetClassId(), interfaceId)));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsEqual(CPCADataPropertyValue()));
  EXPECT_STREQ(made->GetTypeId(), CPCADataPropertyValue::GetClassId());
  EXPECT_EQ(Runtime::CreateObject(CPCADataPropertyValue::GetClassId(), "{00000000-0000-0000-0000-000000000000}"),
            nullptr);
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
