// The editors of real plug-ins in our editor window and in the editor
// widget of a skin, under an Xvfb of the tests' own: a Debian VST2 plug-in
// (DPF's 3 Band EQ, an OpenGL editor in X11, skipped when not installed)
// through our VST2 host, and the JUCE-built VST3 peer through our VST3 host,
// whose editor is served by our run loop. Each picture is saved as a PNG
// under the build folder ("HostingGUI-*.png").
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidget.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"

#include "HostingGUITestSupport.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "KorvaExt/StandAlonePlugin/CXlibErrorsReturn.h"
#include "Platform/NativeGUI/INativeWindow.h"

#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

namespace Korva::Audio::PluginHost {
namespace {
namespace NG = Platform::NativeGUI;
using AppEngine::Testing::Attributes;

constexpr const char kDebianVST2[] = "/usr/lib/vst/3BandEQ-vst.so";

// A cell value over a plug-in opened by a format host.
class CHostedCellValue : public CAudioPluginPropertyValue
{
public:
  explicit CHostedCellValue(Plugin::IAudioPlugin* plugin) { AttachPlugin(plugin); }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CHostedCellValue(*this); }
  const char* GetTypeId() const override { return "{0E4C3A9D-71B2-4F68-A5D3-9B1E2C7F4A60}"; }
  const char* GetPluginName() const override { return "Hosted"; }
  const char* GetPluginId() const override { return "hosted"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  CHostedCellValue(const CHostedCellValue&) = default;
};

struct SPluginCase
{
  const char* name;
  bool vst3;
};

class X11HostedEditorsTest : public Korva::Testing::CX11ServerTest, public ::testing::WithParamInterface<SPluginCase>
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    // The plug-ins open connections of their own to the display. Their
    // failed requests (the JUCE peer's editor makes one) reach the
    // process's handler, which belongs to the hosting program: this one
    // sets up what the standalone program's entry does.
    m_xlibErrors.emplace();
    setenv("DISPLAY", m_server->GetDisplay().c_str(), 1);
    // Mesa's software OpenGL without its LLVM code generator: the code it
    // would generate allocates from anonymous pages, where the sanitizers'
    // leak report cannot tell Mesa's leaks from ours.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
  }
  void TearDown() override
  {
    unsetenv("DISPLAY");
    unsetenv("GALLIUM_DRIVER");
    m_xlibErrors.reset();
    CX11ServerTest::TearDown();
  }

  std::optional<KorvaExt::StandAlonePlugin::CXlibErrorsReturn> m_xlibErrors;

  // The plug-in's module stays loaded to the end of the process, so that
  // the sanitizers' leak report can name what the plug-in keeps.
  static void KeepModuleLoaded(const std::string& path) { (void)dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

  // The plug-in of the case, owned by the caller; null (skipping) when the
  // Debian plug-in is not installed.
  Plugin::IAudioPlugin* OpenPlugin()
  {
    if (GetParam().vst3)
    {
      std::string error;
      Steinberg::TUID classId{};
      {
        auto module = VST3Host::CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
        if (module == nullptr || !module->FindClass(kVstAudioEffectClass, classId))
          ADD_FAILURE() << "the JUCE peer did not open: " << error;
      }
      KeepModuleLoaded(std::string(KORVA_JUCE_VST3_PEER) + "/Contents/x86_64-linux/KorvaJucePeer.so");
      return VST3Host::CVST3PluginAdapter::Open(KORVA_JUCE_VST3_PEER, classId, &error).release();
    }
    if (!std::filesystem::exists(kDebianVST2))
      return nullptr;
    KeepModuleLoaded(kDebianVST2);
    // Mesa's driver, which GLX loads and unloads with every context of the
    // plug-in's editor.
    KeepModuleLoaded("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so");
    KeepModuleLoaded("/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0");
    return VSTHost::OpenVSTPlugin(kDebianVST2, 0);
  }
  // The plug-ins draw from their own timers and connections: the loop runs
  // and the servers' replies come in for a while.
  void RunFor(int milliseconds)
  {
    const double until = NG::CRunLoop::NowMs() + milliseconds;
    while (NG::CRunLoop::NowMs() < until)
    {
      Pump(1);
      NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 10);
    }
  }
  // Saves the picture of the top-level window and answers how many colours
  // it shows: an editor that drew shows many, an empty window one.
  size_t SavePicture(NG::INativeWindow& window, const std::string& what, unsigned long* topLeft = nullptr)
  {
    XSync(m_user, False);
    Korva::Testing::CX11WindowPicture picture(m_user, static_cast<Window>(window.GetNativeHandle()));
    EXPECT_TRUE(picture.IsValid());
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/HostingGUI-" + GetParam().name + "-" + what + ".png");
    if (topLeft != nullptr)
      *topLeft = picture.GetPixel(8, 8);
    std::set<unsigned long> colours;
    for (int y = 0; y < picture.GetHeight(); y += 2)
      for (int x = 0; x < picture.GetWidth(); x += 2)
        colours.insert(picture.GetPixel(x, y));
    return colours.size();
  }
};

