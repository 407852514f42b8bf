/*
 * Adds one recorded item to its menu and, when a parameter is named for it, keeps its check mark
 * in step. Execute picks the target menu, adds the item and uses the index it gets back for the
 * check mark. Parent and child items meet in GetSubMenu, which makes the menu for whichever asks
 * first. The check listener outlasts Execute and is ended through the model's disconnect handlers.
 */
#include "Korva/AppEngine/SkinUI/Connections/CMenuItemConnect.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/GUI/Menus/CMenuBase.h"

namespace Korva::AppEngine {
namespace {
// Keeps one item's check mark on its parameter (not 0: checked) until the
// model disconnects.
class CMenuItemCheckListener : public virtual Core::ICommand, public virtual Core::IDisconnect
{
public:
  CMenuItemCheckListener(DataModel::IConstCaptureParam& param, GUI::IMenu& menu, int index)
      : m_param(&param), m_menu(&menu), m_index(index)
  {
    m_param->GetValueChangedEvent().AddListener(this);
  }
  ~CMenuItemCheckListener() override { Disconnect(); }
  void Execute() override
  {
    if (m_param != nullptr && m_menu != nullptr)
      m_menu->SetItemChecked(m_index, m_param->GetValue() != 0);
  }
  void Disconnect() override
  {
    if (m_param != nullptr)
      m_param->GetValueChangedEvent().RemoveListener(this);
    // Clearing both pointers makes a second call harmless, such as the destructor's after the
    // model's, and turns a late Execute into a no-op.
    m_param = nullptr;
    m_menu = nullptr;
  }

private:
  DataModel::IConstCaptureParam* m_param;
  GUI::IMenu* m_menu;
  int m_index;
};
} // namespace

CSkinUIElementsHandler::CMenuItemConnect::CMenuItemConnect(CSkinModelFactory& factory, GUI::IMenu* popupMenu,
                                                           CMenuItemConnect* parent, std::string name,
                                                           std::string actionId, std::string checkedParamId,
                                                           bool separator)
    : m_factory(factory), m_popupMenu(parent == nullptr ? popupMenu : nullptr), m_parent(parent),
      m_name(std::move(name)), m_actionId(std::move(actionId)), m_checkedParamId(std::move(checkedParamId)),
      m_separator(separator)
{}

CSkinUIElementsHandler::CMenuItemConnect::~CMenuItemConnect() = default;

GUI::IMenu& CSkinUIElementsHandler::CMenuItemConnect::GetSubMenu()
{
  if (m_subMenu == nullptr)
  {
    m_ownedSubMenu = std::make_unique<GUI::CMenu>(m_name.c_str());
    m_subMenu = m_ownedSubMenu.get();
  }
  return *m_subMenu;
}

// Deletes a sub-menu made here earlier, so references GetSubMenu has already returned to it end
// with this call. After a null menu the next GetSubMenu makes a new one.
void CSkinUIElementsHandler::CMenuItemConnect::SetSubMenu(GUI::IMenu* menu)
{
  m_ownedSubMenu.reset();
  m_subMenu = menu;
}

GUI::IMenu* CSkinUIElementsHandler::CMenuItemConnect::TargetMenu()
{
  if (m_parent != nullptr)
    return &m_parent->GetSubMenu();
  return m_popupMenu;
}

bool CSkinUIElementsHandler::CMenuItemConnect::Execute()
{
  GUI::IMenu* target = TargetMenu();
  // Without a menu there is nothing to add to, which counts as success; the action and parameter
  // ids are then not looked up.
  if (target == nullptr)
    return true;
  bool result = true;
  const IConstAppObjectsDictionary& objects = m_factory.GetModel().GetObjects();
  int index = -1;
  if (m_hasSubItems)
  {
    GUI::IMenu& subMenu = GetSubMenu();
    const bool owned = m_ownedSubMenu != nullptr;
    index = target->AddSubMenu(&subMenu, owned ? 1 : 0);
    // Ownership is given up only when the menu was really added; otherwise this command still
    // deletes it. m_subMenu keeps pointing at it after the release, so items inside can still
    // reach it.
    if (owned && index >= 0)
      (void)m_ownedSubMenu.release();
  }
  else if (!m_actionId.empty())
  {
    auto* action = GetTypedObject<DataModel::Objects::IConstAction>(objects, m_actionId.c_str(), true);
    if (action != nullptr)
      index = target->AddAction(const_cast<DataModel::Objects::IConstAction*>(action), 0, "");
    else
    {
      // The placeholder keeps the item's place in the menu, and a check mark can still be bound to
      // it.
      index = target->AddItem("Action Not Found", "");
      result = false;
    }
  }
  else if (m_separator)
    index = target->AddSeparator();
  else
    index = target->AddItem(m_name.c_str(), "");

  if (!m_checkedParamId.empty())
  {
    auto* param = GetTypedObject<DataModel::IConstCaptureParam>(objects, m_checkedParamId.c_str(), true);
    if (param == nullptr || index == -1)
      return false;
    auto* listener = new CMenuItemCheckListener(*param, *target, index);
    // The listener acts only on later changes of the value, so the state at the start is set here.
    target->SetItemChecked(index, param->GetValue() != 0);
    m_factory.GetModel().AddDisconnectHandler(listener, 1);
  }
  return result;
}
} // namespace Korva::AppEngine
