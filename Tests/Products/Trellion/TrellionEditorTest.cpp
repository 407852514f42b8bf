// The product's editor: what it registers for its skins, and its default
// skin opened as a host opens it (the product core in the plug-in
// framework, the editor in a window the test makes with Xlib) under an
// Xvfb of the test's own, at scales 1 and 2, with no error or warning in
// the skin's messages; the part of the grid not in use dimmed. Screenshots:
// Trellion-editor-scale1.png, Trellion-editor-scale2.png and
// Trellion-editor-grid-in-use.png under the build folder.
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionEditor.h"
#include "CTestSkinHost.h"

#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginIterator.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Core/IMessageLog.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"
#include "Support/SanitizerBuild.h"
#include "Support/StartedProcessing.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"
#include "Support/TestAudioStreams.h"
#include "Common/KorvaExt/StandAlonePlugin/Engine/FakeDeviceSystems.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace PluginsFilters {
namespace {

using Korva::Audio::Plugin::CAudioPluginSkinGUI;
using Korva::Audio::Plugin::CSkinWidgetEditorHost;

// Stands for the plug-in editor widgets: makes none.
class CPlaceholderWidgetFactory : public Korva::AppEngine::ICustomWidgetFactory
{
public:
  Korva::Core::IMessageLog* SetMessageLog(Korva::Core::IMessageLog* log) override
  {
    Korva::Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
  }
  Korva::AppEngine::ICustomWidget* CreateWidget(const Korva::Containers::IConstNamedAttributes&) const override
  {
    return nullptr;
  }

private:
  Korva::Core::IMessageLog* m_log = nullptr;
};

TEST(TrellionEditorTest, TheEditorHoldsThePluginEditorWidgetsWhenGivenThem)
{
  const CPlaceholderWidgetFactory widgets;
  struct SCase
  {
    const Korva::AppEngine::ICustomWidgetFactory* given;
    EDeliverable deliverable;
  };
  for (const SCase& c : {SCase{&widgets, EDeliverable::kEffect}, SCase{nullptr, EDeliverable::kStandalone}})
  {
    std::unique_ptr<Korva::Audio::Plugin::ICustomPluginGUI> editor(
        TrellionDefinition::CreateEditor(c.given, c.deliverable));
    auto* skinEditor = dynamic_cast<CAudioPluginSkinGUI*>(editor.get());
    ASSERT_NE(skinEditor, nullptr);
    EXPECT_EQ(skinEditor->FindCustomWidgetFactory(TrellionDefinition::kPluginEditorWidgetName), c.given);
  }
  // The definition's own editor: made with no data folder, no connections
  // and no skin loaded.
  std::unique_ptr<Korva::Audio::Plugin::ICustomPluginGUI> editor(Korva::Audio::Plugin::CreatePluginGUI());
  ASSERT_NE(dynamic_cast<CAudioPluginSkinGUI*>(editor.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CAudioPluginSkinGUI*>(editor.get())
                ->FindCustomWidgetFactory(TrellionDefinition::kPluginEditorWidgetName),
            &Korva::Audio::PluginHost::CPluginEditorWidgetFactory::GetShared());
  EXPECT_STREQ(TrellionDefinition::kPluginEditorWidgetName,
               Korva::Audio::PluginHost::CPluginEditorWidgetFactory::kElementName);
}

// A deliverable's plug-in with the product's editor, as a shell builds it;
// the editor's skin host is kept to read its messages.
struct SEditedPlugin
{
  explicit SEditedPlugin(EDeliverable deliverable, const Korva::AppEngine::ICustomWidgetFactory* widgets = nullptr)
  {
    auto owned = std::make_unique<CTestSkinHost>();
    host = owned.get();
    // A load report would be a modal box; the tests read the messages.
    host->GetWidget().SetShowMessages(false);
    Korva::Audio::Plugin::PluginCreationRecord record;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    record.core = TrellionDefinition::CreateCore(deliverable);
    record.editor = TrellionDefinition::CreateEditorOver(std::move(owned), widgets, deliverable);
    editor = dynamic_cast<CAudioPluginSkinGUI*>(record.editor);
    record.productInfo = &TrellionDefinition::GetProductInfo(deliverable);
    record.packageInfo = &TrellionDefinition::GetPackageInfo();
    record.options = TrellionDefinition::GetOptions(deliverable);
    plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "Test"));
  }
  CTestSkinHost* host = nullptr;
  CAudioPluginSkinGUI* editor = nullptr;
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> plugin;
};

