/*
 * Listens to the root object only, and stops in the destructor's body because m_redraw is
 * destroyed before m_object deletes the tree.
 */
#include "Korva/GUI/OpenGL/CGUI3DObjectViewer.h"

namespace Korva::GUI::OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* object) : m_object(object)
{
  if (m_object)
    m_object->GetChangedEvent().AddListener(&m_redraw);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
  if (m_object)
    m_object->GetChangedEvent().RemoveListener(&m_redraw);
}

void CGUI3DObjectViewer::DrawScene()
{
  if (m_object && m_object->IsVisible())
    m_object->Draw();
}

} // namespace Korva::GUI::OpenGL
