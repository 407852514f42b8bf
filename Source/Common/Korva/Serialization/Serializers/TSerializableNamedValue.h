#pragma once

#include <Korva/Core/Text/CCharString.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Serializers/ISerializable.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <type_traits>

namespace Korva::Serialization {

// The part every named value shares: the string "name", replaced on reading
// only when the stream holds it, and the rule of the read's result.
namespace NamedValueFields {

inline bool WriteName(IWriteDataStream& stream, const Core::CCharString& name)
{
  return stream.WriteString("name", name.GetString());
}

inline bool ReadName(const IReadDataStream& stream, Core::CCharString& name)
{
  char* text = nullptr;
  if (!stream.ReadString("name", text))
    return false;
  name.AttachBuffer(text);
  return true;
}

// True when both were read, otherwise whether the stream is incremental.
inline bool ReadResult(const IReadDataStream& stream, bool nameRead, bool valueRead)
{
  return (nameRead && valueRead) || stream.IsIncremental();
}

} // namespace NamedValueFields

// A name and a value, saved as the string "name" and the value "value" (a
// number, a text or a nested object). Reading replaces the name when "name"
// is present; the result is true when both were read, otherwise whether the
// stream is incremental.
template <class T>
class TSerializableNamedValue : public virtual ISerializable
{
public:
  TSerializableNamedValue() = default;
  TSerializableNamedValue(const char* name, const T& value) : m_name(name), m_value(value) {}

  const Core::CCharString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name.SetString(name); }
  const T& GetValue() const { return m_value; }
  T& GetValue() { return m_value; }
  void SetValue(const T& value) { m_value = value; }

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool nameWritten = NamedValueFields::WriteName(stream, m_name);
    return WriteValue(stream) && nameWritten;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    const bool nameRead = NamedValueFields::ReadName(stream, m_name);
    const bool valueRead = ReadValue(stream);
    return NamedValueFields::ReadResult(stream, nameRead, valueRead);
  }

private:
  bool WriteValue(IWriteDataStream& stream) const
  {
    if constexpr (std::is_same_v<T, int>)
      return stream.WriteInt("value", m_value);
    else if constexpr (std::is_same_v<T, double>)
      return stream.WriteDouble("value", m_value);
    else
      return stream.WriteObject("value", m_value);
  }

  bool ReadValue(const IReadDataStream& stream)
  {
    if constexpr (std::is_same_v<T, int>)
      return stream.ReadInt("value", m_value);
    else if constexpr (std::is_same_v<T, double>)
      return stream.ReadDouble("value", m_value);
    else
      return stream.ReadObject("value", m_value);
  }

  Core::CCharString m_name;
  T m_value{};
};

// A named text: the value is held as a framework string.
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable
{
public:
  TSerializableNamedValue() = default;
  TSerializableNamedValue(const char* name, const char* value) : m_name(name), m_value(value) {}

  const Core::CCharString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name.SetString(name); }
  const Core::CCharString& GetValue() const { return m_value; }
  void SetValue(const char* value) { m_value.SetString(value); }

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool nameWritten = NamedValueFields::WriteName(stream, m_name);
    const bool valueWritten = stream.WriteString("value", m_value.GetString());
    return nameWritten && valueWritten;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    const bool nameRead = NamedValueFields::ReadName(stream, m_name);
    char* value = nullptr;
    const bool valueRead = stream.ReadString("value", value);
    if (valueRead)
      m_value.AttachBuffer(value);
    return NamedValueFields::ReadResult(stream, nameRead, valueRead);
  }

private:
  Core::CCharString m_name;
  Core::CCharString m_value;
};

// A name and a borrowed serializable object, saved as "name" and the object
// "value" (read in place).
template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
  TSerializableNamedPointer() = default;
  TSerializableNamedPointer(const char* name, T* value) : m_name(name), m_value(value) {}

  const Core::CCharString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name.SetString(name); }
  T* GetValue() const { return m_value; }
  void SetValue(T* value) { m_value = value; }

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool nameWritten = NamedValueFields::WriteName(stream, m_name);
    const bool valueWritten = m_value != nullptr && stream.WriteObject("value", *m_value);
    return nameWritten && valueWritten;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    const bool nameRead = NamedValueFields::ReadName(stream, m_name);
    const bool valueRead = m_value != nullptr && stream.ReadObject("value", *m_value);
    return NamedValueFields::ReadResult(stream, nameRead, valueRead);
  }

private:
  Core::CCharString m_name;
  T* m_value = nullptr;
};

} // namespace Korva::Serialization