// The standalone deliverable's editor drawn with no display at all: the
// picture that the standalone program's window is compared with
// (Trellion-editor-offscreen.png; Tests/Products/TrellionStandalone).
TEST(TrellionEditorOffscreen, TheStandalonesEditorDrawsItsDefaultSkinOffScreen)
{
  SEditedPlugin edited(EDeliverable::kStandalone);
  ASSERT_NE(edited.editor, nullptr);
  Korva::Platform::NativeGUI::INativeView* view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
  const bool opened = edited.plugin->GetEditor()->Open(view);
  for (const auto& [type, text] : edited.host->GetLastLoadMessages())
    EXPECT_TRUE(type != Korva::Core::IMessageLog::kError && type != Korva::Core::IMessageLog::kWarning) << text;
  EXPECT_TRUE(edited.host->alerts.empty()) << edited.host->alerts.front();
  ASSERT_TRUE(opened);
  Korva::GUI::ILightWidget* root = edited.host->GetWidget().GetLightWidget();
  ASSERT_NE(root, nullptr);
  const Korva::Core::C2DSize size = edited.editor->GetSize();
  ASSERT_GT(size.width, 800);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  {
    cairo_t* cr = cairo_create(picture);
    Korva::Graphics::CairoDrawSurface surface(cr);
    root->GetTreeGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  cairo_surface_flush(picture);
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture));
  EXPECT_EQ(pixels[4 * cairo_image_surface_get_stride(picture) / 4 + 4] & 0xFFFFFFu, 0x1c1f26u)
      << "the skin's background";
  EXPECT_EQ(cairo_surface_write_to_png(picture,
                                       (std::string(KORVA_TEST_BINARY_DIR) + "/Trellion-editor-offscreen.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
  edited.plugin->GetEditor()->Close();
  view->Destroy();
}

// The product's cell files of its built-in effects, one for each entry of the
// catalogue, in the folder of its group under "Cells" of the data folder:
// each loads into a cell as the cell's "Select" menu loads it and puts that
// effect there, by its class id.
TEST(TrellionCellFiles, EachBuiltInEffectHasACellFileThatLoadsIt)
{
  struct SEntry
  {
    const char* group;
    const char* name;
    const char* classId;
  };
  const SEntry entries[] = {
      {"Modulation", "Chorus", "{CB42E04B-F771-4880-82AC-57A284CDB8D0}"},
      {"Modulation", "Flanger", "{5ADB5561-B9AA-473B-BA5B-4D300F352D35}"},
      {"Modulation", "Tremolo", "{0B946F98-05E6-4973-A308-4A55BD64BEAB}"},
      {"Modulation", "Sweep Filter", "{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}"},
      {"Modulation", "Phaser", "{1E26DE21-7494-4F09-A628-201B44DA3FBA}"},
      {"Modulation", "Rotator", "{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}"},
      {"Filters", "LP Filter", "{EB4EC801-CB38-42DA-A28C-C38656960246}"},
      {"Filters", "HP Filter", "{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}"},
      {"Filters", "BP Filter", "{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}"},
      {"Filters", "Filter", "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}"},
      {"Filters", "Phase Shifter", "{6E3607C8-3026-4FC6-8762-80D5D294DA43}"},
      {"EQ", "EQ", "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}"},
      {"EQ", "Micro EQ", "{91F631A6-407F-4D4E-BC3A-4EA47024D455}"},
      {"Utility", "Level", "{73303067-352C-4BCE-9ED8-E23511221F4C}"},
      {"Filters", "Comb Filter", "{39B8E858-55B5-4E81-B60D-9102F8C45FB9}"},
      {"Filters", "Comb Filter IIR", "{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}"},
      {"Utility", "MS Encode", "{C2ECC26B-2F00-4B88-BD15-E248B563D80F}"},
      {"Utility", "MS Decode", "{D0F7DC29-4179-475B-807A-846D2C2D4ED1}"},
      {"Utility", "Pan", "{13C22791-7711-4226-860D-9A11C85B5B3E}"},
      {"Utility", "Stereo Strip", "{2685CC17-92C9-412D-858F-DECDF21689AE}"},
      {"Utility", "Gain", "{6975E4CA-410C-48A8-BE71-1815302743C8}"},
      {"Utility", "Mute", "{C5C1125E-D79A-41C9-9830-31310661BD75}"},
      {"Dynamics", "Compressor", "{8062F711-6BE7-4F6A-85CD-C0A71794F225}"},
      {"Dynamics", "Gate", "{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}"},
      {"Dynamics", "Ducker", "{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}"},
      {"Distortion", "Bit Crusher", "{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}"},
      {"Distortion", "Wave Shaper", "{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}"},
      {"Pitch", "Freq Shifter", "{FE181886-3B1B-4878-9350-1EDDEAF540A6}"},
      {"Pitch", "Pitch Shifter", "{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}"},
      {"Pitch", "Harmonizer", "{A78C62F9-51FF-471C-A7DA-59C04D590F4A}"},
      {"Pitch", "Harmonizer MC", "{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}"},
      {"Pitch", "Pitch Bender", "{83D3D1F2-0378-408D-A9E9-2438554BA070}"},
      {"Modulation", "Quorl Wah", "{8C480540-F857-4EEE-80CA-F98DDFB7EA98}"},
      {"Delay and Reverb", "Echo", "{6D7CEC42-D610-4006-AAF3-71E446A82022}"},
      {"Delay and Reverb", "Reverb", "{74B23332-66DA-47B6-886D-74A832F21900}"},
      {"Delay and Reverb", "MultiTap Delay", "{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}"},
      {"Players", "Audio Player", "{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}"},
      {"Delay and Reverb", "Convolver", "{86DDD905-0FF9-4F60-94FA-1D59513D9F56}"},
      {"Utility", "MIDI Thru", "{78058F68-170C-46CC-9043-4D6AFC8D504B}"},
      {"Players", "Audio File Player", "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}"},
      {"Utility", "Phase Flip", "{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}"},
  };
  SEditedPlugin edited(EDeliverable::kStandalone);
  Korva::Platform::NativeGUI::INativeView* view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
  ASSERT_TRUE(edited.plugin->GetEditor()->Open(view));
  Korva::Runtime::IDynamicObject* object = edited.host->GetWidget().GetModel().GetObjects().GetObject("dsp.input_property8");
  ASSERT_NE(object, nullptr);
  auto* cell = static_cast<Korva::DataModel::ICaptureCustomProperty*>(object->GetInterface(
      Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureCustomProperty>::GetInterfaceId()));
  ASSERT_NE(cell, nullptr);
  const std::filesystem::path folder = std::filesystem::path(KORVA_TRELLION_SKINS_DIR).parent_path() / "Cells";
  size_t files = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder))
    files += file.path().extension() == ".cell" ? 1 : 0;
  EXPECT_EQ(files, std::size(entries)) << "one cell file for each entry, and no other";
  for (const SEntry& entry : entries)
  {
    const std::filesystem::path path = folder / entry.group / (std::string(entry.name) + ".cell");
    SCOPED_TRACE(path.string());
    cell->BeginCapture();
    const bool loaded = Korva::AppEngine::LoadObjectFromFile(*object, path.c_str(), "", "", nullptr);
    cell->EndCapture();
    ASSERT_TRUE(loaded);
    const auto* value = static_cast<const Korva::Audio::PluginHost::CBuiltInPluginPropertyValue*>(
        cell->GetValue().GetInterface(Korva::Audio::PluginHost::CBuiltInPluginPropertyValue::GetClassId()));
    ASSERT_NE(value, nullptr) << "not a built-in effect";
    EXPECT_EQ(value->GetBuiltInId(), entry.classId);
    EXPECT_NE(value->GetPlugin(), nullptr) << "the effect was not created";
  }
  edited.plugin->GetEditor()->Close();
  view->Destroy();
}

// The cell's load action behind its menu, or null.
Korva::AppEngine::HostingActions::CLoadAudioPluginAction* CellAction(CSkinWidgetEditorHost& host, const std::string& id)
{
  Korva::Runtime::IDynamicObject* object = host.GetWidget().GetModel().GetObjects().GetObject(id.c_str());
  if (object == nullptr)
    return nullptr;
  auto* wrapper =
      dynamic_cast<Korva::AppEngine::CCustomActionWrapper*>(static_cast<Korva::DataModel::Objects::IConstAction*>(
          object->GetInterface(Korva::DataModel::Ids::kIConstAction)));
  return wrapper != nullptr
             ? dynamic_cast<Korva::AppEngine::HostingActions::CLoadAudioPluginAction*>(&wrapper->GetCustomAction())
             : nullptr;
}

