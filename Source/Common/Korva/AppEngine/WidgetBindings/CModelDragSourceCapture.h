#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/GUI/CDragDropSourceBase.h"

namespace Korva::Core {
class IEnable;
} // namespace Korva::Core

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
// A widget's drag source of model objects, and a user gesture: a drag begins
// a capture and its end ends it, so the skin counts it like any control and
// makes one undo step of what it changed. A drag that allows nothing ends
// the capture at once.
class CModelDragSourceCapture : public GUI::CDragDropSourceBase, public Core::CCapture
{
public:
  // What a finished move leaves behind: the dragged object goes back to its
  // default, inside a capture of its own, with the model disabled meanwhile
  // so that the reset itself triggers nothing (the drop target has the
  // value now). The object and the model's enabled state are not owned.
  class CMoveCleanup : public Core::ICommand
  {
  public:
    CMoveCleanup(Runtime::IDynamicObject& object, Core::IEnable* modelEnable)
        : m_object(object), m_modelEnable(modelEnable)
    {
    }
    void Execute() override;

  private:
    Runtime::IDynamicObject& m_object;
    Core::IEnable* m_modelEnable;
  };

  int BeginDrag(const Core::C2DPoint& position, const GUI::IMouseEvent& event) override;
  void EndDrag(int operation) override;
};
} // namespace Korva::AppEngine
