/*
 * Shows the device's settings in a window made from a built-in skin and hands edited values back.
 * OnCreate loads the skin, copies the settings in and clears the skin's "dirty" mark; triggers in
 * the skin set the mark again when listed values change. OnDestroy reads the mark and applies the
 * values only when it is set, so closing the window is what commits an edit.
 * CNetworkDeviceSettingsModel stands between device and skin in both directions and decides which
 * ids are copied. The close action is posted rather than run at once, which lets the skin's script
 * end first.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevicePrefsDialog.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkDeviceSettingsModel.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <memory>

namespace Korva::Audio::IO {
namespace NG = Platform::NativeGUI;

namespace {
// Used only when nobody gave the window a title, and then only until the loaded skin supplies a
// name of its own.
constexpr char kDefaultTitle[] = "Network Device Settings";

// The rows of a receive or send group are shown and hidden by links from
// the values they depend on to the cells' "display".
constexpr char kSkinText[] = R"(<SKIN transparent="true" h_margin="20" v_margin="10" spacing="10" width="320" name="Dravix Slave Settings">
  <DEFINE><CUS_TEXT base_type="TEXT" width="35%" text_h_align="left"/></DEFINE>
  <PARAM id="dirty" type="boolean" default="0"/>
  <PARAM id="has_buffer_size" type="boolean" default="0"/>
  <PARAM id="has_drift_comp" type="boolean" default="0"/>
  <PARAM id="can_disable_server" type="boolean" default="0"/>
  <STRING id="nickname" default="Audio/MIDI server"/>
  <PARAM id="buffer_size" type="integer" min="0" max="4096" default="128" value_format=".0"/>
  <PARAM id="rcv_enabled" type="enumeration" enum_values="Disabled;Enabled" default="1"/>
  <PARAM id="rcv_scope" type="enumeration" enum_values="Local Host;Network" default="0"/>
  <PARAM id="rcv_port" type="integer" min="0" max="65535" default="8080" value_format=".0"/>
  <PARAM id="rcv_resampling_quality" type="enumeration" enum_values="Fast;Medium;Best" default="0"/>
  <PARAM id="rcv_upnp_enabled" type="enumeration" enum_values="Disabled;Enabled" default="0"/>
  <PARAM id="drift_comp_enabled" type="enumeration" enum_values="Disabled;Enabled" default="0"/>
  <PARAM id="send_enabled" type="enumeration" enum_values="Disabled;Enabled" default="0"/>
  <PARAM id="send_scope" type="enumeration" enum_values="Local Host;Network" default="0"/>
  <PARAM id="send_port" type="integer" min="0" max="65535" default="8081" value_format=".0"/>
  <STRING id="send_hostname" default="localhost"/>
  <PARAM id="send_compression" type="enumeration" enum_values="None;Lossless;Lossy UHD;Lossy HD;Lossy;Lossiest" default="0"/>
  <ACTION id="dirtify" type="Script" script="dirty=1.0" requires="dirty"/>
  <ACTION_TRIGGER action_id="dirtify" condition_formula="dirty==0.0" event_ids="nickname.value_changed;buffer_size.value_changed;rcv_scope.value_changed;rcv_port.value_changed;rcv_resampling_quality.value_changed;rcv_upnp_enabled.value_changed;send_scope.value_changed;send_port.value_changed;send_hostname.value_changed;send_enabled.value_changed;send_compression.value_changed"/>
  <ACTION id="Cancel" name="Cancel" type="Script" script="dirty=0.0;CloseWindow();" requires="canceled;CloseWindow"/>
  <ACTION id="Apply" name="Ok" type="Script" script="CloseWindow();" requires="CloseWindow"/>
  <ROW width="100%"><CUS_TEXT value="Display Name:"/><TEXT_EDIT_BOX string_id="nickname" flex="1"/></ROW>
  <ROW id="buffer_size_cell" width="100%" display="false"><CUS_TEXT value="Buffer Size:"/><PARAM_TEXT_EDIT_BOX param_id="buffer_size" flex="1" content="{text_value}"/></ROW>
  <COLUMN width="100%" spacing="5">
    <ROW h_align="left" spacing="4">
      <SYSTEM_PARAM_CHECKBOX id="rcv_enabled_check_box" param_id="rcv_enabled" display="false"/>
      <LAYER_STACK><TEXT value="RECEIVE FROM" font_weight="bold"/><INVISIBLE_PARAM_BUTTON id="rcv_enabled_button" param_id="rcv_enabled" width="100%" height="100%" display="false"/></LAYER_STACK>
    </ROW>
    <COLUMN id="rcv_from_cell" width="100%" spacing="5">
      <ROW width="100%"><CUS_TEXT value="Scope:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_scope" flex="1"/></ROW>
      <ROW width="100%"><CUS_TEXT value="Port:"/><PARAM_TEXT_EDIT_BOX param_id="rcv_port" flex="1" content="{text_value}"/></ROW>
      <ROW width="100%"><CUS_TEXT value="Resampling:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_resampling_quality" flex="1"/></ROW>
      <ROW id="upnp_row" width="100%" display="false"><CUS_TEXT value="UPnP Redirect:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="rcv_upnp_enabled" flex="1"/></ROW>
      <ROW id="drift_comp_row" width="100%" display="false"><CUS_TEXT value="Drift Comp:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="drift_comp_enabled" flex="1"/></ROW>
    </COLUMN>
  </COLUMN>
  <COLUMN width="100%" spacing="5">
    <ROW h_align="left" spacing="4">
      <SYSTEM_PARAM_CHECKBOX id="send_enabled_check_box" param_id="send_enabled"/>
      <LAYER_STACK><TEXT value="SEND TO" font_weight="bold"/><INVISIBLE_PARAM_BUTTON id="send_enabled_button" param_id="send_enabled" width="100%" height="100%"/></LAYER_STACK>
    </ROW>
    <COLUMN id="send_to_cell" width="100%" spacing="5">
      <ROW width="100%"><CUS_TEXT value="Scope:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="send_scope" flex="1"/></ROW>
      <ROW id="hostname_row" width="100%" display="false"><CUS_TEXT value="Hostname/IP:"/><TEXT_EDIT_BOX string_id="send_hostname" flex="1"/></ROW>
      <ROW width="100%"><CUS_TEXT value="Port:"/><PARAM_TEXT_EDIT_BOX param_id="send_port" flex="1" content="{text_value}"/></ROW>
      <ROW width="100%"><CUS_TEXT value="Compression:"/><SYSTEM_PARAM_DROPDOWN_LIST param_id="send_compression" flex="1"/></ROW>
    </COLUMN>
  </COLUMN>
  <ROW spacing="10" h_align="right">
    <SYSTEM_ACTION_BUTTON action_id="Cancel"/>
    <SYSTEM_ACTION_BUTTON action_id="Apply" default_button="true"/>
  </ROW>
  <PARAM_LINK from="has_buffer_size" to="buffer_size_cell.display"/>
  <PARAM_LINK from="can_disable_server" to="rcv_enabled_check_box.display"/>
  <PARAM_LINK from="can_disable_server" to="rcv_enabled_button.display"/>
  <PARAM_LINK from="rcv_enabled" to="rcv_from_cell.display"/>
  <PARAM_LINK from="rcv_scope" to="upnp_row.display"/>
  <PARAM_LINK from="has_drift_comp" to="drift_comp_row.display"/>
  <PARAM_LINK from="send_enabled" to="send_to_cell.display"/>
  <PARAM_LINK from="send_scope" to="hostname_row.display"/>
</SKIN>)";

// Finds an object of the skin's model by id and asks it for interface I. The cast fits because the
// interface id requested comes from the same I; asking for one id and casting to another type
// would give a wrong pointer. An unknown id gives null, so callers test the result.
template <class I>
I* FindObject(AppEngine::CGUISkinWidget& skin, const char* id)
{
  Runtime::IDynamicObject* object = skin.GetModel().GetObjects().GetObject(id);
  if (object == nullptr)
    return nullptr;
  return static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}
} // namespace

const char* CNetworkAudioDevicePrefsDialog::GetSkinText()
{
  return kSkinText;
}

// The device is held by reference and must outlive the dialog. The size listener is in place
// before any skin is loaded, which is why OnSkinSizeChanged tests for a loaded one.
CNetworkAudioDevicePrefsDialog::CNetworkAudioDevicePrefsDialog(CNetworkAudioDevice& device)
    : CWidgetEventsTarget(CWindow::GetEventsTarget()), m_device(device)
{
  SetCloseOnEscape(true);
  SetContent(&m_skin, 0);
  m_skin.GetSizeChangedEvent().AddListener(m_sizeCommand);
}

CNetworkAudioDevicePrefsDialog::~CNetworkAudioDevicePrefsDialog()
{
  // Closing comes first, while the skin and the device reference are still there for OnDestroy to
  // copy from.
  if (HasNativeWindow())
    Close();
  // The manager, the event and the window's content all refer to members of this dialog. They are
  // detached here because members are destroyed before the base classes, which would otherwise
  // keep a pointer to a skin that is gone.
  GetDefaultButtonManager().RemoveAllButtons();
  m_skin.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
  SetContent(nullptr, 0);
}

void CNetworkAudioDevicePrefsDialog::Run(CNetworkAudioDevice& device, GUI::IWindow* parent)
{
  CNetworkAudioDevicePrefsDialog dialog(device);
  // A missing parent goes through the overload that takes a native window pointer, since the other
  // one takes a reference and cannot express "none".
  const bool created = parent != nullptr ? dialog.Create(*parent)
                                         : dialog.Create(static_cast<NG::INativeWindow*>(nullptr));
  if (!created)
    return;
  GUI::CenterWindow(dialog);
  dialog.Show(true);
  // The dialog lives on this stack frame, so the modal loop has to end before the function returns
  // and destroys it.
  dialog.RunModal();
}

bool CNetworkAudioDevicePrefsDialog::CreateNative(NG::INativeWindow* parent)
{
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
}

DataModel::ICaptureParam* CNetworkAudioDevicePrefsDialog::FindParam(const char* id)
{
  return FindObject<DataModel::ICaptureParam>(m_skin, id);
}

DataModel::ICaptureString* CNetworkAudioDevicePrefsDialog::FindString(const char* id)
{
  return FindObject<DataModel::ICaptureString>(m_skin, id);
}

bool CNetworkAudioDevicePrefsDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
  // The base class's answer is kept and joined in at the end; the set-up below runs whatever it
  // was.
  const bool agreed = CWidgetEventsTarget::OnCreate(event);
  // Remembered now, because the SetTitle below would make a second test find a title and the
  // skin's name would never be used. A title set by the host beforehand is kept.
  const bool untitled = GetTitle() == nullptr || *GetTitle() == '\0';
  if (untitled)
  {
    const char* name = m_product.GetName() != nullptr ? m_product.GetName() : "";
    SetTitle((std::string(kDefaultTitle) + name).c_str());
  }
  if (GetContent() == nullptr)
    return false;
  // Starts from an unloaded skin, so that creating the window again does not meet objects of an
  // earlier load.
  m_skin.UnloadSkin();
  // The skin's "Cancel" and "Apply" list CloseWindow among their requirements, so the action
  // enters the model before the skin text is loaded.
  auto* close = new DataModel::Objects::CAction(
      new Core::TCommand<CNetworkAudioDevicePrefsDialog>(this, &CNetworkAudioDevicePrefsDialog::PostClose), true);
  (void)m_skin.GetModel().AddAction("CloseWindow", static_cast<DataModel::Objects::IConstAction*>(close), nullptr, 1);
  // On failure m_loaded stays false, and OnDestroy then leaves the device alone.
  if (!m_skin.LoadSkinText(kSkinText, nullptr, 1.0))
    return false;
  if (untitled && !m_skin.GetName().empty())
    SetTitle(m_skin.GetName().c_str());
  // The values go in before the window takes the skin's size, because links from them show or hide
  // rows: a send scope of 1 (Network), for instance, shows the hostname row.
  CopyIntoSkin();
  m_loaded = true;
  OnSkinSizeChanged();
  const bool created = m_skin.HasNativeView() || m_skin.Create(static_cast<GUI::IWindow&>(*this));
  if (created)
    AdoptDefaultButton(m_skin);
  // Cleared a second time after CopyIntoSkin, so that a value change raised while the view is
  // being created does not pass for an edit.
  ClearDirty();
  return agreed && created;
}

void CNetworkAudioDevicePrefsDialog::OnDestroy(const GUI::IEvent& event)
{
  CWidgetEventsTarget::OnDestroy(event);
  // The manager lets go of the buttons before the skin's view is destroyed. The skin's model
  // outlives its view, so the values can still be read afterwards.
  GetDefaultButtonManager().RemoveAllButtons();
  m_skin.DestroyNativeView();
  if (m_loaded)
    CopyBackWhenDirty();
  // With the flag down, a further OnDestroy does not apply the same values twice.
  m_loaded = false;
}

void CNetworkAudioDevicePrefsDialog::AdoptDefaultButton(GUI::IWidget& parent)
{
  // The caller owns the iterator GetChildren returns; the smart pointer frees it at each level of
  // the recursion.
  const std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(parent.GetChildren(0));
  for (children->Start(); !children->IsDone(); children->Next())
  {
    GUI::IWidget* child = children->GetCurrent();
    if (child == nullptr)
      continue;
    // Walks the whole widget tree depth first. If several buttons are marked default, each is
    // added and the last one met becomes the default.
    if (auto* button = dynamic_cast<GUI::Widgets::CButton*>(child); button != nullptr && button->IsDefault())
    {
      GetDefaultButtonManager().AddButton(button);
      GetDefaultButtonManager().SetDefaultButton(button);
    }
    AdoptDefaultButton(*child);
  }
}

void CNetworkAudioDevicePrefsDialog::CopyIntoSkin()
{
  // A temporary model takes the device's values first, so this method deals only in ids. An id the
  // skin does not have is passed over.
  CNetworkDeviceSettingsModel settings;
  settings.LoadFrom(m_device);
  for (const std::string& id : CNetworkDeviceSettingsModel::GetTextIds())
    if (DataModel::ICaptureString* text = FindString(id.c_str()); text != nullptr)
      text->SetValue(settings.GetText(id).c_str());
  for (const std::string& id : CNetworkDeviceSettingsModel::GetValueIds())
    if (DataModel::ICaptureParam* value = FindParam(id.c_str()); value != nullptr && settings.IsCopiedIn(id))
      value->SetValue(settings.GetValue(id));
  // Setting the values can fire the skin's own triggers: a receive port going from 8080 to 9000
  // raises rcv_port.value_changed, which sets the mark. So the clearing has to come after both
  // loops.
  ClearDirty();
}

// Copying the settings in is no change of the user's.
void CNetworkAudioDevicePrefsDialog::ClearDirty()
{
  if (DataModel::ICaptureParam* dirty = FindParam("dirty"); dirty != nullptr)
    dirty->SetValue(0);
}

void CNetworkAudioDevicePrefsDialog::CopyBackWhenDirty()
{
  DataModel::ICaptureParam* dirty = FindParam("dirty");
  // A skin without the mark counts as unchanged, and nothing is applied.
  if (dirty == nullptr || dirty->GetValue() == 0)
    return;
  // The device's own values stand for whatever the skin lacks.
  CNetworkDeviceSettingsModel settings;
  settings.LoadFrom(m_device);
  // A null text is taken as an empty one, since SetText is given a string either way.
  for (const std::string& id : CNetworkDeviceSettingsModel::GetTextIds())
    if (DataModel::ICaptureString* text = FindString(id.c_str()); text != nullptr)
      settings.SetText(id, text->GetValue() != nullptr ? text->GetValue() : "");
  for (const std::string& id : CNetworkDeviceSettingsModel::GetValueIds())
    if (DataModel::ICaptureParam* value = FindParam(id.c_str());
        value != nullptr && id != "dirty" && CNetworkDeviceSettingsModel::IsReadBack(id))
      settings.SetValue(id, value->GetValue());
  // The loop leaves the mark out; it is set by hand, as this point is reached only with a dirty
  // skin.
  settings.SetValue("dirty", 1);
  // Listeners are told after the device holds the new values, and only when ApplyTo answers true.
  if (settings.ApplyTo(m_device))
    m_device.NotifySettingsChanged();
}

// Makes the window follow the skin, both when a link shows or hides rows and once from OnCreate.
void CNetworkAudioDevicePrefsDialog::OnSkinSizeChanged()
{
  if (GetContent() != nullptr && m_skin.IsLoaded())
    SetSize(m_skin.GetSize());
}

void CNetworkAudioDevicePrefsDialog::PostClose()
{
  // The window's invoker drops what is pending when the window goes.
  (void)m_invoker.InvokeAsync(
      new Core::TCommand<CNetworkAudioDevicePrefsDialog>(this, &CNetworkAudioDevicePrefsDialog::CloseNow), true);
}

void CNetworkAudioDevicePrefsDialog::CloseNow()
{
  // This runs later than the request, and the window may be gone by then, by the close box or by
  // an earlier posted close.
  if (HasNativeWindow())
    Close();
}

} // namespace Korva::Audio::IO
