#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
class ISkinUI;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {

class IPluginGUIConnections;

// A plug-in's editor as the plug-in and its shells see it. It writes and
// reads its own part of the plug-in state (the "GUI" entry); the plug-in
// connects it to its objects, pauses its model while a state is read, and
// follows its events; the shells open it into a native view.
class IPluginGUI : public virtual Serialization::ISerialize, public virtual Serialization::IDeSerialize
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override = 0;
  ~IPluginGUI() override = default;
  // Binds the editor to a plug-in's objects; null disconnects it (the
  // plug-in does so before it deletes the editor). May be called again to
  // switch plug-ins.
  virtual void Connect(IPluginGUIConnections* connections) = 0;
  // False for a null parent.
  virtual bool Open(void* parentView) = 0;
  virtual void Show(bool visible) = 0;
  virtual void SetPosition(Core::C2DPoint position) = 0;
  virtual void Close() = 0;
  virtual bool SetHostZoom(double zoom) = 0;
  virtual void SetSize(Core::C2DSize size) = 0;
  // 0 x 0 without a view.
  virtual Core::C2DSize GetSize() = 0;
  virtual Core::IEventProvider& GetReadyEvent() = 0;
  virtual void* GetNativeView() = 0;
  // Raised after the editor changed the plug-in state (zoom, skin, preset).
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  virtual Core::IEventProvider& GetSkinModelEvent() = 0;
  virtual AppEngine::ISkinUI* GetSkinUI() = 0;
  // Around the reading of a plug-in state: the editor's model neither
  // reacts nor writes while paused. Nested pairs are allowed.
  virtual void PauseSkinModel() = 0;
  virtual void ResumeSkinModel() = 0;
  virtual void AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned) = 0;
  virtual const char* GetSkinText() = 0;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override = 0;
  // Raised on every change of the editor's state worth an undo step.
  virtual Core::IEventProvider& GetUndoableChangeEvent() = 0;
  // A user gesture in the editor begins and ends.
  virtual Core::IEventProvider& GetBeginCaptureEvent() = 0;
  virtual Core::IEventProvider& GetEndCaptureEvent() = 0;
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
};

} // namespace Korva::Audio::Plugin
