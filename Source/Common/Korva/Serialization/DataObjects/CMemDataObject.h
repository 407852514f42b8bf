#pragma once

#include <Korva/CoreUtilities/CCharHash.h>
#include <Korva/Serialization/Streams/CDataBuffer.h>
#include <Korva/Serialization/Streams/IReadWriteDataStream.h>
#include <Korva/Serialization/Serializers/ISerializable.h>
#include <Korva/Serialization/Serializers/TValueCellReader.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::Serialization {

// A read-write data stream that keeps its named values in memory, each in a
// typed value cell. It can be copied, written into any other stream (plain or
// in a typed text form that keeps the types) and packed into a compact binary
// blob ("KvMm", little-endian), the payload of network messages.
class CMemDataObject : public TValueCellReader<CDataBuffer>, public virtual ISerializable
{
public:
  // Deepest nesting of objects that ReadBinary accepts (and WriteBinary
  // writes). Other streams have limits of their own: an XML document holds
  // CXmlBaseDataObject::kMaxElementDepth elements, and each level of the
  // typed form takes three of them, so an object nested deeper than about
  // 30 levels fails to save in the typed XML form (SerializeTo reports
  // false) while the blob still holds it.
  static constexpr int kMaxNestingDepth = 64;

  explicit CMemDataObject(const void* context = nullptr);
  // Takes other's context and receives a copy of every value (nested objects
  // included); the copy is not incremental.
  CMemDataObject(const CMemDataObject& other);
  CMemDataObject& operator=(const CMemDataObject&) = delete;
  ~CMemDataObject() override;

  bool IsIncremental() const override;
  const void* GetContext() const override;

  virtual bool HasValue(const char* name) const;

  // A null or empty name stores nothing and fails.
  bool WriteBool(const char* name, const bool& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteInt64(const char* name, const int64_t& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteString(const char* name, const char* value) override;
  bool WriteData(const char* name, const void* data, uint64_t size) override;
  bool WriteObject(const char* name, const ISerialize& object) override;

  // Always true; a null or absent name does nothing.
  virtual bool RemoveValue(const char* name);
  virtual void Clear();

  // Typed text form: "ids" (the sorted names) and "data" (one typed value
  // level per name).
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  // Every value as a plain value of stream; the AND of the writes.
  bool WriteTo(IWriteDataStream& stream) const;

  int GetCount() const { return static_cast<int>(m_values.size()); }
  // The cell of name, or null.
  const CDataBuffer* GetValue(const char* name) const;

  uint64_t GetBinarySize() const;
  // Writes the blob into a buffer of at least GetBinarySize bytes. Fails
  // when objects nest deeper than a reader accepts, so that every blob
  // written successfully reads back.
  bool WriteBinary(void* buffer, uint64_t& written) const;
  // Replaces the content from a blob of at most size bytes; size becomes the
  // count consumed (0 on failure). Fails on a wrong magic, a truncated or
  // inconsistent entry, an empty or non-UTF-8 name or too deep a nesting;
  // the entries read before the fault are kept.
  bool ReadBinary(const void* bytes, uint64_t& size);

  // Writer and reader of the "data" level of the typed text form.
  class CMemDataSerializer : public virtual ISerialize
  {
  public:
    explicit CMemDataSerializer(const CMemDataObject& object) : m_object(object) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

  private:
    const CMemDataObject& m_object;
  };

  class CMemDataDeSerializer : public virtual IDeSerialize
  {
  public:
    CMemDataDeSerializer(CMemDataObject& object, const std::vector<std::string>& names)
        : m_object(object), m_names(names)
    {}
    bool DeSerializeFrom(const IReadDataStream& stream) override;

  private:
    CMemDataObject& m_object;
    const std::vector<std::string>& m_names;
  };

private:
  friend class CDataBuffer;

  using CValues = std::unordered_map<std::string, std::unique_ptr<CDataBuffer>, CoreUtilities::CCharHash,
                                     CoreUtilities::CCharEquals>;

  CDataBuffer* FindValue(const char* name) const;
  const CDataBuffer* FindCell(const char* name) const override { return FindValue(name); }
  template <class Write>
  bool WriteValue(const char* name, Write write);
  std::vector<std::string> GetSortedNames() const;
  bool ReadBinary(const uint8_t* bytes, uint64_t& size, int depth);
  bool WriteBinary(uint8_t* out, uint64_t& written, int depth) const;

  CValues m_values;
  const void* m_context;
  bool m_incremental = false;
};

// Writes a data object as plain values (its WriteTo) wherever a serializer is
// expected.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
  explicit CMemDataObjectWriter(const CMemDataObject& object) : m_object(object) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return m_object.WriteTo(stream); }

private:
  const CMemDataObject& m_object;
};

} // namespace Korva::Serialization
