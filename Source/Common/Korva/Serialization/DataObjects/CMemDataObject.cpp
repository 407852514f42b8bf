/*
 * Holds named values in a hash table, each in a cell that the object owns, and saves and restores
 * them in two ways. Through a stream they become an "ids" object listing the names and a "data"
 * object holding the cells, because the reader has to know the names before it can ask for the
 * values. As a binary blob they follow a short header one after another. Reading from a stream
 * updates existing cells in place, while reading a blob starts from an empty object.
 */
#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Serializers/TStdContainerSerializer.h>
#include <Korva/Serialization/Streams/ValueBytes.h>

#include <utf8.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <set>

namespace Korva::Serialization {
namespace {

constexpr uint8_t kMagic[4] = {'K', 'v', 'M', 'm'};
// The 4 bytes of kMagic, then the number of entries as 8 little-endian bytes.
constexpr uint64_t kBlobHeaderSize = 12;

// An empty name is refused on writing because ReadBinary refuses it too: a blob that held one
// could not be read back.
bool IsUsableName(const char* name)
{
  return name != nullptr && name[0] != '\0';
}

} // namespace

CMemDataObject::CMemDataObject(const void* context) : m_context(context)
{
  m_values.max_load_factor(1.0f);
}

CMemDataObject::CMemDataObject(const CMemDataObject& other) : CMemDataObject(other.m_context)
{
  // Cell by cell, so that every kind is kept ("None" too, which no stream
  // can carry) and nested objects are copied whole.
  m_values.reserve(other.m_values.size());
  for (const auto& [name, cell] : other.m_values)
  {
    auto copy = std::make_unique<CDataBuffer>(0, m_context);
    if (cell->m_type == CDataBuffer::kTypeObject)
    {
      // The recursion gives the copy its own nested objects, so later changes to one side do not
      // show in the other. An object cell without an object stays an object cell.
      if (cell->m_object != nullptr)
        copy->SetObject(new CMemDataObject(*cell->m_object));
      else
        copy->SetObject(nullptr);
    }
    else
      copy->SetData(cell->m_data.get(), cell->m_size, cell->m_type);
    m_values.emplace(name, std::move(copy));
  }
}

CMemDataObject::~CMemDataObject() = default;

bool CMemDataObject::IsIncremental() const
{
  return m_incremental;
}
const void* CMemDataObject::GetContext() const
{
  return m_context;
}

// Const, yet the cell may be changed through the result: the deserializer reads into it in place.
// The pointer holds until the value is removed or written again.
CDataBuffer* CMemDataObject::FindValue(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_values.find(name);
  return found != m_values.end() ? found->second.get() : nullptr;
}

const CDataBuffer* CMemDataObject::GetValue(const char* name) const
{
  return FindValue(name);
}

bool CMemDataObject::HasValue(const char* name) const
{
  return FindValue(name) != nullptr;
}

// The old value goes first, whatever its kind; the new cell is stored only
// when its write succeeded.
template <class Write>
bool CMemDataObject::WriteValue(const char* name, Write write)
{
  if (!IsUsableName(name))
    return false;
  // Needed for more than tidiness: emplace below does not replace an existing cell, so without the
  // removal the old value would stay.
  RemoveValue(name);
  auto cell = std::make_unique<CDataBuffer>(0, m_context);
  if (!write(*cell))
    return false;
  m_values.emplace(name, std::move(cell));
  return true;
}

bool CMemDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteBool(value); });
}

bool CMemDataObject::WriteInt(const char* name, const int& value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteInt(value); });
}

bool CMemDataObject::WriteInt64(const char* name, const int64_t& value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteInt64(value); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteFloat(value); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteDouble(value); });
}

bool CMemDataObject::WriteString(const char* name, const char* value)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteString(value); });
}

