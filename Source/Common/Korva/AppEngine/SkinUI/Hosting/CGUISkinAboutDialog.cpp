/*
 * Runs an about box whose whole content is a skin widget, from native window creation to a
 * deferred close. OnCreate fills in the variables and the close action, then loads the skin and
 * fits the window to it; later size changes of the skin arrive through a listener.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinAboutDialog.h"

#include "Korva/DataModel/Objects/Actions/CAction.h"

namespace Korva::AppEngine {

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* aboutSkinPath, double zoom)
    : CWidgetEventsTarget(CWindow::GetEventsTarget()), m_path(aboutSkinPath != nullptr ? aboutSkinPath : ""),
      m_zoom(zoom)
{
  SetContent(&m_skin, 0);
  m_skin.GetSizeChangedEvent().AddListener(m_sizeCommand);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
  // The window base outlives the members, so it has to let go of m_skin here, before m_skin is
  // destroyed.
  if (HasNativeWindow())
    Close();
  m_skin.GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
  SetContent(nullptr, 0);
}

bool CGUISkinAboutDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
  SetCloseOnEscape(true);
  // A refusal by the base does not skip the setup below; it only turns the final result false.
  const bool agreed = CWidgetEventsTarget::OnCreate(event);
  const char* name = m_product.GetName() != nullptr ? m_product.GetName() : "";
  SetTitle((std::string("About ") + name).c_str());
  if (GetContent() != nullptr)
  {
    m_skin.UnloadSkin();
    m_skin.SetSkinVariable("SOFTWARE_NAME", name);
    m_skin.SetSkinVariable("SOFTWARE_VERSION", m_product.GetVersion());
    m_skin.SetSkinVariable("SOFTWARE_COPYRIGHT", m_product.GetCopyright());
    m_skin.SetSkinVariable("SOFTWARE_COMMENT", m_product.GetDescription());
  }
  auto* close = new DataModel::Objects::CAction(
      new Core::TCommand<CGUISkinAboutDialog>(this, &CGUISkinAboutDialog::PostClose), true);
  (void)m_skin.GetModel().AddAction("CloseWindow", static_cast<DataModel::Objects::IConstAction*>(close), nullptr, 1);
  if (!m_skin.LoadSkinFile(m_path.c_str(), nullptr, m_zoom))
    return false;
  OnSkinSizeChanged();
  // An existing native view is kept; Create runs only when there is none.
  const bool created = m_skin.HasNativeView() || m_skin.Create(static_cast<GUI::IWindow&>(*this));
  return agreed && created;
}

void CGUISkinAboutDialog::OnSkinSizeChanged()
{
  if (GetContent() != nullptr)
    SetSize(m_skin.GetSize());
}

void CGUISkinAboutDialog::PostClose()
{
  // The window's invoker drops what is pending when the window goes.
  (void)m_invoker.InvokeAsync(new Core::TCommand<CGUISkinAboutDialog>(this, &CGUISkinAboutDialog::CloseNow), true);
}

void CGUISkinAboutDialog::CloseNow()
{
  if (HasNativeWindow())
    Close();
}
} // namespace Korva::AppEngine
