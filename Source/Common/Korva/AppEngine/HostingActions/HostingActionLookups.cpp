/*
 * Small helpers around model objects and attributes: text that is never null, an action looked up
 * by its kind, and a status parameter driven to one end of its range.
 */
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

namespace Korva::AppEngine::HostingActions {

std::string AttributeText(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr ? text : "";
}

DataModel::Objects::IConstAction* FindModelAction(IAppModelConnect& model, const char* id, Core::IMessageLog* log)
{
  return GetTypedObject<DataModel::Objects::IConstAction>(model, id, log, ObjectKinds::kAction);
}

void ShowMode(DataModel::ICaptureParam* param, bool on)
{
  if (param == nullptr)
    return;
  param->BeginCapture();
  // The ends come from the parameter's own info: a range of 0 to 100 shows on as 100 and off as 0.
  param->SetValue(on ? param->GetInfo().GetMax() : param->GetInfo().GetMin());
  param->EndCapture();
}

} // namespace Korva::AppEngine::HostingActions
