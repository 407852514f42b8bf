#include "Korva/AppEngine/CustomActions/CCustomActionConnect.h"

#include "Korva/AppEngine/CustomActions/CLinkAppModel.h"
#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"

namespace Korva::AppEngine {
bool CCustomActionConnect::Execute()
{
  Core::IMessageLog* previous = m_action.SetMessageLog(m_host.GetMessageLog());
  CLinkAppModel model(m_host);
  const bool connected = m_action.Connect(model);
  m_action.SetMessageLog(previous);
  return connected;
}
} // namespace Korva::AppEngine
