#pragma once

#include <Korva/Core/Text/CCharString.h>
#include <Korva/Core/Events/ICommand.h>
#include <Korva/Core/Lifetime/RefCountItem.h>
#include <Korva/Core/Lifetime/RefCountItemPtr.h>
#include <Korva/Serialization/Serializers/CTypeSerializer.h>
#include <Korva/Serialization/Serializers/ISerializable.h>
#include <Korva/Serialization/Serializers/TRuntimeDeSerializer.h>
#include <Korva/Serialization/Serializers/TSerializableNamedValue.h>

namespace Korva::Serialization {

// A name and a polymorphic object, saved as the string "name" and the object
// "value" holding the object's typed-pointer record. The object and the
// optional command run on every object that reading creates live in shared
// holders: copies of a record share them.
template <class T>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
  using CValueHolder = Core::RefCountItem<T*, Core::OwnedPtr<T>>;
  using CCommand = Core::TIArgCommand<T*>;
  using CCommandHolder = Core::RefCountItem<CCommand*, Core::OwnedPtr<CCommand>>;

  TSerializableNamedTypedPointer() : TSerializableNamedTypedPointer(nullptr, nullptr) {}
  // Takes ownership of object and onCreated (either may be null).
  TSerializableNamedTypedPointer(const char* name, T* object, CCommand* onCreated = nullptr) : m_name(name)
  {
    m_value = new CValueHolder(object, 0);
    m_onCreated = new CCommandHolder(onCreated, 0);
  }

  const Core::CCharString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name.SetString(name); }
  T* GetObject() const { return m_value->Get(); }
  // Takes ownership of object; copies sharing the old holder keep theirs.
  void SetObject(T* object) { m_value = new CValueHolder(object, 0); }
  // The command run on every object a read creates, or null.
  CCommand* GetOnCreated() const { return m_onCreated->Get(); }
  // Takes ownership of onCreated (may be null) in a holder of its own;
  // copies sharing the old holder keep theirs.
  void SetOnCreated(CCommand* onCreated) { m_onCreated = new CCommandHolder(onCreated, 0); }

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool nameWritten = NamedValueFields::WriteName(stream, m_name);
    const bool valueWritten = stream.WriteObject("value", CTypeSerializer(m_value->Get()));
    return nameWritten && valueWritten;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    const bool nameRead = NamedValueFields::ReadName(stream, m_name);

    T* object = m_value->Get();
    TRuntimeDeSerializer<T> reader(&object, m_onCreated->Get());
    const bool valueRead = stream.ReadObject("value", reader);
    if (!valueRead && !stream.IsIncremental())
      object = nullptr;
    if (object != m_value->Get())
      SetObject(object);
    return NamedValueFields::ReadResult(stream, nameRead, valueRead);
  }

private:
  Core::CCharString m_name;
  Core::RefCountItemPtr<T*> m_value;
  Core::RefCountItemPtr<CCommand*> m_onCreated;
};

} // namespace Korva::Serialization
