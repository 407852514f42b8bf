#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/DragDropInterfaces.h"

namespace Korva::Runtime {
class IDynamicObject;
}

namespace Korva::AppEngine::GUIActions {
// Takes clipboard data into one model object (paste actions, drop targets),
// as one gesture with the model asleep meanwhile. CanReceive and Receive
// follow one rule: what CanReceive accepts, Receive takes (text a parameter
// cannot parse, or data for another kind of object, is refused by both).
// Model thread.
class CObjectDataReceiver : public virtual GUI::IClipboardDataReceiver, public virtual Core::IDisconnect
{
public:
  GUI::CFormatsIterator* CreateFormatsIterator() override;
  bool CanReceive(System::IClipboard& clipboard) override;
  bool Receive(System::IClipboard& clipboard) override;
  void SetObject(Runtime::IDynamicObject* object);
  void ClearObject() { m_object = nullptr; }
  void SetAliveParam(DataModel::ICaptureParam* alive) { m_alive = alive; }
  void Disconnect() override { ClearObject(); }

  Core::CCharString pasteContext;
  Core::CCharString applicativeType;

private:
  // Reads the clipboard into the object, or only says whether it could.
  bool Take(System::IClipboard& clipboard, bool apply);
  bool TakeText(System::IClipboard& clipboard, bool apply);
  bool TakeFilePath(System::IClipboard& clipboard, bool apply);
  bool TakeObject(System::IClipboard& clipboard, bool apply);

  DataModel::ICaptureParam* m_alive = nullptr; // not owned
  Runtime::IDynamicObject* m_object = nullptr; // not owned
  Core::CCharString m_format;
};
} // namespace Korva::AppEngine::GUIActions
