#pragma once

#include "Korva/Audio/Plugin/Internals/IModelObjectProvider.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Core {
class IDestroy;
class IEventProvider;
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class ICustomPropertyInitFactory;
} // namespace Korva::DataModel::Objects

namespace Korva::Serialization {
class IReadDataStream;
} // namespace Korva::Serialization

namespace Korva::AppEngine {

// The data model of a skin or of a plug-in's model file: its objects, their
// handlers, events, timers and owned objects. The skin-model subsystem
// implements it and installs its makers and loaders (ISkinModelLoader); the
// plug-in framework drives a model through these operations only.
//
// A model is bound to the thread of the invoker it was made with: every call
// below happens there. As an object provider it offers its named objects and
// that invoker to the custom-property values it initialises. SerializeTo and
// DeSerializeFrom write and read its persistent values.
class ISkinModel : public virtual Serialization::ISerializable, public Audio::Plugin::IModelObjectProvider
{
public:
  // Never null; "" when the model file gave no name.
  virtual const char* GetName() const = 0;

  // The factory from which the model's custom-property values are
  // initialised (not owned; null for none). Answers the previous one.
  virtual DataModel::Objects::ICustomPropertyInitFactory*
  SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory) = 0;

  // The model keeps the object and deletes it when it is destroyed.
  virtual void AddOwnedObject(Core::IDestroy* object) = 0;

  // The log that the model's loaders report to (not owned); null clears it.
  virtual void SetMessageLog(Core::IMessageLog* log) = 0;

  // Runs the model's enable handlers with the flag.
  virtual void EnableAll(bool enable) = 0;

  // Pausing disables the model's objects; activating runs its enable
  // handlers and enables them again. The active-changed event fires when the
  // state changes.
  virtual bool IsActive() const = 0;
  virtual void SetActive(bool active) = 0;
  virtual Core::IEventProvider& GetActiveChangedEvent() = 0;

  // Fires when the value of an object persistent in the default context
  // changes.
  virtual Core::IEventProvider& GetPersistentValueChangedEvent() = 0;
  // Fires when the value of an object persistent in the "Undo" context
  // changes.
  virtual Core::IEventProvider& GetUndoableValueChangedEvent() = 0;

  // Reads the model's state. Handed an empty stream that is not incremental,
  // the model takes the values of a state that holds none of its objects.
  virtual bool Deserialize(const Serialization::IReadDataStream& stream) = 0;

  ~ISkinModel() override = default;
};

} // namespace Korva::AppEngine
