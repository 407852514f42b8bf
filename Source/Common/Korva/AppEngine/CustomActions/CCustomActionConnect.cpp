#include "Korva/AppEngine/CustomActions/CCustomActionConnect.h"

#include "Korva/AppEngine/CustomActions/CLinkAppModel.h"
#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"

namespace Korva::AppEngine {
bool CCustomActionConnect::Execute()
{
  (void)m_action.SetMessageLog(m_host.GetMessageLog());
  CLinkAppModel model(m_host);
  const bool connected = m_action.Connect(model);
  // The build's log may go before the action, whose runs go on reporting.
  (void)m_action.SetMessageLog(m_host.GetRunLog());
  return connected;
}
} // namespace Korva::AppEngine