// A light widget tree in drawing order, its root first.
void CollectWidgets(Korva::GUI::ILightWidget* widget, std::vector<Korva::GUI::ILightWidget*>& out)
{
  if (widget == nullptr)
    return;
  out.push_back(widget);
  std::unique_ptr<Korva::Containers::I2WaysIterator<Korva::GUI::ILightWidget>> children(widget->GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    CollectWidgets(children->GetCurrent(), out);
}

// "Show Editor" of a built-in effect (the EQ, which like every built-in has
// no editor of its own) opens the generic editor the default skin names; that
// skin shows each of the effect's parameters as a knob between its name and
// its value, and a knob moves the effect's own parameter.
TEST(TrellionGenericEditor, ABuiltInEffectsEditorShowsEveryParameterWithItsNameAndValue)
{
  namespace NG = Korva::Platform::NativeGUI;
  // The product's editor in a window of its own, as the standalone shows it:
  // the cells' editor windows stand above that window.
  SEditedPlugin edited(EDeliverable::kStandalone);
  NG::INativeWindow* frame = NG::GetNativeGUI().CreateWindow({0, 0, 1200, 700}, NG::kWindowTitleBar);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(edited.plugin->GetEditor()->Open(&frame->GetContentView()));
  Korva::Runtime::IDynamicObject* object = edited.host->GetWidget().GetModel().GetObjects().GetObject("dsp.input_property8");
  ASSERT_NE(object, nullptr);
  auto* cell = static_cast<Korva::DataModel::ICaptureCustomProperty*>(object->GetInterface(
      Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureCustomProperty>::GetInterfaceId()));
  ASSERT_NE(cell, nullptr);
  const std::filesystem::path eqFile = std::filesystem::path(KORVA_TRELLION_SKINS_DIR).parent_path() / "Cells/EQ/EQ.cell";
  cell->BeginCapture();
  ASSERT_TRUE(Korva::AppEngine::LoadObjectFromFile(*object, eqFile.c_str(), "", "", nullptr));
  cell->EndCapture();
  const auto* value = static_cast<const Korva::Audio::PluginHost::IAudioPluginPropertyValue*>(cell->GetValue().GetInterface(
      Korva::Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  ASSERT_NE(value, nullptr);
  ASSERT_NE(value->GetPlugin(), nullptr);
  Korva::Audio::Plugin::IAudioPlugin* eq = value->GetPlugin()->Get();
  ASSERT_NE(eq, nullptr);
  ASSERT_EQ(eq->GetEditor(), nullptr) << "a built-in effect with an editor of its own";

  Korva::AppEngine::HostingActions::CLoadAudioPluginAction* action = CellAction(*edited.host, "cell8_menu");
  ASSERT_NE(action, nullptr);
  action->ShowEditor(true, true);
  auto* window = dynamic_cast<Korva::Audio::PluginHost::CCellEditorWindow*>(action->GetEditorWindow());
  ASSERT_NE(window, nullptr);
  Korva::Audio::Plugin::IPluginEditor* shown = window->GetWindow().GetEditor();
  ASSERT_NE(shown, nullptr) << "Show Editor of a built-in effect shows no editor";

  // The same skin over the same effect, whose widgets the test reads.
  auto owned = std::make_unique<CTestSkinHost>();
  CTestSkinHost* host = owned.get();
  host->GetWidget().SetShowMessages(false);
  Korva::Audio::Plugin::CPluginSkinEditor generic(eq, 1.0, std::move(owned));
  generic.SetSkinFile((std::string(KORVA_TRELLION_SKINS_DIR) + "/Generic/generic.xml").c_str());
  NG::INativeWindow* genericFrame = NG::GetNativeGUI().CreateWindow({0, 0, 800, 600}, NG::kWindowTitleBar);
  ASSERT_NE(genericFrame, nullptr);
  ASSERT_TRUE(generic.GetEditor()->Open(&genericFrame->GetContentView()));
  EXPECT_TRUE(host->alerts.empty()) << host->alerts.front();
  for (const auto& [type, text] : host->GetLastLoadMessages())
    EXPECT_TRUE(type != Korva::Core::IMessageLog::kError && type != Korva::Core::IMessageLog::kWarning) << text;
  EXPECT_EQ(generic.GetEditor()->GetSize(), shown->GetSize()) << "the cell's window shows another skin";

  std::vector<Korva::GUI::ILightWidget*> widgets;
  CollectWidgets(host->GetWidget().GetLightWidget(), widgets);
  std::vector<Korva::DataModel::GUIWidgets::CGUIParamTextWidget*> texts;
  std::vector<Korva::DataModel::GUIWidgets::CGUIImageParamKnob*> knobs;
  for (Korva::GUI::ILightWidget* widget : widgets)
  {
    if (auto* text = dynamic_cast<Korva::DataModel::GUIWidgets::CGUIParamTextWidget*>(widget))
      texts.push_back(text);
    if (auto* knob = dynamic_cast<Korva::DataModel::GUIWidgets::CGUIImageParamKnob*>(widget))
      knobs.push_back(knob);
  }
  const auto& params = eq->GetAudioProcessor().GetConstParameters();
  ASSERT_GT(params.GetCount(), 10);
  ASSERT_EQ(knobs.size(), static_cast<size_t>(params.GetCount())) << "one knob for each parameter";
  ASSERT_EQ(texts.size(), 2 * knobs.size()) << "a name and a value for each parameter";
  for (int i = 0; i < params.GetCount(); ++i)
  {
    const Korva::DataModel::Objects::CDynamicDisplayName name(params.GetAt(i)->GetObjectInfo());
    SCOPED_TRACE("parameter " + std::to_string(i) + ": " + name.Get());
    EXPECT_STREQ(texts[2 * static_cast<size_t>(i)]->GetViewer().GetValue(), name.Get());
    EXPECT_STRNE(texts[2 * static_cast<size_t>(i) + 1]->GetViewer().GetValue(), "") << "no value shown";
  }

  // A knob of the skin moves the effect's parameter, and its value follows.
  const int moved = params.GetCount() - 1;
  Korva::DataModel::ICaptureParam* skinParam = knobs[static_cast<size_t>(moved)]->GetControl().GetControlledParam();
  ASSERT_NE(skinParam, nullptr);
  Korva::Audio::Plugin::IAudioProcessor::CParam* hosted = eq->GetAudioProcessor().GetParameters().GetAt(moved);
  const std::string before = texts[2 * static_cast<size_t>(moved) + 1]->GetViewer().GetValue();
  const double target = hosted->GetObjectInfo().GetMax();
  ASSERT_NE(hosted->GetValue(), target);
  skinParam->BeginCapture();
  skinParam->SetValue(target);
  skinParam->EndCapture();
  EXPECT_EQ(hosted->GetValue(), target) << "the knob did not reach the effect";
  EXPECT_NE(texts[2 * static_cast<size_t>(moved) + 1]->GetViewer().GetValue(), before) << "the value text did not follow";

  generic.GetEditor()->Close();
  genericFrame->Close();
  action->ShowEditor(false, true);
  edited.plugin->GetEditor()->Close();
  frame->Close();
}

// Every cell of the default skin takes the files dropped on it through its
// load action, so a WAV dropped on a cell whose macro drives the old
// plug-in's parameter gives a player that no macro drives. (The bypass the
// drop resets is the standalone's editor test's: here no run loop brings
// the skin's parameters to the core.)
TEST(TrellionCellDrops, AFileDroppedOnACellIsLoadedByTheCellsLoadAction)
{
  Korva::Testing::CTestFolder folder;
  const std::string take = folder.Join("take.wav");
  ASSERT_EQ(std::system(("sox -D -r 48000 -n -b 16 -c 2 '" + take + "' synth 0.2 sine 440 gain -6").c_str()), 0);
  SEditedPlugin edited(EDeliverable::kStandalone);
  Korva::Platform::NativeGUI::INativeView* view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
  ASSERT_TRUE(edited.plugin->GetEditor()->Open(view));
  Korva::AppEngine::CSkinModel& model = edited.host->GetWidget().GetModel();
  int cells = 0;
  for (int k = 0; k < 64; ++k)
    if (auto* action = CellAction(*edited.host, "cell" + std::to_string(k) + "_menu"))
    {
      const std::string property = "dsp.input_property" + std::to_string(k);
      Korva::Runtime::IDynamicObject* object = model.GetObjects().GetObject(property.c_str());
      ASSERT_NE(object, nullptr) << property;
      EXPECT_EQ(model.GetFileDropHandlers().GetFileDropHandler(*object), action) << property;
      ++cells;
    }
  EXPECT_GT(cells, 40) << "PRE, 8 rows of 6 and POST";

  auto* action = CellAction(*edited.host, "cell0_menu");
  ASSERT_NE(action, nullptr);
  Korva::Runtime::IDynamicObject* cell = model.GetObjects().GetObject("dsp.input_property0");
  ASSERT_TRUE(action->LoadCellFile((std::string(KORVA_TRELLION_SKINS_DIR) + "/../Cells/Utility/Gain.cell").c_str()));
  action->ToggleMappingFromMenu(0);
  ASSERT_NE(action->GetMapping().GetMappedCount(), 0) << "a macro drives the Gain";
  ASSERT_TRUE(model.GetFileDropHandlers().GetFileDropHandler(*cell)->LoadDroppedFile(take.c_str()));
  EXPECT_EQ(action->GetMapping().GetMappedCount(), 0) << "the Gain's macro drives the player";
  const auto* value = action->GetCellValue();
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value->GetPluginName(), "Audio Player");
  edited.plugin->GetEditor()->Close();
  view->Destroy();
}

// The names of a cell menu's entries, "-" for a separator.
std::vector<std::string> EntryTexts(const std::vector<Korva::AppEngine::HostingActions::SCellMenuEntry>& entries)
{
  std::vector<std::string> texts;
  for (const auto& entry : entries)
    texts.push_back(entry.kind == Korva::AppEngine::HostingActions::SCellMenuEntry::EKind::kSeparator ? "-"
                                                                                                   : entry.text);
  return texts;
}

// The standalone program scans plug-ins into the user's cache folder, its
// cells' "Select" menu lists what the scan found, and a record chosen there
// puts its plug-in (Debian's 3 Band EQ) into the cell; the plug-ins, guests
// in a host's process, offer neither (their menus keep the cell files).
TEST(TrellionPluginScan, TheStandalonesCellsScanIntoTheCacheFolderAndListTheRecords)
{
  Korva::Testing::CTestFolder folder;
  const Korva::Testing::CScopedVariable cache("XDG_CACHE_HOME", folder.Join("cache"));
  const std::string scan = folder.Join("cache") + "/Vantrel Audio/Trellion/Plug-In Scan";
  EXPECT_EQ(TrellionDefinition::GetPluginScanFolder(EDeliverable::kStandalone), scan);
  EXPECT_EQ(TrellionDefinition::GetPluginScanFolder(EDeliverable::kEffect), "");
  // The record a scan leaves for one of Debian's VST2 plug-ins.
  constexpr const char kEQ[] = "/usr/lib/vst/3BandEQ-vst.so";
  if (!std::filesystem::exists(kEQ))
    GTEST_SKIP() << kEQ << " is not installed";
  std::filesystem::create_directories(scan + "/Plugins/VST");
  Korva::Audio::PluginHost::PlugDataSaver saver((scan + "/Plugins/VST").c_str());
  saver.SetSuffix(" [VST]");
  Korva::Audio::VSTHost::CVSTPluginIterator plugins(kEQ);
  plugins.Start();
  ASSERT_FALSE(plugins.IsDone());
  saver.Execute(*plugins.GetCurrent());
  const std::string record = saver.GetLastRecordPath();
  ASSERT_EQ(record, scan + "/Plugins/VST/DISTRHO/3 Band EQ [VST].plgnfo");
  Korva::Testing::CRecordingPluginHostDialogs dialogs;

  for (const EDeliverable deliverable : {EDeliverable::kStandalone, EDeliverable::kEffect})
  {
    const bool standalone = deliverable == EDeliverable::kStandalone;
    SCOPED_TRACE(standalone ? "standalone" : "effect");
    SEditedPlugin edited(deliverable);
    Korva::Platform::NativeGUI::INativeView* view = Korva::Platform::NativeGUI::GetNativeGUI().CreateView();
    ASSERT_TRUE(edited.plugin->GetEditor()->Open(view));
    Korva::Runtime::IDynamicObject* object = edited.host->GetWidget().GetModel().GetObjects().GetObject("cell0_menu");
    ASSERT_NE(object, nullptr);
    auto* wrapper = dynamic_cast<Korva::AppEngine::CCustomActionWrapper*>(
        static_cast<Korva::DataModel::Objects::IConstAction*>(object->GetInterface(Korva::DataModel::Ids::kIConstAction)));
    ASSERT_NE(wrapper, nullptr);
    auto* action = dynamic_cast<Korva::AppEngine::HostingActions::CLoadAudioPluginAction*>(&wrapper->GetCustomAction());
    ASSERT_NE(action, nullptr);
    const auto menu = Korva::AppEngine::HostingActions::CellMenu::Build(*action);
    const std::vector<std::string> texts = EntryTexts(menu);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Scan Plug-Ins..."), standalone ? 1 : 0);
    const auto select = std::find_if(menu.begin(), menu.end(), [](const auto& entry) { return entry.text == "Select"; });
    ASSERT_NE(select, menu.end());
    const std::vector<std::string> groups = EntryTexts(select->children);
    EXPECT_NE(std::find(groups.begin(), groups.end(), "Players"), groups.end()) << "the cell files stay";
    const auto vst = std::find_if(select->children.begin(), select->children.end(),
                                  [](const auto& entry) { return entry.text == "VST"; });
    ASSERT_EQ(vst != select->children.end(), standalone);
    if (standalone)
    {
      ASSERT_EQ(EntryTexts(vst->children), std::vector<std::string>{"DISTRHO"});
      const auto& found = vst->children.front().children;
      ASSERT_EQ(EntryTexts(found), std::vector<std::string>{"3 Band EQ [VST]"});
      // Chosen, it puts the plug-in into the cell, opened.
      found.front().run();
      EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts.front().message;
      const Korva::Audio::PluginHost::IAudioPluginPropertyValue* value = action->GetCellValue();
      ASSERT_NE(value, nullptr) << "no plug-in in the cell";
      EXPECT_EQ(action->GetSelectedCellFile(), record) << "the record is the checked entry";
      EXPECT_NE(value->GetPlugin(), nullptr) << "the plug-in was not opened";
      EXPECT_STREQ(value->GetPluginName(), "3 Band EQ");
    }
    edited.plugin->GetEditor()->Close();
    view->Destroy();
  }
}

// The effect deliverable's plug-in with the product's editor in a host's
// window under an X server.
class TrellionEditorX11 : public Korva::Testing::CX11ServerTest
{
protected:
  // Room for the editor at scale 2.
  TrellionEditorX11() { m_screen = "2400x1200x24"; }
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    m_edited = std::make_unique<SEditedPlugin>(EDeliverable::kEffect, &m_widgets);
    m_host = m_edited->host;
    m_editor = m_edited->editor;
    m_plugin = m_edited->plugin.get();
    ASSERT_NE(m_plugin->GetEditor(), nullptr);
    // The host's own window, as a VST host makes it.
    m_parent = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 0, 0, 400, 300, 0, 0, 0x000000);
    XMapWindow(m_user, m_parent);
    XSync(m_user, False);
    m_view = Korva::Platform::NativeGUI::GetNativeGUI().AdoptForeignView(static_cast<uintptr_t>(m_parent));
    ASSERT_NE(m_view, nullptr);
  }
  void TearDown() override
  {
    RemoveTestTimers();
    if (m_plugin != nullptr && m_plugin->GetEditor() != nullptr)
      m_plugin->GetEditor()->Close();
    if (m_view != nullptr)
      m_view->Destroy();
    m_edited.reset();
    if (m_parent != 0)
      XDestroyWindow(m_user, m_parent);
    CX11ServerTest::TearDown();
    // The main loop is the process's, as it is the host's: a timer the
    // closed editor or the gone plug-in left there would call into freed
    // objects in whatever comes next.
    EXPECT_LT(Korva::Platform::NativeGUI::CRunLoop::GetMain().GetNextTimerDelayMs(
                  Korva::Platform::NativeGUI::kRunLoopCommonModes),
              0)
        << "a timer outlives the editor and its plug-in";
  }

  // A one-shot timer of the test's own on the main loop, in every mode (a
  // menu runs a loop of its own). It goes with RemoveTestTimers, in
  // TearDown at the latest: the loop outlives the test and the callback
  // holds the test's locals.
  void AddTestTimer(std::function<void()> callback, double delayMs)
  {
    namespace NG = Korva::Platform::NativeGUI;
    m_testTimers.push_back(NG::CRunLoop::GetMain().AddTimer(std::move(callback), NG::CRunLoop::NowMs() + delayMs, 0,
                                                            NG::kRunLoopCommonModes));
  }
  void RemoveTestTimers()
  {
    for (const Korva::Platform::NativeGUI::RunLoopTimerId timer : m_testTimers)
      Korva::Platform::NativeGUI::CRunLoop::GetMain().RemoveTimer(timer);
    m_testTimers.clear();
  }

  // The skin's last load: no error and no warning.
  void ExpectCleanLoad(const char* scale)
  {
    EXPECT_TRUE(m_host->alerts.empty()) << scale << ": " << m_host->alerts.front();
    for (const auto& [type, text] : m_host->GetLastLoadMessages())
      EXPECT_TRUE(type != Korva::Core::IMessageLog::kError && type != Korva::Core::IMessageLog::kWarning)
          << scale << ": " << text;
  }
  // Grid cell 1:1 (the model's "dsp.input_property8") takes the value, as a
  // gesture gives it.
  void PutInFirstCell(const Korva::DataModel::Objects::IDynamicPropertyValue& value)
  {
    Korva::Runtime::IDynamicObject* object =
        m_host->GetWidget().GetModel().GetObjects().GetObject("dsp.input_property8");
    ASSERT_NE(object, nullptr);
    auto* cell = static_cast<Korva::DataModel::ICaptureCustomProperty*>(object->GetInterface(
        Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureCustomProperty>::GetInterfaceId()));
    ASSERT_NE(cell, nullptr);
    cell->BeginCapture();
    cell->SetValue(value);
    cell->EndCapture();
    Pump(10);
  }
  void Shoot(const std::string& name)
  {
    Pump(6);
    const Korva::Core::C2DSize size = m_editor->GetSize();
    XResizeWindow(m_user, m_parent, size.width, size.height);
    Pump(6);
    const Korva::Testing::CX11WindowPicture picture(m_user, m_parent);
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
  }

  CPlaceholderWidgetFactory m_widgets;
  CTestSkinHost* m_host = nullptr;
  CAudioPluginSkinGUI* m_editor = nullptr;
  std::unique_ptr<SEditedPlugin> m_edited;
  Korva::Audio::Plugin::CAudioPluginFromCore* m_plugin = nullptr;
  Window m_parent = 0;
  Korva::Platform::NativeGUI::INativeView* m_view = nullptr;
  std::vector<Korva::Platform::NativeGUI::RunLoopTimerId> m_testTimers;
};

