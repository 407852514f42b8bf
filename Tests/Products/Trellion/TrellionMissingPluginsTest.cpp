// A preset naming a plug-in that is not installed, opened and saved as a
// user does in the product's editor (off screen): the cell keeps the
// plug-in's whole description and saved state and writes it back as it was
// read, shows the plug-in's name dimmed, and the missing plug-ins report
// names it. Our VST2 and VST3 test modules stand for the plug-in, their
// path changed to one that is not there. Picture:
// Trellion-editor-missing-plugin.png under the build folder. So does a cell
// of a format the deliverable does not host, and a cell whose plug-in
// failed in a block is marked in the editor as a missing one is.
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionEditor.h"

#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Audio/PluginHost/Values/CUnhostedPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Support/CanonicalXml.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"
#include "Support/StartedProcessing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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

// The saved value of the cell property (the element "obj<index>").
std::string SavedCell(const std::string& preset, int index)
{
  return Korva::Testing::CanonicalXmlElement(preset, "obj" + std::to_string(index));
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

// A deliverable's plug-in (the standalone's unless said) with the product's
// editor, opened off screen by the tests.
class TrellionMissingPlugins : public ::testing::Test
{
protected:
  explicit TrellionMissingPlugins(EDeliverable deliverable = EDeliverable::kStandalone)
  {
    Korva::Audio::VSTHost::SetVSTSearchProgram(KORVA_RUNLIB_TEST_HOST);
    Korva::Audio::VST3Host::SetVST3SearchProgram(KORVA_RUNLIB_TEST_HOST);
    auto owned = std::make_unique<CSkinWidgetEditorHost>();
    m_host = owned.get();
    m_host->GetWidget().SetShowMessages(false);
    Korva::Audio::Plugin::PluginCreationRecord record;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    record.core = TrellionDefinition::CreateCore(deliverable);
    record.editor = TrellionDefinition::CreateEditorOver(std::move(owned), nullptr, deliverable);
    record.productInfo = &TrellionDefinition::GetProductInfo(deliverable);
    record.packageInfo = &TrellionDefinition::GetPackageInfo();
    record.options = TrellionDefinition::GetOptions(deliverable);
    m_plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "Test"));
    m_view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
  }
  ~TrellionMissingPlugins() override
  {
    m_plugin->GetEditor()->Close();
    m_view->Destroy();
  }

  // The skin's objects of the cell of property index k, all found or the
  // test fails.
  struct SCellObjects
  {
    Korva::DataModel::ICaptureCustomProperty* cell = nullptr;
    Korva::DataModel::IConstCaptureString* name = nullptr;
    Korva::DataModel::IConstCaptureParam* error = nullptr;
    Korva::DataModel::IConstCaptureParam* opacity = nullptr;
  };
  SCellObjects CellObjects(int k)
  {
    const std::string cell = "cell" + std::to_string(k);
    SCellObjects objects;
    objects.cell = SkinObject<Korva::DataModel::ICaptureCustomProperty>(
        *m_host, ("dsp.input_property" + std::to_string(k)).c_str());
    objects.name = SkinObject<Korva::DataModel::IConstCaptureString>(*m_host, (cell + "_name").c_str());
    objects.error = SkinObject<Korva::DataModel::IConstCaptureParam>(*m_host, (cell + "_error").c_str());
    objects.opacity = SkinObject<Korva::DataModel::IConstCaptureParam>(*m_host, (cell + "_text.opacity").c_str());
    EXPECT_TRUE(objects.cell != nullptr && objects.name != nullptr && objects.error != nullptr &&
                objects.opacity != nullptr);
    return objects;
  }
  // The value set into the cell as the user's one step.
  void SetCell(Korva::DataModel::ICaptureCustomProperty& cell, const IDynamicPropertyValue& value)
  {
    cell.BeginCapture();
    cell.SetValue(value);
    cell.EndCapture();
    RunMainLoop();
  }
  // Our VST2 test plug-in, loaded into the cell as a dropped module is.
  void SetTestPlugin(Korva::DataModel::ICaptureCustomProperty& cell)
  {
    const std::unique_ptr<IDynamicPropertyValue> value(
        Korva::Audio::VSTHost::CVSTPluginPropertyLoader().Load(Korva::Tests::VST2TestPluginPath()));
    ASSERT_NE(value, nullptr);
    SetCell(cell, *value);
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
  const auto [cell, name, error, opacity] = CellObjects(8);
  ASSERT_NE(opacity, nullptr);
  Korva::Audio::Plugin::CPresetsManager& presets = *m_plugin->GetInternals().GetPresetsManager();
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.format);
    const std::unique_ptr<IDynamicPropertyValue> value(test.load());
    ASSERT_NE(value, nullptr);
    SetCell(*cell, *value);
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

// The VST plug-in deliverables' instrument, as a host opens it.
class TrellionInstrumentEditor : public TrellionMissingPlugins
{
protected:
  TrellionInstrumentEditor() : TrellionMissingPlugins(EDeliverable::kInstrument) {}
};

// The VST2 format's value class taken out of the registry for a scope, as
// in a deliverable that does not host VST2 plug-ins (the VST3 ones).
class CWithoutVSTHosting
{
public:
  CWithoutVSTHosting()
  {
    for (auto& [interfaceId, factory] : m_factories)
    {
      factory = Korva::Runtime::GetObjectFactory(Korva::Audio::PluginHost::kVSTPluginValueClassId, interfaceId);
      Korva::Runtime::UnregisterObjectFactory(Korva::Audio::PluginHost::kVSTPluginValueClassId, interfaceId);
    }
  }
  ~CWithoutVSTHosting()
  {
    for (auto& [interfaceId, factory] : m_factories)
      (void)Korva::Runtime::RegisterObjectFactory(Korva::Audio::PluginHost::kVSTPluginValueClassId, interfaceId,
                                                  factory);
  }
  CWithoutVSTHosting(const CWithoutVSTHosting&) = delete;
  CWithoutVSTHosting& operator=(const CWithoutVSTHosting&) = delete;

private:
  std::pair<const char*, Korva::Runtime::IObjectFactory*> m_factories[2] = {
      {IDynamicPropertyValue::GetInterfaceId(), nullptr},
      {Korva::Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId(), nullptr}};
};