bool CMemDataObject::WriteData(const char* name, const void* data, uint64_t size)
{
  return WriteValue(name, [&](CDataBuffer& cell) { return cell.WriteData(data, size); });
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
  if (!IsUsableName(name))
    return false;
  RemoveValue(name);
  // The nested object is kept even when its serializer reports a failure:
  // what it wrote is still there to read.
  auto cell = std::make_unique<CDataBuffer>(0, m_context);
  const bool written = cell->WriteObject(object);
  m_values.emplace(name, std::move(cell));
  return written;
}

// Also true when there was nothing to remove.
bool CMemDataObject::RemoveValue(const char* name)
{
  if (name != nullptr)
  {
    const auto found = m_values.find(name);
    if (found != m_values.end())
      m_values.erase(found);
  }
  return true;
}

void CMemDataObject::Clear()
{
  m_values.clear();
}

// Writes the values straight into the stream under their own names, without the "ids" list. One
// failure does not stop the rest, as the cell is written before the earlier result is looked at.
bool CMemDataObject::WriteTo(IWriteDataStream& stream) const
{
  bool result = true;
  for (const auto& [name, cell] : m_values)
    result = cell->WriteTo(stream, name.c_str()) && result;
  return result;
}

// The table's walk order is arbitrary, but the position of an id has a meaning in an incremental
// read, so the names need a fixed order on both sides.
std::vector<std::string> CMemDataObject::GetSortedNames() const
{
  std::vector<std::string> names;
  names.reserve(m_values.size());
  for (const auto& entry : m_values)
    names.push_back(entry.first);
  std::sort(names.begin(), names.end()); // byte order, as strcmp
  return names;
}

bool CMemDataObject::SerializeTo(IWriteDataStream& stream) const
{
  const std::vector<std::string> names = GetSortedNames();
  // These pointers lead into the strings of names, which must therefore stay unchanged until the
  // ids are written.
  std::vector<const char*> texts;
  texts.reserve(names.size());
  for (const auto& name : names)
    texts.push_back(name.c_str());
  // Both parts are written before the results are joined, so "data" is tried even when "ids"
  // failed.
  const bool idsWritten = stream.WriteObject("ids", TStdContainerSerializer<std::vector<const char*>>(&texts, "id"));
  const bool dataWritten = stream.WriteObject("data", CMemDataSerializer(*this));
  return idsWritten && dataWritten;
}

bool CMemDataObject::CMemDataSerializer::SerializeTo(IWriteDataStream& stream) const
{
  bool result = true;
  for (const auto& [name, cell] : m_object.m_values)
    result = stream.WriteObject(name.c_str(), *cell) && result;
  return result;
}

bool CMemDataObject::DeSerializeFrom(const IReadDataStream& stream)
{
  const std::vector<std::string> current = GetSortedNames();
  // One null for each current name, so that an id the stream leaves out can be told from one it
  // delivers.
  std::list<char*> listed(current.size(), nullptr);
  TStdContainerDeSerializer<char*, std::list<char*>> idsReader(&listed, "id");
  const bool result = stream.ReadObject("ids", idsReader);

  // In an incremental stream an id left unread keeps the current name at
  // the same position.
  std::vector<std::string> names;
  size_t position = 0;
  // With current names a, b, c and an incremental stream that brings only the second id, as x, the
  // names become a, x, c, and b is removed below. In a stream that is not incremental an unread id
  // gives no name.
  for (char* id : listed)
  {
    if (id != nullptr)
      names.emplace_back(id);
    else if (stream.IsIncremental() && position < current.size())
      names.push_back(current[position]);
    ++position;
  }
  // The names were copied above, so the id texts can be released now.
  for (char*& id : listed)
    StreamElementAccess::Release(id);

  const std::set<std::string> kept(names.begin(), names.end());
  for (const auto& name : current)
    if (kept.count(name) == 0)
      RemoveValue(name.c_str());

  // Runs after the removal, so that only cells of kept names are left to be read into.
  CMemDataDeSerializer dataReader(*this, names);
  stream.ReadObject("data", dataReader);
  return result;
}

