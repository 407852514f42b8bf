// The saved PCA value (a custom property value of presets and skin states):
// a binary data object or an XML document with its counts and cells.
//
// A read that succeeds holds a table within the caps whose counts agree with
// the stream; what it saves reads back to the same bytes, and a clone holds
// the same table and map; every cell is finite. A refused read leaves the
// value empty. The map
// answers pad points inside and outside the square with an item index or -1,
// and nothing it fills from finite cells is NaN.

#include "FuzzCheck.h"
#include "StoredForms.h"

#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using Korva::AppEngine::ModelActions::CPCADataPropertyValue;
using Korva::AppEngine::ModelActions::CPCAModel;

namespace {
bool ReadValue(const uint8_t* data, size_t size, CPCADataPropertyValue& value, bool& parsed)
{
  parsed = false;
  if (size > 0 && data[0] == '<')
  {
    Korva::Serialization::CXmlDataObject input;
    if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
      return false;
    parsed = true;
    return value.DeSerializeFrom(input);
  }
  Korva::Serialization::CMemDataObject input;
  uint64_t consumed = size;
  if (!input.ReadBinary(data, consumed))
    return false;
  parsed = true;
  return value.DeSerializeFrom(input);
}

bool SameBits(const Eigen::MatrixXd& left, const Eigen::MatrixXd& right)
{
  return left.rows() == right.rows() && left.cols() == right.cols() &&
         (left.size() == 0 || std::memcmp(left.data(), right.data(), left.size() * sizeof(double)) == 0);
}

void CheckMap(const CPCADataPropertyValue& value)
{
  const CPCAModel& model = value.GetModel();
  const Eigen::MatrixXd& data = model.GetData();
  const bool finite = data.allFinite() && model.GetEigenvectors().allFinite();
  std::vector<double> values(static_cast<size_t>(model.GetVariablesCount()) + 1, 0.0);
  for (const auto& [x, y] : {std::pair{0.5, 0.5}, std::pair{0.0, 1.0}, std::pair{2.0, -1.0}})
  {
    const int closest = value.GetMap().Synthesize(values.data(), x, y);
    KORVA_FUZZ_CHECK(closest >= -1 && closest < data.rows());
    if (closest >= 0 && finite && data.cwiseAbs().maxCoeff() <= 1.0)
      for (int k = 0; k < model.GetVariablesCount(); ++k)
        KORVA_FUZZ_CHECK(!std::isnan(values[k]));
  }
  double x = 0.0, y = 0.0;
  value.GetMap().Project(values.data(), x, y);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CPCADataPropertyValue value;
  bool parsed = false;
  const bool read = ReadValue(data, size, value, parsed);
  const Eigen::MatrixXd& table = value.GetModel().GetData();
  if (!read)
  {
    KORVA_FUZZ_CHECK(table.size() == 0);
    return 0;
  }
  KORVA_FUZZ_CHECK(table.rows() <= CPCAModel::kMaxItems && table.cols() <= CPCAModel::kMaxVariables);
  KORVA_FUZZ_CHECK(table.size() <= CPCAModel::kMaxCells);
  KORVA_FUZZ_CHECK(table.allFinite());
  KORVA_FUZZ_CHECK(table.size() == 0 || value.GetModel().GetVariablesCount() == table.cols());

  const std::vector<uint8_t> saved = FuzzStoredForms::Blob(value);
  CPCADataPropertyValue second;
  FuzzStoredForms::ReadBlob(saved, second);
  KORVA_FUZZ_CHECK(SameBits(second.GetModel().GetData(), table));
  KORVA_FUZZ_CHECK(FuzzStoredForms::Blob(second) == saved);

  const std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
  const auto& copy =
      *static_cast<const CPCADataPropertyValue*>(clone->GetInterface(CPCADataPropertyValue::GetClassId()));
  KORVA_FUZZ_CHECK(SameBits(copy.GetModel().GetData(), table));
  KORVA_FUZZ_CHECK(copy.GetMap().GetTriangles() == value.GetMap().GetTriangles());
  KORVA_FUZZ_CHECK(table.hasNaN() || copy.IsEqual(value));

  CheckMap(value);
  return 0;
}
