/*
 * Shows the message box a skin describes and passes the answer on. The factory reads texts,
 * buttons and identifiers from the attributes, Connect turns the identifiers into model objects,
 * and Execute shows the box, stores the index of the answer and runs the matching action. One
 * index links a button's title, its action identifier and its bound action.
 */
#include "Korva/AppEngine/GUIActions/CShowMessageBoxAction.h"

#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

#include <cstring>
#include <string>

namespace Korva::AppEngine::GUIActions {
namespace {
// A missing or unknown style falls back to information. The comparison is case-sensitive, so
// "Error" counts as unknown.
int StyleOf(const char* text)
{
  if (text == nullptr)
    return CShowMessageBoxAction::kInformation;
  if (std::strcmp(text, "warning") == 0)
    return CShowMessageBoxAction::kWarning;
  if (std::strcmp(text, "error") == 0)
    return CShowMessageBoxAction::kError;
  if (std::strcmp(text, "none") == 0)
    return CShowMessageBoxAction::kNone;
  return CShowMessageBoxAction::kInformation;
}
} // namespace

bool CShowMessageBoxAction::Connect(IAppModelConnect& model)
{
  // Clears the slots from buttonCount on as well, which the loop below does not reach.
  Disconnect();
  bool ok = true;
  // The lookups go on after a miss, so each missing object gets its turn; ok, once false, stays
  // false.
  for (int index = 0; index < buttonCount; ++index)
    m_buttonActions[index] = LookUpIfNamed<DataModel::Objects::IConstAction>(
        model, buttonActionIds[index], GetMessageLog(), ObjectKinds::kAction, ok);
  m_resultParam = LookUpIfNamed<DataModel::ICaptureParam>(model, resultParamId, GetMessageLog(),
                                                          ObjectKinds::kWritableParameter, ok);
  return ok;
}

void CShowMessageBoxAction::Disconnect()
{
  for (auto*& action : m_buttonActions)
    action = nullptr;
  m_resultParam = nullptr;
}

// The box borrows its texts from the members, which must not change while it is open.
void CShowMessageBoxAction::Execute()
{
  GUI::SMessageBoxParameters box;
  for (int index = 0; index < buttonCount; ++index)
    box.buttons[index] = buttonTitles[index].GetString();
  box.buttonCount = buttonCount;
  box.title = title.GetString();
  box.message = message.GetString();
  box.type = style;
  box.timeoutSeconds = timeoutSeconds;
  int index = GUI::ShowMessageBox(box);
  // A negative result means no button was pressed, so the configured close button stands in. It
  // may itself be -1, which is stored but runs nothing.
  if (index < 0)
    index = closeButton;
  // Stored before the action runs, so that the action already finds the new index in the
  // parameter.
  if (m_resultParam != nullptr)
    SetCaptured(*m_resultParam, static_cast<double>(index));
  if (index >= 0 && index < kMaxButtons && m_buttonActions[index] != nullptr)
    m_buttonActions[index]->Execute();
}

ICustomAction* CShowMessageBoxActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new CShowMessageBoxAction();
  action->title.SetString(attributes.GetValue("title"));
  action->message.SetString(attributes.GetValue("message"));
  action->style = StyleOf(attributes.GetValue("style"));
  action->timeoutSeconds = Containers::GetIntAttribute(attributes, "timeout", -1);
  // Consecutive titles from "button0" on.
  for (int index = 0; index < CShowMessageBoxAction::kMaxButtons; ++index)
  {
    const std::string name = "button" + std::to_string(index);
    const char* buttonTitle = attributes.GetValue(name.c_str());
    // The first gap ends the list: with "button0", "button1" and "button3" given, buttonCount is
    // 2.
    if (buttonTitle == nullptr)
      break;
    action->buttonTitles[index].SetString(buttonTitle);
    action->buttonActionIds[index].SetString(attributes.GetValue((name + "_action_id").c_str()));
    action->buttonCount = index + 1;
  }
  const char* close = attributes.GetValue("close_button");
  // Turns the name into its index, "button1" into 1. A name that matches none leaves closeButton
  // at -1.
  for (int index = 0; close != nullptr && index < CShowMessageBoxAction::kMaxButtons; ++index)
    if (("button" + std::to_string(index)) == close)
      action->closeButton = index;
  action->resultParamId.SetString(attributes.GetValue("result_param_id"));
  return action;
}
} // namespace Korva::AppEngine::GUIActions
