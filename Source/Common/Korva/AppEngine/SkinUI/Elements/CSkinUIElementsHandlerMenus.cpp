// Menus: POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU. The
// items are recorded while the skin is read and put into their menus once
// the model exists (CMenuItemConnect).
#include "Korva/AppEngine/Menus/CDirectoryMenuBuilder.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinUI/Connections/CMenuItemConnect.h"
#include "Korva/AppEngine/SkinUI/CPopupMenuWidget.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <string>

namespace Korva::AppEngine {
namespace {
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

std::string Text(const char* text)
{
  return text != nullptr ? text : "";
}

// The opening of a pop-up menu with its parent: it learns where it pops up.
template <class P>
class TPopupParentCommand : public Core::TIReturnCommand<bool>
{
public:
  TPopupParentCommand(CPopupMenuWidget& menu, P& parent) : m_menu(menu), m_parent(parent) {}
  bool Execute() override { return m_menu.Create(m_parent); }

private:
  CPopupMenuWidget& m_menu;
  P& m_parent;
};

// ".Refresh" and the scan once the skin's objects are bound.
class CBuilderRefreshWrap : public Core::TIReturnCommand<bool>
{
public:
  explicit CBuilderRefreshWrap(CDirectoryMenuBuilder& builder) : m_builder(builder) {}
  bool Execute() override
  {
    m_builder.Refresh();
    return true;
  }

private:
  CDirectoryMenuBuilder& m_builder;
};

// An action over a member of an object that lives as long as the model.
class CRunPopup : public Core::ICommand
{
public:
  explicit CRunPopup(CPopupMenuWidget& menu) : m_menu(menu) {}
  void Execute() override { m_menu.Popup(); }

private:
  CPopupMenuWidget& m_menu;
};

class CRunRefresh : public Core::ICommand
{
public:
  explicit CRunRefresh(CDirectoryMenuBuilder& builder) : m_builder(builder) {}
  void Execute() override { m_builder.Refresh(); }

private:
  CDirectoryMenuBuilder& m_builder;
};

// The action named id + suffix, titled name, when the skin refers to it.
bool ExposeAction(CSkinModelFactory& factory, const std::string& name, const char* title, Core::ICommand* command)
{
  if (!IsReferenced(factory, name))
  {
    delete command;
    return true;
  }
  auto* action = new DataModel::Objects::CAction(command, true);
  action->GetWritableInfo().SetName(title != nullptr ? title : "");
  return factory.GetModel().AddAction(name.c_str(), action, &factory.GetExposure(), 1);
}

bool ExposeEvent(CSkinModelFactory& factory, const std::string& name, Core::IEventProvider& event)
{
  if (!IsReferenced(factory, name))
    return true;
  return factory.GetModel().AddEventProvider(name.c_str(), &event, &factory.GetExposure(), 0);
}
} // namespace

void CSkinUIElementsHandler::RegisterMenuElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("POPUP_MENU", &H::StartPopupMenu);
  AddEnd("POPUP_MENU", &H::EndPopupMenu);
  AddStart("MENU_ITEM", &H::StartMenuItem);
  AddEnd("MENU_ITEM", &H::EndMenuItem);
  AddStart("MENU_SEPARATOR", &H::StartMenuSeparator);
  AddStart("FILE_SELECT_MENU", &H::StartFileSelectMenu);
  AddEnd("FILE_SELECT_MENU", &H::EndFileSelectMenu);
}

namespace {
CPopupMenuWidget* MakePopupMenuWidget(CSkinModelFactory& factory, const CSkinUIElementsHandler::CParents& parents,
                                      CSkinUIElementsHandler& handler)
{
  auto* menu = new CPopupMenuWidget();
  factory.GetModel().AddDisconnectHandler(menu, 1);
  handler.NotePopupMenu(*menu);
  // While it is shown the skin counts as busy, like a control being dragged.
  handler.GetSkinUI().AddCaptureSource(&menu->GetCapture());
  // The menu learns its parent when the parent opens and finds the native
  // view over it only when it pops up, so a parent not hosted yet delays
  // nothing (a tooltip's open command waits for the host). A collection
  // item's menus have no open list to wait in.
  if (handler.IsItemMode())
    return menu;
  if (parents.window != nullptr)
    handler.AddOpenCommand(new TPopupParentCommand<GUI::IWindow>(*menu, *parents.window));
  else if (parents.systemWidget != nullptr)
    handler.AddOpenCommand(new TPopupParentCommand<GUI::IWidget>(*menu, *parents.systemWidget));
  else if (parents.lightWidget != nullptr)
    handler.AddOpenCommand(new TPopupParentCommand<GUI::ILightWidget>(*menu, *parents.lightWidget));
  return menu;
}
} // namespace

