// The native controls of the platform bound to the model:
// SYSTEM_PARAM_CHECKBOX, SYSTEM_PARAM_DROPDOWN_LIST, SYSTEM_ACTION_BUTTON.
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/Graphics/Text/IFont.h"

namespace Korva::AppEngine {

// The three controls have their own start handlers but share EndWidgetElement. Each start
// therefore has to finish by way of RegisterSystemWidget, which pushes the parents level for the
// element.
void CSkinUIElementsHandler::RegisterSystemControlElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("SYSTEM_PARAM_CHECKBOX", &H::StartSystemParamCheckbox);
  AddEnd("SYSTEM_PARAM_CHECKBOX", &H::EndWidgetElement);
  AddStart("SYSTEM_PARAM_DROPDOWN_LIST", &H::StartSystemParamDropDownList);
  AddEnd("SYSTEM_PARAM_DROPDOWN_LIST", &H::EndWidgetElement);
  AddStart("SYSTEM_ACTION_BUTTON", &H::StartSystemActionButton);
  AddEnd("SYSTEM_ACTION_BUTTON", &H::EndWidgetElement);
}

bool CSkinUIElementsHandler::StartSystemParamCheckbox(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* box = new DataModel::GUIWidgets::CGUISysParamCheckBox(
      nullptr, Containers::IsAttributeTrue(attributes, "button_style"));
  ConnectParamControl("param_id", box->GetControl(), attributes);
  // A failure here is kept in the result but does not stop the element: the widget is still sized
  // and registered, so its parents level exists when the end handler runs.
  bool result = ReadParamControlAttributes(box->GetControl(), attributes);
  // The size is set before registration because the layout cell, made without a fit, follows the
  // widget's own size.
  SetObjectSize(*box, attributes);
  return RegisterSystemWidget(*box, attributes, false, false, false, true, true) && result;
}

bool CSkinUIElementsHandler::StartSystemParamDropDownList(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* list = new DataModel::GUIWidgets::CGUISysParamDropDownList(nullptr, true);
  ConnectParamControl("param_id", list->GetControl(), attributes);
  // The same "param_id" is connected twice: to the control, and to the text viewer whose
  // DataToText is set up from the content attributes below.
  ConnectParamTextViewer("param_id", list->GetTextViewer(), attributes);
  bool result = ReadParamControlAttributes(list->GetControl(), attributes);
  // The items' texts: "content", "value_format" and the other number
  // options, as a parameter text writes its value.
  result = m_modelFactory.ReadContentAttributes(list->GetTextViewer().GetDataToText(), attributes, "") && result;
  list->SetFont(CurrentFont());
  SetObjectSize(*list, attributes);
  result = RegisterSystemWidget(*list, attributes, false, false, false, true, true) && result;
  // ExposeFont is called first so that an earlier failure cannot skip it; the same order is used
  // for the other steps that update the result.
  return ExposeFont(attributes, *list) && result;
}

bool CSkinUIElementsHandler::StartSystemActionButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new DataModel::GUIWidgets::CGUISysActionButton(nullptr);
  ConnectActionControl("action_id", button->GetActionControl(), attributes);
  const bool isDefault = Containers::IsAttributeTrue(attributes, "default_button");
  // Inside a window the default button is the manager's choice, and the button is added to the
  // manager before it can be made the default. Without a window the button itself carries the
  // default state.
  if (GUI::IWindow* window = CurrentParents().window)
  {
    GUI::CDefaultButtonManager& buttons = window->GetDefaultButtonManager();
    buttons.AddButton(button);
    if (isDefault)
      buttons.SetDefaultButton(button);
  }
  else if (isDefault)
    button->SetDefault(true);
  button->SetFont(CurrentFont());
  SetObjectSize(*button, attributes);
  const bool registered = RegisterSystemWidget(*button, attributes, false, false, false, true, true);
  // The enabled state is copied from the action control once the widget is registered.
  button->SetEnabled(button->GetActionControl().IsEnabled());
  // Both outcomes are stored before they are combined, so a failed registration does not prevent
  // the font from being exposed.
  const bool exposed = ExposeFont(attributes, *button);
  return registered && exposed;
}
} // namespace Korva::AppEngine
