#pragma once

#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"

#include <string>
#include <vector>

namespace PluginsFilters {

// The product's skin host, whose alerts (a skin that failed to load) are
// recorded instead of waiting for a click in a modal box.
class CTestSkinHost : public Korva::Audio::Plugin::CSkinWidgetEditorHost
{
public:
  void ShowError(const char* text, const char* title) override
  {
    alerts.push_back(std::string(title != nullptr ? title : "") + ": " + (text != nullptr ? text : ""));
  }
  void ShowInformation(const char* text, const char* title) override { ShowError(text, title); }
  std::vector<std::string> alerts;
};

} // namespace PluginsFilters
