// The elements that run an action when clicked, and the tooltips that
// attach a text to the widget they stand in.
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinUI/CSkinTooltip.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/WidgetBindings/TOpenWindowCommand.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageActionButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleActionButton.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"

namespace Korva::AppEngine {
namespace {
using Containers::AttributeEquals;
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;
namespace Widgets = DataModel::GUIWidgets;

// Lets a string viewer go of its string when the skin is cleared.
class CDisconnectViewer : public Core::ICommand
{
public:
  // The command holds a plain reference, so the viewer has to exist until the skin's clear
  // commands have run. StartTooltip adds one such command for each viewer it links to a string.
  explicit CDisconnectViewer(DataModel::Controls::CStringViewer& viewer) : m_viewer(viewer) {}
  void Execute() override { m_viewer.Disconnect(); }

private:
  DataModel::Controls::CStringViewer& m_viewer;
};
} // namespace

// Both buttons close through the ordinary widget end. The tooltips share a separate end because
// they make no widget of their own and attach to the level that is open around them.
void CSkinUIElementsHandler::RegisterButtonElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("IMAGE_ACTION_BUTTON", &H::StartImageActionButton);
  AddEnd("IMAGE_ACTION_BUTTON", &H::EndWidgetElement);
  AddStart("INVISIBLE_ACTION_BUTTON", &H::StartInvisibleActionButton);
  AddEnd("INVISIBLE_ACTION_BUTTON", &H::EndWidgetElement);
  AddStart("PARAM_TOOLTIP", &H::StartParamTooltip);
  AddEnd("PARAM_TOOLTIP", &H::EndTooltipElement);
  AddStart("TOOLTIP", &H::StartTooltip);
  AddEnd("TOOLTIP", &H::EndTooltipElement);
}

template <class Button>
bool CSkinUIElementsHandler::ReadActionButton(Button& button, const Attributes& attributes)
{
  // Either attribute is enough to connect the left click. The name handed on is "action_id" even
  // when only "action" is present, and the whole attribute set goes with it.
  if (attributes.GetValue("action_id") != nullptr || attributes.GetValue("action") != nullptr)
    ConnectActionControl("action_id", button.GetLeftActionControl(), attributes);
  // The right click has no counterpart to the plain "action" attribute: without an ID its control
  // is left unconnected.
  if (attributes.GetValue("right_click_action_id") != nullptr)
    ConnectActionControl("right_click_action_id", button.GetRightActionControl(), attributes);
  return true;
}

// The order matters at both ends: the actions are connected first because the closing lines copy
// the left control's enabled state to the button, and the images are read before the widget
// attributes are applied.
bool CSkinUIElementsHandler::StartImageActionButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIImageActionButton(nullptr, nullptr);
  ReadActionButton(*button, attributes);
  ReadStateImages(button->GetImages(), attributes);
  bool result = ExposePushed(button->GetPushableState(), attributes);
  button->GetUserControl().SetExecuteOnMouseDown(IsAttributeTrue(attributes, "execute_on_mouse_down"));
  // The call stands to the left of && so that it still runs when an earlier step has failed.
  // Written the other way round, one bad attribute would leave the later ones unread.
  result = ReadDefaultKeys(button->GetUserControl(), attributes) && result;
  result = ReadWidgetAttributes(button, attributes, true, false, true, true, true) && result;
  // Disabled until an action is connected; the widget follows the control
  // from then on.
  button->SetEnabled(button->GetLeftActionControl().IsEnabled());
  // The skin counts as capturing while the button is held.
  m_skin->AddCaptureSource(&button->GetLeftActionControl());
  return result;
}

// Follows the same steps as the image button, with one difference: there are no state images to
// read, so the graphics get their size from the attributes before the widget attributes are read.
bool CSkinUIElementsHandler::StartInvisibleActionButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIInvisibleActionButton(nullptr, nullptr);
  ReadActionButton(*button, attributes);
  SetGraphicsSize(*button->GetGraphics(), attributes);
  bool result = ExposePushed(button->GetPushableState(), attributes);
  button->GetUserControl().SetExecuteOnMouseDown(IsAttributeTrue(attributes, "execute_on_mouse_down"));
  result = ReadDefaultKeys(button->GetUserControl(), attributes) && result;
  result = ReadWidgetAttributes(button, attributes, true, true, true, true, true) && result;
  button->SetEnabled(button->GetLeftActionControl().IsEnabled());
  // The skin counts as capturing while the button is held.
  m_skin->AddCaptureSource(&button->GetLeftActionControl());
  return result;
}

