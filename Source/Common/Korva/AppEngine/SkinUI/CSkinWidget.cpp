/*
 * Holds the settings and graphics that a loaded skin gives its host, and notifies listeners when
 * the opacity or the loaded state really changes.
 */
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"

#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <algorithm>

namespace Korva::AppEngine {

CSkinWidget::CSkinWidget(GUI::ILightWidget* hostLight, GUI::IWidget* hostSystem, System::ITimerProvider* timers,
                         System::IThreadInvoker* invoker, Core::IMessageLog* log)
    : m_hostLight(hostLight), m_hostSystem(hostSystem), m_skin(std::make_unique<CSkinUI>(timers, invoker, log))
{}

CSkinWidget::~CSkinWidget()
{
  // The skin's clear commands may reach the right-click action.
  m_skin.reset();
}

void CSkinWidget::SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned)
{
  m_rightClickAction = action;
  // An action owned from an earlier call is deleted here when a different one, or none, takes its
  // place.
  m_ownedRightClickAction.reset(owned ? action : nullptr);
}

void CSkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
  if (m_background != nullptr && m_background.get() != graphics)
    m_retiredBackgrounds.push_back(std::move(m_background));
  m_background.reset(graphics);
}

void CSkinWidget::ClearSkin()
{
  // Listeners hear of the unloading while the skin's widgets and model still exist.
  SetLoaded(false);
  m_skin->Clear();
  // No root draws them any more.
  m_retiredBackgrounds.clear();
}

void CSkinWidget::SetWindowOpacity(double opacity)
{
  const double previous = m_opacity;
  m_opacity = std::clamp(opacity, 0.0, 1.0);
  // Compared after clamping, so setting 1.5 on a widget already at 1.0 notifies nobody.
  if (m_opacity != previous)
    m_opacityChanged.Notify();
}

void CSkinWidget::SetLoaded(bool loaded)
{
  if (loaded == m_loaded)
    return;
  // Stored before the notification, so a listener that asks IsLoaded gets the new value.
  m_loaded = loaded;
  m_loadedChanged.Notify();
}
} // namespace Korva::AppEngine
