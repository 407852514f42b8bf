/*
 * Carries the table of an analysis as a dynamic property value: it registers the class with the
 * object factory, compares and copies tables, and writes and reads them as two counts and one byte
 * block. Reading checks the counts, then the block's size, then the cells, and changes m_model
 * only after these checks. Update then refreshes the model before the map that is built on it.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"

#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <bit>
#include <cstring>
#include <memory>

// The anchor that keeps the registration below in every program that links
// the engine (Source/CMakeLists.txt).
extern "C" {
// A const at namespace scope has internal linkage by default; this declaration makes it external,
// so that other code can refer to the symbol.
extern const bool korva_pca_value_registered;
const bool korva_pca_value_registered =
    Korva::Runtime::RegisterStaticObjectFactory<Korva::AppEngine::ModelActions::CPCADataPropertyValue,
                                                Korva::DataModel::Objects::IDynamicPropertyValue>();
}

namespace Korva::AppEngine::ModelActions {
namespace {
// These names are part of the saved form: after a change, this code would no longer find the
// fields of values saved before.
constexpr char kVariablesCount[] = "variables_count";
constexpr char kValuesCount[] = "values_count";
constexpr char kBinaryData[] = "binary_data";

bool IsOwnClassId(const char* interfaceId)
{
  return interfaceId != nullptr && std::strcmp(interfaceId, CPCADataPropertyValue::GetClassId()) == 0;
}

// Little-endian bytes of the cells, whatever the machine's order.
void CopyLittleEndian(void* to, const void* from, std::size_t cells)
{
  // An empty table has no buffer at all.
  if (cells == 0)
    return;
  if constexpr (std::endian::native == std::endian::little)
  {
    std::memcpy(to, from, cells * sizeof(double));
  }
  else
  {
    // Reversing the bytes of each cell undoes itself, so the same loop serves writing and reading.
    const auto* in = static_cast<const unsigned char*>(from);
    auto* out = static_cast<unsigned char*>(to);
    for (std::size_t cell = 0; cell < cells; ++cell)
      for (std::size_t byte = 0; byte < sizeof(double); ++byte)
        out[cell * sizeof(double) + byte] = in[cell * sizeof(double) + sizeof(double) - 1 - byte];
  }
}

bool CountsFit(int64_t rows, int64_t columns)
{
  // Each count passes its own cap before the two are multiplied, so huge or negative counts from a
  // stream do not reach the product.
  return rows >= 0 && columns >= 0 && rows <= CPCAModel::kMaxItems && columns <= CPCAModel::kMaxVariables &&
         rows * columns <= CPCAModel::kMaxCells;
}
} // namespace

CPCADataPropertyValue::CPCADataPropertyValue() = default;

CPCADataPropertyValue::CPCADataPropertyValue(const CPCADataPropertyValue& other) : m_model(other.m_model)
{
  // m_map is bound to this object's own m_model, so nothing is taken from the other value's map;
  // it is built here from the copied model.
  m_map.Update();
}

const void* CPCADataPropertyValue::GetInterface(const char* interfaceId) const
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

void* CPCADataPropertyValue::GetInterface(const char* interfaceId)
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

bool CPCADataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
  // The base is virtual, so a static_cast down from it is not allowed. GetInterface hands out the
  // object's own pointer as void, or null when the class differs.
  const auto* value = static_cast<const CPCADataPropertyValue*>(other.GetInterface(GetClassId()));
  if (value == nullptr)
    return false;
  const Eigen::MatrixXd& mine = m_model.GetData();
  const Eigen::MatrixXd& theirs = value->m_model.GetData();
  // Sizes come first because Eigen compares arrays cell by cell only when their shapes match; 2 by
  // 3 and 3 by 2 tables are unequal.
  if (mine.rows() != theirs.rows() || mine.cols() != theirs.cols())
    return false;
  return mine.size() == 0 || (mine.array() == theirs.array()).all();
}

bool CPCADataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const Eigen::MatrixXd& data = m_model.GetData();
  const std::size_t cells = static_cast<std::size_t>(data.size());
  // The extra byte keeps the array from having zero length when the table is empty.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[cells * sizeof(double) + 1]);
  CopyLittleEndian(bytes.get(), data.data(), cells);
  bool written = stream.WriteInt64(kVariablesCount, static_cast<int64_t>(data.cols()));
  // The call stands before "&& written" so that the write is tried even after an earlier one
  // failed.
  written = stream.WriteInt64(kValuesCount, static_cast<int64_t>(data.rows())) && written;
  written = stream.WriteData(kBinaryData, bytes.get(), cells * sizeof(double)) && written;
  return written;
}

bool CPCADataPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const Eigen::MatrixXd& current = m_model.GetData();
  int64_t columns = current.cols();
  int64_t rows = current.rows();
  const bool hasColumns = stream.ReadInt64(kVariablesCount, columns);
  const bool hasRows = stream.ReadInt64(kValuesCount, rows);
  uint64_t size = 0;
  const bool hasBlock = stream.ReadData(kBinaryData, nullptr, size);
  // A stream with none of the three fields is accepted only when it is incremental, and the value
  // stays as it is.
  if (!hasColumns && !hasRows && !hasBlock)
    return stream.IsIncremental();
  if (!CountsFit(rows, columns))
    return false;

  const uint64_t cells = static_cast<uint64_t>(rows * columns);
  if (cells == 0)
  {
    // An empty table; a block, if any, must be empty too.
    if (hasBlock && size != 0)
      return false;
    m_model.Clear();
  }
  else if (!hasBlock)
  {
    // Without a block only the sizes the table has can stand: any other
    // size would have cells that nothing was read into.
    if (rows != current.rows() || columns != current.cols())
      return false;
  }
  else
  {
    // The block must match the counts exactly: 3 rows by 2 columns are 6 cells, so 48 bytes.
    if (size != cells * sizeof(double))
      return false;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    uint64_t read = size;
    if (!stream.ReadData(kBinaryData, static_cast<void*>(bytes.get()), read) || read != size)
      return false;
    // The cells go into a separate matrix first, so a failed check leaves m_model untouched.
    Eigen::MatrixXd data(rows, columns);
    CopyLittleEndian(data.data(), bytes.get(), cells);
    // The analysis writes only numbers; NaN or an infinity is damage, and
    // would poison every component and the pad.
    if (!data.allFinite())
      return false;
    m_model.SetData(std::move(data));
  }
  Update();
  return true;
}

void CPCADataPropertyValue::Update()
{
  m_model.Update();
  m_map.Update();
}
} // namespace Korva::AppEngine::ModelActions