TEST_F(TrellionEditorX11, TheDefaultSkinOpensCleanlyAtScalesOneAndTwo)
{
  ASSERT_NE(m_editor, nullptr);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  EXPECT_TRUE(m_editor->IsSkinReady());
  EXPECT_NE(std::string(m_editor->GetSkinFile()).find("Skins/default.xml"), std::string::npos);
  ExpectCleanLoad("scale 1");
  const Korva::Core::C2DSize size = m_editor->GetSize();
  EXPECT_GT(size.width, 800);
  EXPECT_GT(size.height, 400);
  Shoot("Trellion-editor-scale1.png");

  m_editor->SetZoomPercent(200);
  Pump(6);
  EXPECT_TRUE(m_editor->IsSkinReady());
  ExpectCleanLoad("scale 2");
  const Korva::Core::C2DSize doubled = m_editor->GetSize();
  EXPECT_NEAR(doubled.width, 2 * size.width, 2);
  EXPECT_NEAR(doubled.height, 2 * size.height, 2);
  Shoot("Trellion-editor-scale2.png");
}

// A user clicks the name of the first PRE cell: its load menu pops up at
// the mouse (Trellion-editor-cell-menu.png), and Escape closes it. The
// host's window stands away from the screen's corner, as hosts place theirs,
// so the menu must find the editor's place on the screen through it.
TEST_F(TrellionEditorX11, AClickOnACellOpensItsLoadMenu)
{
  constexpr int kHostLeft = 150;
  constexpr int kHostTop = 100;
  XMoveWindow(m_user, m_parent, kHostLeft, kHostTop);
  XSync(m_user, False);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Shoot("Trellion-editor-before-menu.png");
  int depthSeen = 0;
  Korva::Platform::NativeGUI::SRect menuFrame{};
  const auto escape = [this] {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
    XSync(m_user, False);
  };
  // Timers of every mode run inside the menu's own loop.
  AddTestTimer(
      [&] {
        depthSeen = Korva::GUI::Widgets::CPopupList::GetOpenDepth();
        if (const auto* menu = Korva::GUI::Widgets::CPopupList::GetOpenWindow(0))
          menuFrame = menu->GetFrame();
        XSync(m_user, False);
        const Korva::Testing::CX11WindowPicture screen(m_user, DefaultRootWindow(m_user));
        screen.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/Trellion-editor-cell-menu.png");
        escape();
      },
      600);
  AddTestTimer(
      [&] {
        if (Korva::GUI::Widgets::CPopupList::GetOpenDepth() > 0)
          escape();
      },
      2500);
  // The first PRE cell's name, right of its bypass switch (the layout's
  // place at scale 1).
  Click(kHostLeft + 190, kHostTop + 134);
  PumpUntil([&] { return depthSeen != 0 && Korva::GUI::Widgets::CPopupList::GetOpenDepth() == 0; });
  EXPECT_EQ(depthSeen, 1) << "the cell's menu was open";
  EXPECT_EQ(menuFrame.x, kHostLeft + 190) << "the menu opens at the mouse, not at its place in the host's window";
  EXPECT_EQ(menuFrame.y, kHostTop + 134);
  EXPECT_EQ(Korva::GUI::Widgets::CPopupList::GetOpenDepth(), 0);
}

