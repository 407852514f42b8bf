/*
 * Wraps a drag of model objects in a capture, and resets the dragged object once a move is over.
 */
#include "Korva/AppEngine/WidgetBindings/CModelDragSourceCapture.h"

#include "Korva/Core/Values/IEnable.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Runtime/IDynamicObject.h"

namespace Korva::AppEngine {

int CModelDragSourceCapture::BeginDrag(const Core::C2DPoint& position, const GUI::IMouseEvent& event)
{
  // The capture opens before the base class acts, so changes made while the drag starts belong to
  // the gesture.
  BeginCapture();
  const int allowed = CDragDropSourceBase::BeginDrag(position, event);
  if (allowed == 0)
    EndCapture();
  return allowed;
}

void CModelDragSourceCapture::EndDrag(int operation)
{
  CDragDropSourceBase::EndDrag(operation);
  EndCapture();
}

void CModelDragSourceCapture::CMoveCleanup::Execute()
{
  auto* capture = static_cast<Core::ICapture*>(m_object.GetInterface(DataModel::Ids::kICapture));
  if (capture != nullptr)
    capture->BeginCapture();
  // Remembering the state keeps a model that was already disabled from being enabled here. It is
  // enabled again before the capture ends.
  const bool wasEnabled = m_modelEnable != nullptr && m_modelEnable->IsEnabled();
  if (wasEnabled)
    m_modelEnable->SetEnabled(false);
  (void)DataModel::ResetObjectToDefault(m_object);
  if (wasEnabled)
    m_modelEnable->SetEnabled(true);
  if (capture != nullptr)
    capture->EndCapture();
}
} // namespace Korva::AppEngine
