#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/MissingValueRule.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Serialization/Serializers/CTypeDeSerializerTester.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <memory>

namespace Korva::DataModel {
// What the typed value readers and writers need of each kind whose value is
// an object saved under its class id: curves, surfaces and custom properties.
template <class IConstCaptureX>
struct TTypedValueKind;

template <>
struct TTypedValueKind<IConstCaptureCurve>
{
  using Value = Math::IFunction;
  using IWritable = ICaptureCurve;
  static const Value& Default(const Objects::IConstCurveInfo& info) { return info.GetDefaultFunction(); }
};

template <>
struct TTypedValueKind<IConstCaptureSurface>
{
  using Value = Math::IBinaryFunction;
  using IWritable = ICaptureSurface;
  static const Value& Default(const Objects::IConstSurfaceInfo& info) { return info.GetDefaultFunction(); }
};

template <>
struct TTypedValueKind<IConstCaptureCustomProperty>
{
  using Value = Objects::IDynamicPropertyValue;
  using IWritable = ICaptureCustomProperty;
  static const Value& Default(const Objects::IConstCustomPropertyInfo& info) { return info.GetDefaultValue(); }
};

// The value writer of a curve, surface or custom property: one object in the
// typed-object form ("isNull", "type" and the content under the class id).
template <class IConstCaptureX>
class TModelTypedValueSerializer : public virtual Serialization::IValueSerialize
{
public:
  explicit TModelTypedValueSerializer(const IConstCaptureX& object) : m_object(object) {}

  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
  {
    return holder.WriteObject(Serialization::CTypeSerializer(&m_object.GetValue()));
  }

private:
  const IConstCaptureX& m_object;
};

// The value reader and writer of a writable curve, surface or custom
// property. A stored object of another class than the current value's is
// created anew through the object factory registry (only registered classes
// can be made) and given to the initializer command first; a change of the
// content alone in an incremental stream, and every read of a reference
// object, reads into a copy of the current value. Setting the read value
// copies it.
//
// A complete stream without the value, with a stored null, or with a class
// the registry does not know resets the object to its info's default.
template <class IConstCaptureX>
class TModelTypedValueDeSerializer : public TModelTypedValueSerializer<IConstCaptureX>,
                                     public virtual Serialization::IValueSerializable
{
public:
  using Kind = TTypedValueKind<IConstCaptureX>;
  using Value = typename Kind::Value;
  using IWritable = typename Kind::IWritable;

  // initializer (may be null, not owned) prepares every value the read makes.
  TModelTypedValueDeSerializer(IWritable& object, Core::TIArgCommand<Value*>* initializer = nullptr)
      : TModelTypedValueDeSerializer::TModelTypedValueSerializer(object), m_object(object), m_initializer(initializer)
  {}

  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
  {
    Serialization::CTypeDeSerializerTester probe;
    (void)holder.ReadObject(probe);
    // Starting from a copy keeps what an incremental change of the content
    // leaves out; a reference object always reads into its own value.
    const bool fromCopy = (probe.WasReached() && probe.IsIncremental() && !probe.HasType()) ||
                          IsReferenceObject(m_object.GetInfo());
    const std::unique_ptr<Value> start(fromCopy ? m_object.GetValue().Clone() : nullptr);
    ConnectInitializer();

    Value* value = start.get();
    Serialization::TRuntimeDeSerializer<Value> reader(&value, m_initializer);
    const bool read = holder.ReadObject(reader);
    // The reader never deletes the start value: a new object replaces it.
    const std::unique_ptr<Value> created(value != start.get() ? value : nullptr);
    if (read && value != nullptr)
    {
      AfterRead(value);
      m_object.SetValue(*value);
    }
    else if (!holder.IsIncremental())
    {
      m_object.SetValue(Kind::Default(m_object.GetInfo()));
    }
    if (read)
      return true;
    return probe.WasReached() ? holder.IsIncremental() : MissingValueReadResult(holder, m_object.GetInfo());
  }

protected:
  // Tells the initializer which object it serves, before each read.
  virtual void ConnectInitializer() {}
  // Runs on a value just read, before it is set on the object.
  virtual void AfterRead(Value* value) { (void)value; }

  IWritable& GetObject() const { return m_object; }

private:
  IWritable& m_object;
  Core::TIArgCommand<Value*>* m_initializer;
};
} // namespace Korva::DataModel
