/*
 * Carries out the editor's requests on one skin widget, m_widget, and on dialogs and menus made
 * for a single call. Variables, action factories, custom widget factories and extra objects are
 * handed to the widget or its loader, and LoadSkin then builds the skin and applies the saved
 * states. The view calls create and destroy the widget's native view under a parent the caller
 * supplies. The dialogs are modal and live on the stack or in a local pointer, so nothing of them
 * remains after the call.
 */
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/PluginEditor/Settings/CPluginSettingsDialog.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinAboutDialog.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/NativeGUI/INativeView.h"

#include <memory>

namespace Korva::Audio::Plugin {

bool CSkinWidgetEditorHost::HoldsSkin(const char* path, double scale)
{
  return m_widget.IsSkinLoaded(path, scale);
}

// The editor's objects go into the model between the pre-pass, which tells
// what the skin asks for, and the build, which binds the skin to them.
bool CSkinWidgetEditorHost::LoadSkin(const char* path, double scale, const CDefines& defines,
                                     const std::vector<AppEngine::CModelState>& states)
{
  // The variables are set before the pre-parse, so that it and the load work with the same values.
  for (const auto& [name, value] : defines)
    m_widget.SetSkinVariable(name.c_str(), value.c_str());
  // The load takes a pointer to this local copy, so the caller's const list is not handed out for
  // writing. With no states it gets null instead.
  AppEngine::CModelState first;
  if (!states.empty())
    first = states.front();
  m_lastMessages.clear();
  if (m_objectsBuilder)
  {
    // The pre-parse tells what the skin asks for; the load that follows
    // builds on it and on what the builder added.
    const AppEngine::ISkinModelExposure* exposure = m_widget.PreParseSkinFile(path);
    // Copied at once, so that a failed pre-parse still leaves its messages for the caller; after a
    // successful one the load's messages are appended behind them.
    m_lastMessages = m_widget.GetLastLoadMessages();
    if (exposure == nullptr)
      return false;
    m_objectsBuilder(m_widget.GetModel(), exposure);
  }
  const bool loaded = m_widget.LoadSkinFile(path, states.empty() ? nullptr : &first, scale);
  const auto& built = m_widget.GetLastLoadMessages();
  m_lastMessages.insert(m_lastMessages.end(), built.begin(), built.end());
  if (!loaded)
    return false;
  // The first state went in with the load, so this starts at index 1. With states A, B and C, A is
  // applied by LoadSkinFile, then B, then C, and a later state is laid over the earlier ones.
  for (std::size_t i = 1; i < states.size(); ++i)
    m_widget.LoadModelState(states[i]);
  return true;
}

void CSkinWidgetEditorHost::SaveModelState(AppEngine::CModelState& state,
                                           const Containers::IConstNamedAttributes* context)
{
  m_widget.SaveModelState(state, context);
}

SkinInformation CSkinWidgetEditorHost::GetSkinInformation()
{
  return {m_widget.GetName(), m_widget.GetAuthor(), m_widget.GetComment(), m_widget.GetEngineVersion()};
}

void CSkinWidgetEditorHost::RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                                                  bool owned)
{
  m_widget.GetLoader().GetHandler().GetModelFactory().AddCustomAction(name, factory, owned);
}

void CSkinWidgetEditorHost::RemoveActionFactory(const char* name)
{
  m_widget.GetLoader().GetHandler().GetModelFactory().RemoveCustomAction(name);
}

void CSkinWidgetEditorHost::AddSkinObject(const char* name, Runtime::IDynamicObject* object, bool owned)
{
  m_widget.AddExtraObject(name, object, owned);
}

void CSkinWidgetEditorHost::RegisterCustomWidgetFactory(const char* name,
                                                        const AppEngine::ICustomWidgetFactory* factory, bool owned)
{
  m_widget.GetLoader().GetHandler().AddCustomWidgetFactory(name, factory, owned);
}

