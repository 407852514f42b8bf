#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/OpenGL/COpenGLWidget.h"
#include "Korva/GUI/OpenGL/I3DObject.h"

#include <memory>

namespace Korva::GUI::OpenGL {

// A 3-D view of one object tree, which it owns: the object is drawn while
// visible and every change of it redraws the view. GUI thread only.
class CGUI3DObjectViewer : public COpenGLWidget
{
public:
  explicit CGUI3DObjectViewer(I3DObject* object);
  ~CGUI3DObjectViewer() override;

  void DrawScene() override;
  I3DObject* GetObject() const { return m_object.get(); }

private:
  void OnObjectChanged() { Invalidate(); }

  std::unique_ptr<I3DObject> m_object;
  Core::TCommand<CGUI3DObjectViewer> m_redraw{this, &CGUI3DObjectViewer::OnObjectChanged};
};

} // namespace Korva::GUI::OpenGL
