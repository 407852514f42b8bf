#include "Korva/AppEngine/SkinUI/Hosting/CInternalSkinLightWidget.h"

namespace Korva::AppEngine {

CInternalSkinLightWidget::CInternalSkinLightWidget()
{
  ConnectGraphics();
}

CInternalSkinLightWidget::~CInternalSkinLightWidget()
{
  // The base stops listening before the wrapper (a member) goes.
  DisconnectGraphics();
  // The light-widget base leaves a parent that does not own it with a
  // dangling child: the root leaves its host itself.
  if (GetParent() != nullptr)
    SetParent(nullptr, true, nullptr);
}
} // namespace Korva::AppEngine