bool CMemDataObject::CMemDataDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
  for (const auto& name : m_names)
  {
    if (name.empty())
      continue;
    // An existing cell is read in place, so it is the old value that an incremental stream builds
    // on. A name listed twice finds the cell stored on its first turn.
    if (CDataBuffer* cell = m_object.FindValue(name.c_str()))
    {
      stream.ReadObject(name.c_str(), *cell);
      continue;
    }
    auto cell = std::make_unique<CDataBuffer>();
    stream.ReadObject(name.c_str(), *cell);
    m_object.m_values.emplace(name, std::move(cell));
  }
  return true;
}

// Must count exactly what WriteBinary puts out: a name of 3 bytes adds 4, with its closing zero,
// plus the size of its cell.
uint64_t CMemDataObject::GetBinarySize() const
{
  uint64_t size = kBlobHeaderSize;
  for (const auto& [name, cell] : m_values)
    size += name.size() + 1 + cell->GetBinarySize();
  return size;
}

// The buffer must have room for GetBinarySize() bytes, as its length is not passed in.
bool CMemDataObject::WriteBinary(void* buffer, uint64_t& written) const
{
  return WriteBinary(static_cast<uint8_t*>(buffer), written, 0);
}

bool CMemDataObject::WriteBinary(uint8_t* out, uint64_t& written, int depth) const
{
  std::memcpy(out, kMagic, sizeof kMagic);
  ValueBytes::StoreLittleEndian64(out + 4, m_values.size());
  uint64_t position = kBlobHeaderSize;
  bool ok = true;
  for (const auto& [name, cell] : m_values)
  {
    std::memcpy(out + position, name.c_str(), name.size() + 1);
    position += name.size() + 1;
    uint64_t cellSize = 0;
    // The first cell that fails ends the loop; written then covers the bytes up to and including
    // what that cell reported.
    ok = cell->WriteBinary(out + position, cellSize, depth);
    position += cellSize;
    if (!ok)
      break;
  }
  written = position;
  return ok;
}

// On entry size is the number of bytes available, on success the number used, and on failure 0.
bool CMemDataObject::ReadBinary(const void* bytes, uint64_t& size)
{
  return ReadBinary(static_cast<const uint8_t*>(bytes), size, 0);
}

bool CMemDataObject::ReadBinary(const uint8_t* bytes, uint64_t& size, int depth)
{
  // The old values are gone even when the blob is then refused. Entries read before a later
  // failure stay in the object.
  Clear();
  const uint64_t available = size;
  size = 0;
  if (bytes == nullptr || available < kBlobHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    return false;
  const uint64_t count = ValueBytes::LoadLittleEndian64(bytes + 4);
  uint64_t position = kBlobHeaderSize;
  // Every entry takes at least two bytes, so the loop ends with the blob
  // whatever count claims; no allocation depends on count.
  for (uint64_t read = 0; read < count; ++read)
  {
    // Also keeps the unsigned subtraction below from wrapping round.
    if (position >= available)
      return false; // fewer entries than announced
    const auto* nameStart = bytes + position;
    const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(nameStart, 0, available - position));
    if (nameEnd == nullptr || nameEnd == nameStart || !utf8::is_valid(nameStart, nameEnd))
      return false;
    position += static_cast<uint64_t>(nameEnd - nameStart) + 1;
    // A name must be followed by at least one byte of its cell.
    if (position >= available)
      return false;
    auto cell = std::make_unique<CDataBuffer>();
    // Goes in as the bytes left and comes back as the bytes the cell used, which moves position on
    // to the next name.
    uint64_t cellSize = available - position;
    const bool cellRead = cell->ReadBinary(bytes + position, cellSize, depth);
    const std::string name(reinterpret_cast<const char*>(nameStart), static_cast<size_t>(nameEnd - nameStart));
    m_values.emplace(name, std::move(cell)); // a repeated name keeps its first value
    if (!cellRead)
      return false;
    position += cellSize;
  }
  // Bytes after the last entry are no error: size tells the caller where this blob ends, so that
  // more data can follow it.
  size = position;
  return true;
}

} // namespace Korva::Serialization