// The tooltip's text comes from a parameter through a text viewer. Only the content attributes
// decide the return value; the outcome of exposing the update action is dropped on purpose.
bool CSkinUIElementsHandler::StartParamTooltip(const Attributes& attributes)
{
  const bool balloon = AttributeEquals(attributes, "tip_style", "balloon");
  auto* viewer = new DataModel::Controls::CParamTextViewer(nullptr, m_modelFactory.GetThreadInvoker());
  (void)ExposeUpdateAction(*viewer, attributes);
  ConnectParamTextViewer("param_id", *viewer, attributes);
  const bool result = m_modelFactory.ReadContentAttributes(viewer->GetDataToText(), attributes, "");
  AttachTooltipText(viewer, balloon, attributes);
  return result;
}

// The text comes from one of two sources, and "string_id" wins when "text" is given as well. Both
// sources share the const char* value interface, so the attaching step need not know which one it
// was handed.
bool CSkinUIElementsHandler::StartTooltip(const Attributes& attributes)
{
  const bool balloon = AttributeEquals(attributes, "tip_style", "balloon");
  Core::TIConstValue<const char*>* text = nullptr;
  if (const char* stringId = attributes.GetValue("string_id"))
  {
    auto* viewer = new DataModel::Controls::CStringViewer();
    using CConnect = TConnectByRefCommand<DataModel::Controls::CStringViewer, DataModel::IConstCaptureString>;
    // The connection is handed over as a link command instead of being made here, so the string is
    // looked up by its ID when that command runs and not while the element is being read.
    m_modelFactory.AddLinkCommand(new CConnect(m_modelFactory.GetObjects(), viewer,
                                               &DataModel::Controls::CStringViewer::Connect, stringId));
    // Counterpart of the link command above: a viewer that may be connected to a model string also
    // needs a way to let go of it when the skin is cleared.
    m_skin->AddClearCommand(new CDisconnectViewer(*viewer));
    text = viewer;
  }
  else
    text = new DataModel::CCaptureText(attributes.GetValue("text"));
  AttachTooltipText(text, balloon, attributes);
  return true;
}

// Either adds the text to the tooltip already recorded for this level or makes a new one, gives it
// to the model, queues its opening and records it for the texts that follow.
void CSkinUIElementsHandler::AttachTooltipText(Core::TIConstValue<const char*>* text, bool balloon,
                                               const Attributes& attributes)
{
  // The macOS tooltip draws both styles alike, and so does ours.
  (void)balloon;
  const CParents& level = CurrentParents();
  // Sharing is the default; only an explicit false value turns it off.
  const bool shared = !IsAttributeFalse(attributes, "shared");
  // Reuse needs a light widget, since each added text is keyed by one. For a light widget whose
  // level already records a tooltip, a second text joins that tooltip, whereas shared="false"
  // makes a new one. A native level gets a new tooltip for each text.
  if (level.tooltip != nullptr && level.lightWidget != nullptr && shared)
  {
    level.tooltip->AddWidgetText(*level.lightWidget, text);
    return;
  }
  // A light widget's text covers that widget alone, not the whole view
  // that hosts it; a native level's text is the tooltip's default one.
  CSkinTooltip* tooltip = nullptr;
  if (level.lightWidget != nullptr)
  {
    tooltip = new CSkinTooltip(nullptr);
    tooltip->AddWidgetText(*level.lightWidget, text);
  }
  else
    tooltip = new CSkinTooltip(text);
  // The model goes before the widgets, so the tooltip lets go of them first.
  m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CSkinTooltip>(tooltip));
  m_tooltips.push_back(tooltip);
  QueueOpenPopupCommand(*tooltip);
  // This record is what the reuse test above looks at. A tooltip made with shared="false" is
  // recorded too, so it takes the place of the earlier one as the target for later shared texts.
  if (!m_parents.empty())
    m_parents.back().tooltip = tooltip;
}

// The command refers to the pop-up and its parent, so both must still exist when it runs.
void CSkinUIElementsHandler::QueueOpenPopupCommand(GUI::IChildCreate& popup)
{
  // A collection item's pop-ups have no open list to wait in.
  if (m_itemMode)
    return;
  // The closest kind of parent is tried first: light widget, then native widget, then window. With
  // none of the three, no command is queued.
  const CParents& parents = CurrentParents();
  if (parents.lightWidget != nullptr)
    AddOpenCommand(new TOpenWindowCommand<GUI::ILightWidget>(popup, *parents.lightWidget));
  else if (parents.systemWidget != nullptr)
    AddOpenCommand(new TOpenWindowCommand<GUI::IWidget>(popup, *parents.systemWidget));
  else if (parents.window != nullptr)
    AddOpenCommand(new TOpenWindowCommand<GUI::IWindow>(popup, *parents.window));
}
} // namespace Korva::AppEngine