// The RMS of the effect's first output over blocks of a 440 Hz sine of
// amplitude 0.5 on its two main inputs, after blocks to settle.
double RenderRMS(Korva::Audio::Plugin::IAudioProcessor& processor)
{
  constexpr int kBlock = 256;
  Korva::Testing::CTestAudioStreams in(9, kBlock), out(8, kBlock);
  double sum = 0.0;
  int counted = 0;
  static int64_t position = 0;
  for (int block = 0; block < 60; ++block)
  {
    in.Fill([&](int channel, int k) {
      return channel < 2 ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * (position + k) / 48000.0)) : 0.0f;
    });
    position += kBlock;
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &in.Streams();
    record.outputs = &out.Streams();
    record.samplesCount = kBlock;
    processor.Process(record);
    if (block < 30)
      continue;
    for (int k = 0; k < kBlock; ++k, ++counted)
      sum += double(out.Get(0, k)) * out.Get(0, k);
  }
  return std::sqrt(sum / counted);
}

// The skin's value of a parameter of the plug-in (-999 when the skin has
// no such object).
double SkinValue(CSkinWidgetEditorHost& host, const char* name)
{
  Korva::Runtime::IDynamicObject* object = host.GetWidget().GetModel().GetObjects().GetObject(name);
  const auto* param = object == nullptr ? nullptr
                                        : static_cast<Korva::DataModel::IConstCaptureParam*>(object->GetInterface(
                                              Korva::Runtime::TInterfaceTraits<Korva::DataModel::IConstCaptureParam>::GetInterfaceId()));
  return param != nullptr ? param->GetValue() : -999.0;
}

