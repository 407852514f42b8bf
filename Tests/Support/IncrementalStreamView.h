/*
 * Wraps a read stream so that its reader is told the data is incremental while the values still
 * come from the source. Plain values pass straight through. For an object, ReadObject hands the
 * source a CNested in place of the target, and CNested wraps the nested stream in a new view
 * before the target reads it, which repeats at each depth.
 */
#pragma once

#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"

namespace Korva::Testing {

// A read stream that answers its source's values but says it is incremental,
// at every nested level: the form undo and redo read.
class CIncrementalStreamView : public Serialization::IReadDataStream
{
public:
  explicit CIncrementalStreamView(const Serialization::IReadDataStream& source) : m_source(source) {}

  bool IsIncremental() const override { return true; }
  bool ReadBool(const char* name, bool& value) const override { return m_source.ReadBool(name, value); }
  bool ReadInt(const char* name, int& value) const override { return m_source.ReadInt(name, value); }
  bool ReadInt64(const char* name, int64_t& value) const override { return m_source.ReadInt64(name, value); }
  bool ReadFloat(const char* name, float& value) const override { return m_source.ReadFloat(name, value); }
  bool ReadDouble(const char* name, double& value) const override { return m_source.ReadDouble(name, value); }
  bool ReadString(const char* name, char*& value) const override { return m_source.ReadString(name, value); }
  bool ReadData(const char* name, void*& data, int& size) const override
  {
    return m_source.ReadData(name, data, size);
  }
  bool ReadData(const char* name, void*& data, uint64_t& size) const override
  {
    return m_source.ReadData(name, data, size);
  }
  // The buffer is const here, so the inner call cannot bind to the overloads that take void*& and
  // reaches the same form in the source.
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override
  {
    return m_source.ReadData(name, buffer, size);
  }
  bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override
  {
    // Lives on the stack, so it serves the source only until this ReadObject call returns.
    CNested nested(object);
    return m_source.ReadObject(name, nested);
  }
  const void* GetContext() const override { return m_source.GetContext(); }

private:
  class CNested : public Serialization::IDeSerialize
  {
  public:
    explicit CNested(Serialization::IDeSerialize& object) : m_object(object) {}
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
      // The view is a temporary that ends with this statement; the object must not keep a
      // reference to it.
      return m_object.DeSerializeFrom(CIncrementalStreamView(stream));
    }

  private:
    Serialization::IDeSerialize& m_object;
  };

  // Borrowed: the source must outlive the view.
  const Serialization::IReadDataStream& m_source;
};

} // namespace Korva::Testing
