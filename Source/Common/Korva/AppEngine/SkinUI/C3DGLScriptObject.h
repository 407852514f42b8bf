#pragma once

#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/GUI/OpenGL/C3DObjectBase.h"

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::AppEngine {
// A scene object drawn by a skin script: the compiled render command runs
// inside the object's drawing, after its translation, so the script draws
// in the object's coordinates. The command belongs to the skin model, which
// disconnects this object before it lets the command go. GUI thread only,
// with the OpenGL context current while drawing.
class C3DGLScriptObject : public GUI::OpenGL::C3DObjectBase, public virtual Core::IDisconnect
{
public:
  // command may be null (nothing is drawn); it is not owned.
  explicit C3DGLScriptObject(Core::ICommand* command) : m_command(command) {}
  void Disconnect() override { m_command = nullptr; }
  // Fires the changed event when visible: the view redraws and the script
  // runs again.
  void Invalidate() { NotifyChanged(); }

protected:
  void DrawContent() override;

private:
  Core::ICommand* m_command; // not owned; null once disconnected
};
} // namespace Korva::AppEngine
