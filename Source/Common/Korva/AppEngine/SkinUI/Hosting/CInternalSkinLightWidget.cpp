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
}
} // namespace Korva::AppEngine
