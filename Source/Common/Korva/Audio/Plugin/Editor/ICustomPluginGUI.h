#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginGUI.h"

namespace Korva::AppEngine {
class ICustomActionFactory;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {

// The editor a plug-in's creation record carries: a plug-in editor whose
// skins a plug-in may extend with actions and preprocessor defines of its
// own. The plug-in internals own it.
class ICustomPluginGUI : public virtual IPluginGUI
{
public:
  ~ICustomPluginGUI() override = default;
  // factory is deleted by the editor when owned.
  virtual void RegisterCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                                           bool owned) = 0;
  virtual void SetDefine(const char* name, const char* value) = 0;
};

} // namespace Korva::Audio::Plugin
