#pragma once

#include "Korva/Serialization/ValueBytes.h"

#include <cstdint>
#include <memory>

namespace Korva::Serialization {
class CIncrementalMemDataObject;
class IDeSerialize;
class ISerialize;

// One typed value of an undo snapshot. Tags and bytes are those of the typed
// value cell of the in-memory data object (ValueBytes.h). Reads are exact: an
// Int32 does not read as a float. Every write replaces the data with a new array, so
// a buffer shared between snapshots is never changed behind their back.
class CIncrementalDataBuffer
{
public:
  using enum ValueBytes::EValueType;

  CIncrementalDataBuffer(uint64_t size, const void* context);
  CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
  CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;

  virtual bool ReadBool(bool& value) const;
  virtual bool ReadInt(int& value) const;
  virtual bool ReadInt64(int64_t& value) const;
  virtual bool ReadFloat(float& value) const;
  virtual bool ReadDouble(double& value) const;
  virtual bool ReadString(char*& value) const;
  virtual bool ReadData(void*& data, int& size) const;
  virtual bool ReadData(void*& data, uint64_t& size) const;
  virtual bool ReadData(void* const& buffer, uint64_t& size) const;
  virtual bool ReadObject(IDeSerialize& object) const;

  virtual bool WriteBool(const bool& value);
  virtual bool WriteInt(const int& value);
  virtual bool WriteInt64(const int64_t& value);
  virtual bool WriteFloat(const float& value);
  virtual bool WriteDouble(const double& value);
  virtual bool WriteString(const char* value);
  virtual bool WriteData(const void* data, uint64_t size);
  // Writes a nested snapshot level that shares what it can with the object
  // held by previous (when previous holds one); unchanged tells whether
  // every value written equalled previous's.
  virtual bool WriteObject(const ISerialize& serializer, const CIncrementalDataBuffer* previous, bool& unchanged);

  virtual bool IsEqual(const bool& value) const;
  virtual bool IsEqual(const int& value) const;
  virtual bool IsEqual(const int64_t& value) const;
  virtual bool IsEqual(const float& value) const;
  virtual bool IsEqual(const double& value) const;
  virtual bool IsEqual(const char* value) const;
  virtual bool IsEqual(const void* data, uint64_t size) const;
  // Same tag, same size and the same bytes; two distinct nested objects are
  // never equal here (deltas compare nested objects themselves).
  virtual bool IsEqual(const CIncrementalDataBuffer& other) const;

  virtual ~CIncrementalDataBuffer();

  int GetTag() const { return m_tag; }
  uint64_t GetSize() const { return m_size; }
  const uint8_t* GetData() const { return m_data.get(); }
  const CIncrementalMemDataObject* GetObject() const { return m_object.get(); }
  CIncrementalMemDataObject* GetObject() { return m_object.get(); }
  const void* GetContext() const { return m_context; }

  // Replaces the content: bytes are copied (data may be null for no bytes).
  void SetData(const void* data, uint64_t size, int tag);
  // Holds a nested object (tag Object); the buffer takes it.
  void SetObject(CIncrementalMemDataObject* object);

private:
  template <class V>
  bool ReadPlain(int tag, V& value) const;
  template <class V>
  void SetNumber(const V& value, int tag);
  template <class V>
  bool IsEqualPlain(int tag, const V& value) const;
  void Free();

  uint64_t m_size = 0;
  int m_tag = kTypeNone;
  std::unique_ptr<uint8_t[]> m_data;
  std::unique_ptr<CIncrementalMemDataObject> m_object;
  const void* m_context;
};
} // namespace Korva::Serialization
