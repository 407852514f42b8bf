// A preset naming a plug-in that is not installed, opened and saved as a
// user does in the product's editor (off screen): the cell keeps the
// plug-in's whole description and saved state and writes it back as it was
// read, shows the plug-in's name dimmed, and the missing plug-ins report
// names it. Our VST2 and VST3 test modules stand for the plug-in, their
// path changed to one that is not there. Picture:
// Trellion-editor-missing-plugin.png under the build folder.
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionEditor.h"

#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters {
namespace {
using Korva::Audio::Plugin::CAudioPluginSkinGUI;
using Korva::Audio::Plugin::CSkinWidgetEditorHost;
using Korva::DataModel::Objects::IDynamicPropertyValue;

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An element as text with its attributes in name order: the order in which
// a saved state record lists its keys carries no meaning.
std::string Canonical(const tinyxml2::XMLElement& element)
{
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    attributes.emplace_back(a->Name(), a->Value());
  std::sort(attributes.begin(), attributes.end());
  std::string text = std::string("<") + element.Name();
  for (const auto& [name, value] : attributes)
    text += " " + name + "=\"" + value + "\"";
  text += ">";
  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    text += Canonical(*child);
  return text + "</" + element.Name() + ">";
}

// The saved value of the cell property (the element "obj<index>").
std::string SavedCell(const std::string& preset, int index)
{
  tinyxml2::XMLDocument document;
  if (document.Parse(preset.c_str(), preset.size()) != tinyxml2::XML_SUCCESS)
    return "<unreadable>";
  const std::string name = "obj" + std::to_string(index);
  std::function<const tinyxml2::XMLElement*(const tinyxml2::XMLElement*)> find =
      [&](const tinyxml2::XMLElement* element) -> const tinyxml2::XMLElement* {
    for (; element != nullptr; element = element->NextSiblingElement())
    {
      if (name == element->Name())
        return element;
      if (const tinyxml2::XMLElement* inside = find(element->FirstChildElement()))
        return inside;
    }
    return nullptr;
  };
  const tinyxml2::XMLElement* cell = find(document.FirstChildElement());
  return cell != nullptr ? Canonical(*cell) : "<none>";
}

// The preset with the cell's plug-in path pointing where nothing is.
std::string WithPathGone(std::string preset, int index)
{
  const size_t cell = preset.find("<obj" + std::to_string(index) + " ");
  const size_t path = preset.find(" path=\"", cell);
  if (cell == std::string::npos || path == std::string::npos)
    return "";
  preset.insert(preset.find('"', path + 7), "Gone");
  return preset;
}

template <class I>
I* SkinObject(CSkinWidgetEditorHost& host, const char* name)
{
  Korva::Runtime::IDynamicObject* object = host.GetWidget().GetModel().GetObjects().GetObject(name);
  return object == nullptr ? nullptr
                           : static_cast<I*>(object->GetInterface(Korva::Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}

void RunMainLoop()
{
  for (int i = 0; i < 20; ++i)
    (void)Korva::Platform::NativeGUI::CRunLoop::GetMain().DispatchPending();
}

void SaveEditorPicture(CSkinWidgetEditorHost& host, Korva::Core::C2DSize size, const std::string& name)
{
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  cairo_t* cr = cairo_create(picture);
  {
    Korva::Graphics::CairoDrawSurface surface(cr);
    host.GetWidget().GetLightWidget()->GetTreeGraphics()->Draw(surface);
  }
  cairo_destroy(cr);
  EXPECT_EQ(cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
}

// The standalone's plug-in with the product's editor open off screen.
class TrellionMissingPlugins : public ::testing::Test
{
protected:
  TrellionMissingPlugins()
  {
    Korva::Audio::VSTHost::SetVSTSearchProgram(KORVA_RUNLIB_TEST_HOST);
    Korva::Audio::VST3Host::SetVST3SearchProgram(KORVA_RUNLIB_TEST_HOST);
    auto owned = std::make_unique<CSkinWidgetEditorHost>();
    m_host = owned.get();
    m_host->GetWidget().SetShowMessages(false);
    Korva::Audio::Plugin::PluginCreationRecord record;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    record.core = TrellionDefinition::CreateCore(EDeliverable::kStandalone);
    record.editor = TrellionDefinition::CreateEditorOver(std::move(owned), nullptr, EDeliverable::kStandalone);
    record.productInfo = &TrellionDefinition::GetProductInfo(EDeliverable::kStandalone);
    record.packageInfo = &TrellionDefinition::GetPackageInfo();
    record.options = TrellionDefinition::GetOptions(EDeliverable::kStandalone);
    m_plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "Test"));
    m_view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
  }
  ~TrellionMissingPlugins() override
  {
    m_plugin->GetEditor()->Close();
    m_view->Destroy();
  }

  CSkinWidgetEditorHost* m_host = nullptr;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Platform::NativeGUI::INativeView* m_view = nullptr;
  Korva::Testing::CTestFolder m_folder;
};

// Grid cell 1:1 is property 8 and the skin's cell8.
TEST_F(TrellionMissingPlugins, APresetsMissingPluginIsWrittenBackAsReadAndShownByNameDimmed)
{
  struct SCase
  {
    const char* format;
    std::function<IDynamicPropertyValue*()> load;
    const char* name;
  };
  const SCase cases[] = {
      // An id of its own, so that the search for a moved module, which
      // opens the folders' modules elsewhere, finds no other module for it.
      {"VST2",
       [] {
         Korva::Tests::ResetVST2TestPlugin().config.uniqueID = 0x476F6E65;
         return Korva::Audio::VSTHost::CVSTPluginPropertyLoader().Load(Korva::Tests::VST2TestPluginPath());
       },
       "Test Gain"},
      {"VST3", [] { return Korva::Audio::VST3Host::CVST3PluginPropertyLoader().Load(KORVA_VST3_TEST_BUNDLE); },
       "Korva VST3 Test"},
  };
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  auto* cell = SkinObject<Korva::DataModel::ICaptureCustomProperty>(*m_host, "dsp.input_property8");
  auto* name = SkinObject<Korva::DataModel::IConstCaptureString>(*m_host, "cell8_name");
  auto* error = SkinObject<Korva::DataModel::IConstCaptureParam>(*m_host, "cell8_error");
  auto* opacity = SkinObject<Korva::DataModel::IConstCaptureParam>(*m_host, "cell8_text.opacity");
  ASSERT_TRUE(cell != nullptr && name != nullptr && error != nullptr && opacity != nullptr);
  Korva::Audio::Plugin::CPresetsManager& presets = *m_plugin->GetInternals().GetPresetsManager();
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.format);
    const std::unique_ptr<IDynamicPropertyValue> value(test.load());
    ASSERT_NE(value, nullptr);
    cell->BeginCapture();
    cell->SetValue(*value);
    cell->EndCapture();
    RunMainLoop();
    EXPECT_STREQ(name->GetValue(), test.name);
    EXPECT_EQ(opacity->GetValue(), 1.0) << "a plug-in that is there is not dimmed";

    const std::string saved = m_folder.Join(std::string(test.format) + "-saved.preset");
    ASSERT_TRUE(presets.SavePreset(saved.c_str(), nullptr));
    const std::string missing = WithPathGone(ReadFile(saved), 8);
    ASSERT_FALSE(missing.empty());
    const std::string opened = m_folder.Join(std::string(test.format) + "-missing.preset");
    std::ofstream(opened) << missing;
    ASSERT_TRUE(presets.LoadPresetFile(opened.c_str(), "Init", -1)) << presets.GetLastLoadError().GetString();
    RunMainLoop();

    EXPECT_STREQ(name->GetValue(), test.name) << "the cell still names its plug-in";
    EXPECT_EQ(error->GetValue(), 1.0);
    EXPECT_LT(opacity->GetValue(), 0.6) << "dimmed";
    Korva::GUI::Dialogs::CErrorReportDialog* report =
        Korva::Audio::PluginHost::CPluginHostDialogs::GetInstalled()->GetReportDialog();
    ASSERT_NE(report, nullptr);
    EXPECT_NE(report->GetNativeWindow(), nullptr) << "the report is shown";
    const std::string lines = report->GetLog().GetText();
    EXPECT_EQ(lines.rfind(std::string(test.name) + " (", 0), 0u) << lines;
    EXPECT_NE(lines.find("Gone"), std::string::npos) << lines;
    if (std::string(test.format) == "VST3")
      SaveEditorPicture(*m_host, m_plugin->GetEditor()->GetSize(), "Trellion-editor-missing-plugin.png");
    report->Close();

    const std::string again = m_folder.Join(std::string(test.format) + "-again.preset");
    ASSERT_TRUE(presets.SavePreset(again.c_str(), nullptr));
    EXPECT_EQ(SavedCell(ReadFile(again), 8), SavedCell(missing, 8));
    EXPECT_NE(SavedCell(missing, 8).find("Gone"), std::string::npos);
  }
  (void)Korva::Tests::ResetVST2TestPlugin();
}

} // namespace
} // namespace PluginsFilters
