/*
 * Runs the object's script command at each drawing, until Disconnect clears it.
 */
#include "Korva/AppEngine/SkinUI/C3DGLScriptObject.h"

#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine {
void C3DGLScriptObject::DrawContent()
{
  if (m_command != nullptr)
    m_command->Execute();
}
} // namespace Korva::AppEngine