// While audio plays, the editor's output meters leave their floor, and a
// value the host sets reaches the skin, through the plug-in's own timers
// (the processor's connection once stopped them for good).
TEST_F(TrellionEditorX11, MetersAndHostValuesReachTheSkinWhileAudioPlays)
{
  Korva::Audio::Plugin::IAudioProcessor& processor = Korva::Testing::StartProcessing(*m_plugin);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Pump(6);
  // The effect's first output meter: after the input meters of its 9 inputs.
  const char* meter = "dsp.private_output18";
  ASSERT_EQ(SkinValue(*m_host, meter), -60.0);
  (void)RenderRMS(processor);
  // Up to five seconds: the publishing and the skin's refresh run on timers
  // of their own, which a loaded machine delays.
  const auto waitFor = [this](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
    {
      Pump(1);
      usleep(10000);
    }
  };
  waitFor([&] { return SkinValue(*m_host, meter) > -59.0; });
  // The 440 Hz sine of amplitude 0.5 through the default grid peaks at about
  // -6 dB; once the blocks stop the meter may have begun to fall.
  EXPECT_GT(SkinValue(*m_host, meter), -30.0);
  EXPECT_LT(SkinValue(*m_host, meter), 20.0 * std::log10(0.5) + 1.0);

  const double columns = processor.GetParameters().GetAt(1)->GetValue();
  processor.GetParameters().GetAt(1)->SetValue(columns + 1.0);
  waitFor([&] { return SkinValue(*m_host, "dsp.input1") == columns + 1.0; });
  EXPECT_EQ(SkinValue(*m_host, "dsp.input1"), columns + 1.0);
}

// The cells and row controls outside the grid in use are dimmed, and follow
// "Columns" (PRE and POST count among them) and "Rows" as the host moves
// them; the layout stays as it is (Trellion-editor-grid-in-use.png).
TEST_F(TrellionEditorX11, CellsAndRowsOutsideTheGridInUseAreDimmed)
{
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Pump(6);
  const Korva::Core::C2DSize size = m_editor->GetSize();
  // Cell k: the PRE cell of row r is r - 1, grid column c's is 8 c + r - 1,
  // the POST cell's 55 + r. A veil of opacity 1 dims the cell; a dimmed
  // row's controls show at 0.35.
  struct SCase
  {
    const char* object;
    double atDefault; // 3 columns (one grid column), 2 rows
    double afterward; // 5 columns (three grid columns), 1 row
  };
  const SCase cases[] = {
      {"cell0_veil.opacity", 0, 0},       {"cell1_veil.opacity", 0, 1},  {"cell2_veil.opacity", 1, 1},
      {"cell8_veil.opacity", 0, 0},       {"cell9_veil.opacity", 0, 1},  {"cell24_veil.opacity", 1, 0},
      {"cell32_veil.opacity", 1, 1},      {"cell56_veil.opacity", 0, 0}, {"cell57_veil.opacity", 0, 1},
      {"cell58_veil.opacity", 1, 1},      {"row1_part1.opacity", 1, 1},  {"row2_part4.opacity", 1, 0.35},
      {"row3_part5.opacity", 0.35, 0.35},
  };
  for (const SCase& test : cases)
    EXPECT_NEAR(SkinValue(*m_host, test.object), test.atDefault, 1e-6) << test.object;

  auto& parameters = m_plugin->GetAudioProcessor().GetParameters();
  parameters.GetAt(1)->SetValue(5.0);
  parameters.GetAt(2)->SetValue(1.0);
  for (int i = 0; i < 500 && SkinValue(*m_host, "cell24_veil.opacity") != 0.0; ++i)
  {
    Pump(1);
    usleep(10000);
  }
  for (const SCase& test : cases)
    EXPECT_NEAR(SkinValue(*m_host, test.object), test.afterward, 1e-6) << test.object;
  EXPECT_EQ(m_editor->GetSize(), size) << "dimming moves nothing";
  Shoot("Trellion-editor-grid-in-use.png");
}