bool CSkinUIElementsHandler::StartPopupMenu(const Attributes& attributes)
{
  if (m_popupMenu != nullptr)
  {
    Error("Cannot instantiate a popup menu within another");
    // The inner element fails and builds nothing; what follows it in the
    // outer menu still goes into the outer menu (its end leaves it open).
    m_popupMenuDepth++;
    return false;
  }
  CPopupMenuWidget* menu = MakePopupMenuWidget(m_modelFactory, CurrentParents(), *this);
  m_popupMenu = &menu->GetMenu();
  m_popupMenuDepth = 1;
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  const bool popup = ExposeAction(m_modelFactory, std::string(id) + ".Popup", attributes.GetValue("name"),
                                  new CRunPopup(*menu));
  const bool selected =
      ExposeEvent(m_modelFactory, std::string(id) + ".item_selected", menu->GetMenu().GetItemSelectedEvent());
  return popup && selected;
}

bool CSkinUIElementsHandler::EndPopupMenu()
{
  // Only the end of the menu that opened clears it: a nested one that
  // failed leaves the outer menu current.
  if (m_popupMenuDepth > 0 && --m_popupMenuDepth == 0)
  {
    m_popupMenu = nullptr;
    m_menuItems.clear();
  }
  return true;
}

bool CSkinUIElementsHandler::TakeMenuItemParent(CMenuItemConnect*& parent)
{
  if (m_popupMenu == nullptr && m_menuItems.empty())
  {
    Error("Cannot instantiate a menu item outside of a menu");
    return false;
  }
  parent = m_menuItems.empty() ? nullptr : m_menuItems.back();
  if (parent != nullptr)
    parent->SetHasSubItems();
  return true;
}

bool CSkinUIElementsHandler::StartMenuItem(const Attributes& attributes)
{
  // Inside a POPUP_MENU that failed (one nested in another): skipped, as
  // the failed menu builds nothing.
  if (m_popupMenuDepth > 1)
  {
    m_menuItems.push_back(nullptr);
    return true;
  }
  CMenuItemConnect* parent = nullptr;
  if (!TakeMenuItemParent(parent))
  {
    // Pushed all the same, so that the element's end stays paired.
    m_menuItems.push_back(nullptr);
    return false;
  }
  auto* item = new CMenuItemConnect(m_modelFactory, m_popupMenu, parent, Text(attributes.GetValue("name")),
                                    Text(attributes.GetValue("action_id")),
                                    Text(attributes.GetValue("checked_param_id")), false);
  m_modelFactory.AddLinkCommand(item);
  m_menuItems.push_back(item);
  return true;
}

bool CSkinUIElementsHandler::EndMenuItem()
{
  if (!m_menuItems.empty())
    m_menuItems.pop_back();
  return true;
}

bool CSkinUIElementsHandler::StartMenuSeparator(const Attributes& attributes)
{
  (void)attributes;
  if (m_popupMenuDepth > 1)
    return true;
  CMenuItemConnect* parent = nullptr;
  if (!TakeMenuItemParent(parent))
    return false;
  m_modelFactory.AddLinkCommand(new CMenuItemConnect(m_modelFactory, m_popupMenu, parent, "", "", "", true));
  return true;
}

