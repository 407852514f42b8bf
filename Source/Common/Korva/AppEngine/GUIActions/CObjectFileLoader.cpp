/*
 * Loads an object from a file between two scope guards: the capture opens first and closes last,
 * so the alive parameter goes to 0 and back within it.
 */
#include "Korva/AppEngine/GUIActions/CObjectFileLoader.h"

#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/IDynamicObject.h"

namespace Korva::AppEngine::GUIActions {
CModelSleep::CModelSleep(DataModel::ICaptureParam* alive) : m_alive(nullptr)
{
  // A model already asleep is left alone and not woken at the end. With nested guards the inner
  // one therefore finds 0 and does nothing, and the outer one sets 1.
  if (alive != nullptr && alive->GetValue() != 0)
  {
    alive->SetValue(0);
    m_alive = alive;
  }
}

CModelSleep::~CModelSleep()
{
  if (m_alive != nullptr)
    m_alive->SetValue(1);
}

CObjectCapture::CObjectCapture(Runtime::IDynamicObject& object)
    : m_capture(static_cast<Core::ICapture*>(object.GetInterface(DataModel::Ids::kICapture)))
{
  if (m_capture != nullptr)
    m_capture->BeginCapture();
}

CObjectCapture::~CObjectCapture()
{
  if (m_capture != nullptr)
    m_capture->EndCapture();
}

void CObjectFileLoader::Disconnect()
{
  m_object = nullptr;
  m_alive = nullptr;
}

bool CObjectFileLoader::LoadFromFile(const char* path)
{
  if (m_object == nullptr)
    return false;
  const CObjectCapture capture(*m_object);
  const CModelSleep sleep(m_alive);
  return LoadObjectFromFile(*m_object, path, applicativeType.GetString(), loadContext.GetString(), nullptr);
}
} // namespace Korva::AppEngine::GUIActions