// A right click on a control of the default skin opens its MIDI setup menu at
// the mouse (Trellion-editor-midi-setup.png); "MIDI Learn" there learns the
// controller that comes next through the standalone engine's MIDI input,
// from a test port, and that controller then moves the control. Each
// control the skin lets MIDI steer has the menu: a macro, a row's gains,
// power and solo, Mix and the input and output gains, a cell's bypass.
TEST_F(TrellionEditorX11, ARightClickOpensTheMIDISetupMenuAndLearningTheNextControllerMovesTheControl)
{
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Pump(6);
  // The host's window as large as the editor: the macros are at its bottom.
  const Korva::Core::C2DSize size = m_editor->GetSize();
  XResizeWindow(m_user, m_parent, size.width, size.height);
  Pump(6);
  const auto rightClick = [this](int x, int y) {
    // The pointer comes over the control first, as a hand brings it.
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), x, y, 0);
    Pump(3);
    XTestFakeButtonEvent(m_user, 3, True, 0);
    XTestFakeButtonEvent(m_user, 3, False, 0);
    XSync(m_user, False);
  };
  const auto escape = [this] {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
    XSync(m_user, False);
  };
  // Opens the menu with a right click at a place of the view (scale 1) and,
  // from inside the menu's loop, runs what the test does there, which
  // closes the menu; Escape closes it after that if it did not. The menu's
  // loop runs inside the pumping, which returns once the menu is closed.
  // Each opening's timers go with it: one left behind would close the next
  // opening's menu before it is seen.
  const auto inSetupMenu = [&](int x, int y, const std::function<void()>& there) {
    int depthSeen = 0;
    AddTestTimer(
        [&] {
          depthSeen = Korva::GUI::Widgets::CPopupList::GetOpenDepth();
          there();
        },
        600);
    AddTestTimer(
        [&] {
          if (Korva::GUI::Widgets::CPopupList::GetOpenDepth() > 0)
            escape();
        },
        2500);
    rightClick(x, y);
    PumpUntil([&] { return depthSeen != 0 && Korva::GUI::Widgets::CPopupList::GetOpenDepth() == 0; });
    RemoveTestTimers();
    Pump(3);
    return depthSeen;
  };
  struct SControl
  {
    const char* name;
    int x, y;
  };
  const SControl controls[] = {
      {"macro 1", 171, 424}, {"row 1 power", 41, 134}, {"row 1 solo", 66, 134}, {"row 1 input gain", 121, 134},
      {"row 1 output gain", 1014, 134}, {"Mix", 789, 46}, {"In Gain", 715, 46}, {"cell 1:1 bypass", 258, 134},
  };
  for (const SControl& control : controls)
    EXPECT_EQ(inSetupMenu(control.x, control.y, escape), 1) << control.name << ": no setup menu";
  (void)inSetupMenu(171, 424, [&] {
    const Korva::Testing::CX11WindowPicture screen(m_user, DefaultRootWindow(m_user));
    screen.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/Trellion-editor-midi-setup.png");
    escape();
  });

  // The standalone's engine with a test port as its MIDI input, on its
  // device-less session.
  Korva::Testing::CFakeAudioSystem audio;
  Korva::Testing::CFakeMIDISystem midi;
  Korva::Testing::CFakeMIDIDevice& port = midi.AddDevice("Test Port", true, false);
  KorvaExt::StandAlonePlugin::CAudioMIDIEngine engine(audio, midi);
  engine.SetAudioProcessor(&m_plugin->GetAudioProcessor());
  engine.InitializeDevices();
  engine.OpenDevices(false);
  engine.StartProcessing();
  ASSERT_NE(port.lastInput, nullptr) << "the engine opened no MIDI input";
  const auto send = [&](uint8_t number, uint8_t value) {
    Korva::Audio::MIDI::CMIDIEvent event;
    event.SetSize(3);
    event.GetWritableData()[0] = 0xB0;
    event.GetWritableData()[1] = number;
    event.GetWritableData()[2] = value;
    event.SetTime(0.0);
    // The engine's blocks read the port: it is filled between them.
    engine.StopProcessing();
    port.lastInput->pending.push_back(event);
    engine.StartProcessing();
  };

  // Macro 1 is parameter 40; "MIDI Learn" is the menu's second item.
  constexpr int kMacro = 40;
  const Korva::Audio::Plugin::IMIDICCSetting& setting =
      *m_plugin->GetMIDIController().GetInputCCSettings().GetAt(kMacro);
  ASSERT_EQ(inSetupMenu(171, 424, [this] { Click(171 + 40, 424 + 31); }), 1);
  send(21, 100);
  for (int i = 0; i < 300 && setting.GetNumber() != 21; ++i)
  {
    Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(setting.GetNumber(), 21) << "the controller was not learned";
  EXPECT_TRUE(setting.IsMIDIEnabled());
  // The learned controller moves the macro, through the engine's blocks.
  const double top = m_plugin->GetAudioProcessor().GetParameters().GetAt(kMacro)->GetInfo().GetMax();
  ASSERT_LT(SkinValue(*m_host, "dsp.input40"), top);
  send(21, 127);
  for (int i = 0; i < 300 && SkinValue(*m_host, "dsp.input40") != top; ++i)
  {
    Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(SkinValue(*m_host, "dsp.input40"), top) << "CC 21 at 127 did not move the macro to its top";
  engine.StopProcessing();
  engine.CloseDevices();
}

// A Debian VST2 plug-in (the DPF 3-band EQ, all bands and the master at
// their lowest) in the grid's first cell, loaded as a dropped module is,
// turns the row down; a user's click on the cell's bypass switch brings the
// row's audio back to the dry level, and a second click turns it down
// again. Skipped without the package.
TEST_F(TrellionEditorX11, ABypassClickOnACellWithADebianVST2PluginTakesTheRowsAudioWithIt)
{
  constexpr const char kEQ[] = "/usr/lib/vst/3BandEQ-vst.so";
  if (!std::filesystem::exists(kEQ))
    GTEST_SKIP() << "the Debian package of the DPF plug-ins is not installed";
  Korva::Audio::Plugin::IAudioProcessor& processor = Korva::Testing::StartProcessing(*m_plugin);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Pump(6);

  Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(kEQ));
  ASSERT_NE(value, nullptr) << loader.GetLastError();
  const auto* hosted = static_cast<const Korva::Audio::PluginHost::IAudioPluginPropertyValue*>(
      value->GetInterface(Korva::Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  ASSERT_NE(hosted, nullptr);
  ASSERT_NE(hosted->GetPlugin(), nullptr);
  auto& parameters = hosted->GetPlugin()->Get()->GetAudioProcessor().GetParameters();
  for (int i = 0; i < parameters.GetCount(); ++i)
  {
    auto& parameter = *parameters.GetAt(i);
    const std::string name = parameter.GetInfo().GetName();
    if (name == "Low" || name == "Mid" || name == "High" || name == "Master")
      parameter.SetValue(parameter.GetInfo().GetMin());
  }
  // Grid cell 1:1 (property 8) in use: rows 1 and 2, one grid column.
  ASSERT_NO_FATAL_FAILURE(PutInFirstCell(*value));

  const double dry = 0.5 / std::sqrt(2.0);
  // Two rows average: the plug-in's row down, the other dry.
  const double loaded = RenderRMS(processor);
  EXPECT_LT(loaded, 0.75 * dry) << "the EQ at its lowest turns its row down";
  Shoot("Trellion-editor-vst2-cell.png");
  // The bypass switch of cell 1:1, left of its name (scale 1).
  Click(261, 134);
  Pump(10);
  const double bypassed = RenderRMS(processor);
  EXPECT_NEAR(bypassed, dry, 0.02 * dry) << "bypassed, the row is dry again";
  Shoot("Trellion-editor-vst2-cell-bypassed.png");
  Click(261, 134);
  Pump(10);
  EXPECT_NEAR(RenderRMS(processor), loaded, 0.02 * dry) << "back in, the row follows the plug-in again";
}

// The plug-in in grid cell 1:1 (the model's "dsp.input_property8"), or null.
Korva::Audio::Plugin::IAudioPlugin* FirstCellPlugin(CSkinWidgetEditorHost& host)
{
  Korva::Runtime::IDynamicObject* object = host.GetWidget().GetModel().GetObjects().GetObject("dsp.input_property8");
  auto* cell = object == nullptr ? nullptr
                                 : static_cast<Korva::DataModel::ICaptureCustomProperty*>(object->GetInterface(
                                       Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureCustomProperty>::GetInterfaceId()));
  if (cell == nullptr)
    return nullptr;
  const auto* value = static_cast<const Korva::Audio::PluginHost::IAudioPluginPropertyValue*>(
      cell->GetValue().GetInterface(Korva::Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  return value != nullptr && value->GetPlugin() != nullptr ? value->GetPlugin()->Get() : nullptr;
}

// With "Track Undo" on, a gesture on a cell plug-in's own parameter is an
// undo step of its own and marks the preset modified, as a main-window edit
// does: the begin-edit, ten values and end-edit a Debian VST2 plug-in's own
// editor sends (MVerb's), and a knob of a built-in's generic editor, which
// captures the effect's parameter around its values. One Undo then takes
// back that gesture alone: the plug-in stays in its cell.
TEST_F(TrellionEditorX11, AGestureOnACellPluginsOwnParameterIsAnUndoStepOfItsOwn)
{
  constexpr const char kMVerb[] = "/usr/lib/vst/MVerb-vst.so";
  struct SCase
  {
    const char* name;
    bool vst2;
  };
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  m_plugin->GetAudioProcessor().Initialize(settings, 48000.0);
  for (const SCase& test : {SCase{"MVerb, from its own editor", true}, SCase{"the built-in EQ's generic editor", false}})
  {
    SCOPED_TRACE(test.name);
    if (test.vst2 && !std::filesystem::exists(kMVerb))
      continue; // the Debian package of the DPF plug-ins is not installed
    ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
    Pump(6);
    std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value;
    if (test.vst2)
    {
      Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
      value.reset(loader.Load(kMVerb));
      ASSERT_NE(value, nullptr) << loader.GetLastError();
    }
    else
    {
      Korva::Runtime::IDynamicObject* object = m_host->GetWidget().GetModel().GetObjects().GetObject("dsp.input_property8");
      ASSERT_NE(object, nullptr);
      const std::filesystem::path eq = std::filesystem::path(KORVA_TRELLION_SKINS_DIR).parent_path() / "Cells/EQ/EQ.cell";
      ASSERT_TRUE(Korva::AppEngine::LoadObjectFromFile(*object, eq.c_str(), "", "", nullptr));
      Korva::Runtime::IDynamicObject* loaded = object;
      auto* cell = static_cast<Korva::DataModel::ICaptureCustomProperty*>(loaded->GetInterface(
          Korva::Runtime::TInterfaceTraits<Korva::DataModel::ICaptureCustomProperty>::GetInterfaceId()));
      ASSERT_NE(cell, nullptr);
      value.reset(cell->GetValue().Clone());
    }
    ASSERT_NO_FATAL_FAILURE(PutInFirstCell(*value));
    Korva::AppEngine::HostingActions::CLoadAudioPluginAction* action = CellAction(*m_host, "cell8_menu");
    ASSERT_NE(action, nullptr);
    action->SetUndoTracking(true);
    Korva::Audio::Plugin::IAudioPlugin* hosted = FirstCellPlugin(*m_host);
    ASSERT_NE(hosted, nullptr);
    // The state with the plug-in loaded is the step the Undo goes back to.
    auto& history = m_plugin->GetInternals().GetHistory();
    history.AddState();
    m_editor->GetPresets().SetModified(false);
    const int steps = history.GetCount();

    constexpr int kIndex = 1;
    Korva::Audio::Plugin::IAudioProcessor::CParam& param = *hosted->GetAudioProcessor().GetParameters().GetAt(kIndex);
    const double before = param.GetValue();
    const double last = before < 0.5 ? 0.9 : 0.1;
    if (test.vst2)
    {
      auto* adapter = dynamic_cast<Korva::Audio::VSTHost::CVSTPluginAdapter*>(hosted);
      ASSERT_NE(adapter, nullptr);
      VST2::AEffect* effect = adapter->GetEffect();
      Korva::Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterBeginEdit, kIndex, 0, nullptr, 0.0f);
      for (int i = 1; i <= 10; ++i)
      {
        const float v = static_cast<float>(before + (last - before) * i / 10.0);
        effect->setParameter(effect, kIndex, v);
        Korva::Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterAutomate, kIndex, 0, nullptr, v);
      }
      Korva::Audio::VSTHost::VSTHostCallback(effect, VST2::audioMasterEndEdit, kIndex, 0, nullptr, 0.0f);
    }
    else
    {
      const double low = param.GetObjectInfo().GetMin();
      const double high = param.GetObjectInfo().GetMax();
      param.BeginCapture();
      for (int i = 1; i <= 10; ++i)
        param.SetValue(low + (high - low) * (before < 0.5 * (low + high) ? 0.9 : 0.1) * i / 10.0);
      param.EndCapture();
    }
    Pump(10);
    const double moved = param.GetValue();
    ASSERT_NE(moved, before) << "the gesture did not reach the plug-in";
    EXPECT_EQ(history.GetCount(), steps + 1) << "the gesture is not one undo step of its own";
    EXPECT_TRUE(m_editor->IsModified()) << "the gesture left the preset unmarked";

    history.Undo();
    Pump(10);
    Korva::Audio::Plugin::IAudioPlugin* after = FirstCellPlugin(*m_host);
    ASSERT_NE(after, nullptr) << "one Undo emptied the cell";
    EXPECT_NEAR(after->GetAudioProcessor().GetParameters().GetAt(kIndex)->GetValue(), before, 1e-6)
        << "one Undo did not take the gesture back";
    action->ShowEditor(false, true);
    m_plugin->GetEditor()->Close();
    Pump(6);
  }
}

// The name of a top-level window of the server that is on the screen and
// whose title ends with suffix (the window in found when given); empty when
// there is none.
std::string ShownWindowEndingWith(Display* display, const std::string& suffix, Window* found = nullptr)
{
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::string shown;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return shown;
  for (unsigned int i = 0; i < count && shown.empty(); ++i)
  {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        XFetchName(display, children[i], &name) != 0 && name != nullptr)
    {
      const std::string title = name;
      if (title.size() >= suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
      {
        shown = title;
        if (found != nullptr)
          *found = children[i];
      }
    }
    if (name != nullptr)
      XFree(name);
  }
  if (children != nullptr)
    XFree(children);
  return shown;
}

// Inside a host, a user asks a Debian VST2 plug-in in a cell for its editor
// through the cell's menu: it stands on the screen in a window of its own
// that belongs to the host's window (a window manager keeps it above), and
// goes when the host closes the product's editor.
TEST_F(TrellionEditorX11, ShowEditorOfAPluginInACellOpensItsWindowInsideAHost)
{
  constexpr const char kEQ[] = "/usr/lib/vst/3BandEQ-vst.so";
  if (!std::filesystem::exists(kEQ))
    GTEST_SKIP() << "the Debian package of the DPF plug-ins is not installed";
  // The hosted plug-in's own toolkit opens its display from the environment.
  setenv("DISPLAY", m_server->GetDisplay().c_str(), 1);
  // The plug-in draws with OpenGL. Mesa's default software renderer compiles
  // its shaders with LLVM, whose registration of their unwind tables
  // allocates under the unwinder's lock; this test program has the address
  // sanitizer unwind each allocation the slow way, through that same lock,
  // and the two deadlock. Mesa's other software renderer compiles nothing.
  const Korva::Testing::CScopedVariable renderer("GALLIUM_DRIVER", KORVA_SANITIZER_BUILD ? "softpipe" : std::getenv("GALLIUM_DRIVER"));
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  m_plugin->GetAudioProcessor().Initialize(settings, 48000.0);
  ASSERT_TRUE(m_plugin->GetEditor()->Open(m_view));
  Pump(6);
  Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(kEQ));
  ASSERT_NE(value, nullptr) << loader.GetLastError();
  ASSERT_NO_FATAL_FAILURE(PutInFirstCell(*value));

  const auto press = [this](KeySym key) {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, key), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, key), False, 0);
    XSync(m_user, False);
  };
  bool menuSeen = false;
  // The menu's first item, "Show Editor", by the keys.
  AddTestTimer(
      [&] {
        menuSeen = Korva::GUI::Widgets::CPopupList::GetOpenDepth() == 1;
        press(XK_Down);
        press(XK_Return);
      },
      600);
  AddTestTimer(
      [&] {
        if (Korva::GUI::Widgets::CPopupList::GetOpenDepth() > 0)
          press(XK_Escape);
      },
      2500);
  // The name of cell 1:1, right of its bypass switch (scale 1).
  Click(290, 134);
  std::string shown;
  Window editorWindow = 0;
  PumpUntil([&] {
    shown = ShownWindowEndingWith(m_user, " (VST)", &editorWindow);
    return !shown.empty();
  });
  EXPECT_TRUE(menuSeen) << "the cell's menu was open";
  ASSERT_FALSE(shown.empty()) << "no editor window of the cell's plug-in on the screen";
  Window owner = 0;
  EXPECT_NE(XGetTransientForHint(m_user, editorWindow, &owner), 0);
  EXPECT_EQ(owner, m_parent) << "the plug-in's window belongs to the host's";

  m_plugin->GetEditor()->Close();
  Pump(10);
  EXPECT_EQ(ShownWindowEndingWith(m_user, " (VST)"), "") << "the plug-in's window outlived the product's editor";
}

} // namespace
} // namespace PluginsFilters