// The VST3 instrument given the VST2 instrument's state with a VST2 plug-in
// in a cell: the cell keeps the plug-in as a missing one, named and dimmed,
// says why it is not loaded, and the next save writes the cell whole.
TEST_F(TrellionInstrumentEditor, ACellOfAFormatNotHostedHereIsKeptWholeAndSaysWhy)
{
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  const SCellObjects objects = CellObjects(8);
  ASSERT_NE(objects.opacity, nullptr);
  (void)Korva::Tests::ResetVST2TestPlugin();
  SetTestPlugin(*objects.cell);
  Korva::Audio::Plugin::CPresetsManager& presets = *m_plugin->GetInternals().GetPresetsManager();
  const std::string saved = m_folder.Join("vst2-synth.preset");
  ASSERT_TRUE(presets.SavePreset(saved.c_str(), nullptr));
  ASSERT_NE(SavedCell(ReadFile(saved), 8).find("Test Gain"), std::string::npos);

  // That deliverable's cells never held a VST2 value to read the state into.
  SetCell(*objects.cell, Korva::DataModel::Objects::CEmptyDynamicPropertyValue());
  const CWithoutVSTHosting vst3Deliverable;
  ASSERT_TRUE(presets.LoadPresetFile(saved.c_str(), "Init", -1)) << presets.GetLastLoadError().GetString();
  RunMainLoop();
  EXPECT_STREQ(objects.name->GetValue(), "Test Gain");
  EXPECT_EQ(objects.error->GetValue(), 1.0);
  EXPECT_LT(objects.opacity->GetValue(), 0.6) << "dimmed";
  using Korva::Audio::PluginHost::CUnhostedPluginPropertyValue;
  const auto* kept = static_cast<const CUnhostedPluginPropertyValue*>(
      objects.cell->GetValue().GetInterface(CUnhostedPluginPropertyValue::GetClassId()));
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept->GetReason().find("does not host VST plug-ins"), std::string::npos) << kept->GetReason();
  Korva::GUI::Dialogs::CErrorReportDialog* report =
      Korva::Audio::PluginHost::CPluginHostDialogs::GetInstalled()->GetReportDialog();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetLog().GetText().rfind("Test Gain (", 0), 0u) << report->GetLog().GetText();
  report->Close();

  const std::string again = m_folder.Join("vst3-synth.preset");
  ASSERT_TRUE(presets.SavePreset(again.c_str(), nullptr));
  EXPECT_EQ(SavedCell(ReadFile(again), 8), SavedCell(ReadFile(saved), 8));
}

// The VST2 effect deliverable, as a host opens it.
class TrellionEffectEditor : public TrellionMissingPlugins
{
protected:
  TrellionEffectEditor() : TrellionMissingPlugins(EDeliverable::kEffect) {}
};

// A cell plug-in that throws out of its block inside a host, where no
// process log is shown: its cell is marked as a cell whose plug-in did not
// load is (named, dimmed), and the editor's messages say it once.
TEST_F(TrellionEffectEditor, APluginThatFailsInABlockMarksItsCellAndTheEditorsMessages)
{
  Korva::Audio::Plugin::IAudioProcessor& processor = Korva::Testing::StartProcessing(*m_plugin);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  // PRE1: the first property, played whatever the grid's size.
  const SCellObjects objects = CellObjects(0);
  ASSERT_NE(objects.opacity, nullptr);
  VST2Test::SControl& control = Korva::Tests::ResetVST2TestPlugin();
  SetTestPlugin(*objects.cell);

  Korva::Testing::CTestAudioStreams in(TrellionDefinition::GetInputChannelsCount(EDeliverable::kEffect), 256), out(8, 256);
  const auto block = [&] {
    in.Fill([](int, int k) { return 0.1f * static_cast<float>(k % 7); });
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &in.Streams();
    record.outputs = &out.Streams();
    record.samplesCount = 256;
    processor.Process(record);
  };
  for (int i = 0; i < 3; ++i)
    block();
  ASSERT_GT(control.state.processCalls, 0) << "the cell's plug-in plays";
  EXPECT_EQ(objects.error->GetValue(), 0.0);
  auto& messages = m_host->GetWidget().GetMessageLog();
  const int before = messages.GetMessageCount();
  control.state.throwFromProcess = true;
  block();
  control.state.throwFromProcess = false;
  block();

  // The cell's action looks on a timer, which a loaded machine delays.
  for (int wait = 0; wait < 500 && objects.error->GetValue() != 1.0; ++wait)
  {
    RunMainLoop();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(objects.error->GetValue(), 1.0);
  EXPECT_LT(objects.opacity->GetValue(), 0.6) << "dimmed";
  EXPECT_STREQ(objects.name->GetValue(), "Test Gain");
  for (int i = 0; i < 30; ++i)
    RunMainLoop();
  std::vector<std::string> told;
  for (int index = before; index < messages.GetMessageCount(); ++index)
    if (std::string(messages.GetMessageText(index)).find("failed while processing audio") != std::string::npos)
      told.push_back(messages.GetMessageText(index));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("\"Test Gain\""), std::string::npos) << told[0];
  (void)Korva::Tests::ResetVST2TestPlugin();
}

} // namespace
} // namespace PluginsFilters