// parent must really be an INativeView pointer passed as void: the static_cast does no check, and
// another type would give undefined behaviour.
bool CSkinWidgetEditorHost::CreateView(void* parent)
{
  return m_widget.CreateIn(static_cast<Platform::NativeGUI::INativeView*>(parent));
}

void CSkinWidgetEditorHost::DestroyView()
{
  // The check lets this be called when no view exists, which MoveView relies on.
  if (m_widget.HasNativeView())
    m_widget.DestroyNativeView();
}

// The same widget serves the old and the new parent, so its old native view has to go before the
// next is created.
void CSkinWidgetEditorHost::MoveView(void* parent)
{
  DestroyView();
  CreateView(parent);
}

void CSkinWidgetEditorHost::ShowError(const char* text, const char* title)
{
  GUI::ShowErrorMessage(nullptr, text, title);
}

void CSkinWidgetEditorHost::ShowInformation(const char* text, const char* title)
{
  GUI::ShowInformationMessage(nullptr, text, title);
}

// Both kinds of dialog are driven through their common base, so title, proposed name and file
// types are set in one place. chosen is written only after Run succeeds; when it returns false the
// caller's string keeps its value.
bool CSkinWidgetEditorHost::ChooseFile(bool forSaving, const char* title, const char* proposed, const char* typeName,
                                       const char* pattern, Core::CCharString& chosen)
{
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog;
  if (forSaving)
    dialog = std::make_unique<GUI::Dialogs::CFileSaveDialog>();
  else
    dialog = std::make_unique<GUI::Dialogs::CFileOpenDialog>();
  dialog->SetTitle(title);
  dialog->SetInitialFileName(proposed);
  dialog->SetFileTypes(typeName, pattern);
  char* path = nullptr;
  if (!dialog->Run(path))
    return false;
  chosen.AttachBuffer(path);
  return true;
}

bool CSkinWidgetEditorHost::ShowAboutSkin(const char* path, double zoom, const DSP::IConstFilterProductInfo* product,
                                          const CDefines& variables)
{
  AppEngine::CGUISkinAboutDialog dialog(path, zoom);
  // Kept hidden until the window has been created and centred, so that it does not appear first at
  // another position.
  dialog.Show(false);
  if (product != nullptr)
    dialog.SetProductInfo(DataModel::Objects::CProductInfo(*product));
  // The variables go in before Create, together with the product information, so the dialog has
  // both when its window is made. A null product leaves that information unset.
  for (const auto& [name, value] : variables)
    dialog.SetSkinVariable(name.c_str(), value.c_str());
  if (!dialog.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)))
    return false;
  GUI::CenterWindow(dialog);
  dialog.Show(true);
  dialog.RunModal();
  // The native window may already be gone when the modal loop ends, so Close is called only while
  // there is one.
  if (dialog.HasNativeWindow())
    dialog.Close();
  return true;
}

// False can mean two things here: the dialog could not be opened, or it ran and Run itself
// returned false.
bool CSkinWidgetEditorHost::RunSettingsDialog(CPluginSettingsDialog& dialog, const char* title)
{
  dialog.Show(false);
  if (!dialog.Open(nullptr, title))
    return false;
  dialog.Show(true);
  return dialog.Run();
}

GUI::IMenu* CSkinWidgetEditorHost::MakeMenu(const char* title)
{
  return new GUI::CMenu(title);
}

void CSkinWidgetEditorHost::PopUpMenu(const std::function<void(GUI::IMenu& menu)>& fill)
{
  // The menu lives only for this call. fill runs at once and must add its entries before the menu
  // is tracked; it must not keep a reference to the menu afterwards.
  GUI::CPopupMenu menu;
  fill(menu);
  // The menu opens at a point of the screen: the mouse's, as it is.
  menu.TrackPopup(m_widget, GUI::GetMouseScreenPosition(static_cast<const GUI::IWidgetBase*>(&m_widget)));
}

} // namespace Korva::Audio::Plugin
