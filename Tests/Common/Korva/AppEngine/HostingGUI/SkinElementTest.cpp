// The editor widget as a skin's "PLUGIN_EDITOR_WIDGET" element, made by the
// shared factory through the skin's custom-widget machinery and connected
// at the link stage: a skin naming a cell its model does not have fails to
// load with the miss in its messages, and nothing of it stays.
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

TEST(PluginEditorWidgetElement, ASkinNamingAMissingCellFailsToLoadWithTheMissReported)
{
  AppEngine::CGUISkinWidget skin;
  skin.SetShowMessages(false);
  skin.GetLoader().GetHandler().AddCustomWidgetFactory(CPluginEditorWidgetFactory::kElementName,
                                                       &CPluginEditorWidgetFactory::GetShared(), false);
  EXPECT_FALSE(skin.LoadSkinText("<SKIN width='400' height='300'><MODEL><PARAM id='show' default='1'/></MODEL><ROW>"
                                 "<PLUGIN_EDITOR_WIDGET plugin_property_id='dsp.input_property7' "
                                 "show_plugin_param_id='show'/></ROW></SKIN>",
                                 nullptr, 1.0));
  std::vector<std::string> errors;
  for (const auto& [type, text] : skin.GetLastLoadMessages())
    if (type == 0)
      errors.push_back(text);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "dsp.input_property7: Unknown identifier (object does not exist).");
  EXPECT_FALSE(skin.IsLoaded());
  // The shared factory serves the next skin as well.
  EXPECT_FALSE(skin.LoadSkinText("<SKIN><PLUGIN_EDITOR_WIDGET/></SKIN>", nullptr, 1.0));
}

} // namespace
} // namespace Korva::Audio::PluginHost