bool CSkinUIElementsHandler::StartFileSelectMenu(const Attributes& attributes)
{
  if (m_popupMenuDepth > 1)
  {
    m_menuItems.push_back(nullptr);
    m_fileMenuScans.push_back(nullptr);
    return true;
  }
  // The items stack may hold the placeholder of a failed item: skip it.
  CMenuItemConnect* current = m_menuItems.empty() ? nullptr : m_menuItems.back();
  const bool nested = m_popupMenu != nullptr || current != nullptr;
  GUI::IMenu* target = nullptr;
  CPopupMenuWidget* popup = nullptr;
  if (nested)
  {
    if (current != nullptr)
      current->SetHasSubItems();
    auto* item = new CMenuItemConnect(m_modelFactory, m_popupMenu, current, Text(attributes.GetValue("name")), "",
                                      Text(attributes.GetValue("checked_param_id")), false);
    item->SetHasSubItems();
    target = &item->GetSubMenu();
    m_modelFactory.AddLinkCommand(item);
  }
  else
  {
    popup = MakePopupMenuWidget(m_modelFactory, CurrentParents(), *this);
    target = &popup->GetMenu();
  }
  auto* builder = new CDirectoryMenuBuilder(target);
  builder->ReadAttributes(attributes);
  builder->SetShowSubItemsBefore(!Containers::IsAttributeFalse(attributes, "show_subitems_before"));
  m_modelFactory.GetModel().AddDisconnectHandler(builder, 1);
  const IConstAppObjectsDictionary& objects = m_modelFactory.GetModel().GetObjects();
  if (const char* id = attributes.GetValue("file_path_string_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>(
        objects, builder, &CDirectoryMenuBuilder::SetFilePathString, id));
  if (const char* id = attributes.GetValue("file_name_string_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>(
        objects, builder, &CDirectoryMenuBuilder::SetFileNameString, id));
  if (const char* id = attributes.GetValue("root_path_index_param_id"))
    m_modelFactory.AddLinkCommand(new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureParam>(
        objects, builder, &CDirectoryMenuBuilder::SetRootPathIndexParam, id));

  bool result = true;
  const char* id = attributes.GetValue("id");
  if (!IsEmpty(id))
  {
    const std::string base(id);
    if (popup != nullptr)
      result = ExposeAction(m_modelFactory, base + ".Popup", attributes.GetValue("name"), new CRunPopup(*popup));
    result = ExposeAction(m_modelFactory, base + ".Refresh", "Refresh", new CRunRefresh(*builder)) && result;
    const std::string selection = base + ".selected_file_index";
    if (IsReferenced(selection))
    {
      // -1 is "none"; the builder keeps the maximum at the last file's index.
      auto* param = new DataModel::Objects::CCaptureParam();
      param->GetWritableInfo().SetName("Selection");
      param->GetWritableInfo().SetType(DataModel::Objects::kInteger);
      param->GetWritableInfo().SetMin(-1);
      param->GetWritableInfo().SetMax(-1);
      param->GetWritableInfo().SetDefault(-1);
      param->SetValue(-1);
      builder->SetSelectionParam(param);
      result = m_modelFactory.GetModel().AddParam(selection.c_str(), param, &m_modelFactory.GetExposure(), 1) && result;
    }
    result = ExposeEvent(m_modelFactory, base + ".item_selected", target->GetItemSelectedEvent()) && result;
  }
  // Items written inside the element go into the builder's extra items.
  auto* extra = new CMenuItemConnect(m_modelFactory, nullptr, nullptr, "", "", "", false);
  extra->SetSubMenu(&builder->GetExtraItems());
  m_modelFactory.AddLinkCommand(extra);
  m_menuItems.push_back(extra);
  m_fileMenuScans.push_back(Containers::IsAttributeFalse(attributes, "scan_on_load") ? nullptr : builder);
  return result;
}

bool CSkinUIElementsHandler::EndFileSelectMenu()
{
  // The scan is queued after the items written inside the element, so the
  // first scan already shows them.
  if (!m_fileMenuScans.empty())
  {
    if (CDirectoryMenuBuilder* builder = m_fileMenuScans.back())
      m_modelFactory.AddLinkCommand(new CBuilderRefreshWrap(*builder));
    m_fileMenuScans.pop_back();
  }
  return EndMenuItem();
}
} // namespace Korva::AppEngine