TEST_P(X11HostedEditorsTest, TheEditorOpensInOurWindowAtItsSizeAndReopensTwentyTimes)
{
  std::unique_ptr<Plugin::IAudioPlugin> plugin(OpenPlugin());
  if (plugin == nullptr)
    GTEST_SKIP() << kDebianVST2 << " is not installed";
  Plugin::IPluginEditor* editor = plugin->GetEditor();
  ASSERT_NE(editor, nullptr);
  {
    CPluginEditorWindow window;
    window.SetTitleParts("Cell 1 / ", GetParam().vst3 ? " (VST3)" : " (VST)");
    ASSERT_TRUE(window.SetEditor(editor, &plugin->GetProductInfo(), nullptr));
    window.Show(true);
    ASSERT_TRUE(window.IsEditorOpen());
    RunFor(600);
    const Core::C2DSize size = editor->GetSize();
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 50);
    EXPECT_EQ(window.GetNativeWindow()->GetContentRect().width, size.width);
    EXPECT_EQ(window.GetNativeWindow()->GetContentRect().height, size.height);
    unsigned long topLeft = 0;
    EXPECT_GT(SavePicture(*window.GetNativeWindow(), "window", &topLeft), 8u) << "the editor drew into our window";
    if (GetParam().vst3)
    {
      EXPECT_EQ(topLeft, 0x20a0a0u) << "the peer's teal band along the top of its editor";
    }
    if (GetParam().vst3)
    {
      auto* adapter = dynamic_cast<VST3Host::CVST3EditorAdapter*>(editor);
      ASSERT_NE(adapter, nullptr);
      EXPECT_GT(adapter->GetRunLoop().GetEventHandlerCount(), 0) << "the editor's descriptors are served by our loop";
    }
    for (int i = 0; i < 20; ++i)
    {
      window.Close();
      ASSERT_FALSE(window.IsEditorOpen());
      ASSERT_TRUE(window.SetEditor(editor, &plugin->GetProductInfo(), nullptr));
      window.Show(true);
      ASSERT_TRUE(window.IsEditorOpen()) << "reopening " << i;
      RunFor(20);
    }
    RunFor(300);
    EXPECT_GT(SavePicture(*window.GetNativeWindow(), "window-reopened"), 8u);
  }
  RunFor(50);
  plugin.reset();
}

TEST_P(X11HostedEditorsTest, TheEditorOpensInTheEditorWidgetOfASkinAndGivesItsSizeToTheLayout)
{
  std::unique_ptr<Plugin::IAudioPlugin> plugin(OpenPlugin());
  if (plugin == nullptr)
    GTEST_SKIP() << kDebianVST2 << " is not installed";
  AppEngine::HostingActions::Testing::CHostingTestModel model;
  model.AddParam("show", 1);
  model.AddProperty("dsp.input_property2").SetValue(CHostedCellValue(plugin.release()));
  {
    Testing::SSkinView skin;
    skin.window.Show(true);
    Testing::CGuiConnection connection(model);
    connection.PublishWidget(skin.view);
    std::unique_ptr<AppEngine::ICustomWidget> widget(CPluginEditorWidgetFactory::GetShared().CreateWidget(
        Attributes({{"plugin_property_id", "dsp.input_property2"}, {"show_plugin_param_id", "show"}})));
    ASSERT_TRUE(connection.Connect(*widget));
    auto& editorWidget = static_cast<CPluginEditorWidget&>(*widget);
    ASSERT_NE(editorWidget.GetOpenEditor(), nullptr);
    RunFor(600);
    connection.timers.Tick();
    const Core::C2DSize size = editorWidget.GetOpenEditor()->GetSize();
    EXPECT_GT(size.width, 100);
    EXPECT_EQ(Core::C2DSize(editorWidget.GetWidth(), editorWidget.GetHeight()), size);
    EXPECT_GT(SavePicture(*skin.window.GetNativeWindow(), "widget"), 8u) << "the editor drew inside the skin";
    widget->Disconnect();
    RunFor(50);
  }
}

INSTANTIATE_TEST_SUITE_P(RealPlugins, X11HostedEditorsTest,
                         ::testing::Values(SPluginCase{"DebianVST2", false}, SPluginCase{"JuceVST3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Korva::Audio::PluginHost
