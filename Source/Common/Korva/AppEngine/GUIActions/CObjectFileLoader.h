#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::Runtime {
class IDynamicObject;
}

namespace Korva::AppEngine::GUIActions {
// Loads one model object from a file as one gesture (inside the object's
// capture) with the model asleep (its "alive" parameter at 0) meanwhile;
// the capture and the "alive" state are restored whatever the outcome.
// Model thread.
class CObjectFileLoader : public virtual Core::IDisconnect
{
public:
  void SetObject(Runtime::IDynamicObject* object) { m_object = object; }
  Runtime::IDynamicObject* GetObject() const { return m_object; }
  void SetAliveParam(DataModel::ICaptureParam* alive) { m_alive = alive; }
  void Disconnect() override;
  [[nodiscard]] bool LoadFromFile(const char* path);

  Core::CCharString applicativeType;
  Core::CCharString loadContext;

private:
  Runtime::IDynamicObject* m_object = nullptr; // not owned
  DataModel::ICaptureParam* m_alive = nullptr; // not owned
};

// Puts the model to sleep while it lives, when it was awake.
class CModelSleep
{
public:
  explicit CModelSleep(DataModel::ICaptureParam* alive);
  ~CModelSleep();
  CModelSleep(const CModelSleep&) = delete;
  CModelSleep& operator=(const CModelSleep&) = delete;

private:
  DataModel::ICaptureParam* m_alive; // null when nothing to restore
};

// Holds the capture of the object, when it has one, while it lives.
class CObjectCapture
{
public:
  explicit CObjectCapture(Runtime::IDynamicObject& object);
  ~CObjectCapture();
  CObjectCapture(const CObjectCapture&) = delete;
  CObjectCapture& operator=(const CObjectCapture&) = delete;

private:
  Core::ICapture* m_capture;
};
} // namespace Korva::AppEngine::GUIActions
