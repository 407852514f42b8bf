// The attributes of a skin's "PLUGIN_EDITOR_WIDGET" element, as a skin file
// gives them, made into an editor widget and connected to a skin model. The
// input is lines "name=value". The widget's settings are the attributes'
// texts, its two options are on exactly for "true"; it connects exactly
// when the plug-in property names the model's cell, and says so otherwise;
// connected, it follows the cell's plug-in (one reference, one idle timer)
// and reports 0 x 0 without a view to open in; disconnected, it holds
// nothing of the model.
#include "FuzzCheck.h"

#include "Korva/AppEngine/CustomActions/IAppGuiNotifier.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidget.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidgetFactory.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include "Support/CParamsTestPlugin.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
constexpr char kCell[] = "dsp.input_property0";

class CCellValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  CCellValue() { AttachPlugin(new Testing::CParamsTestPlugin({})); }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CCellValue(*this); }
  const char* GetTypeId() const override { return "{9D2B7E41-3C8A-4F10-B6E5-0A7F1C2D3E4B}"; }
  const char* GetPluginName() const override { return "Fuzz"; }
  const char* GetPluginId() const override { return "fuzz"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  CCellValue(const CCellValue&) = default;
};

struct STimers : System::ITimerProvider
{
  void AddTimer(int, Core::ICommand* command) override { commands.push_back(command); }
  void RemoveTimer(Core::ICommand* command, bool) override
  {
    commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
  }
  std::vector<Core::ICommand*> commands;
};

struct SNotifier : AppEngine::IAppGuiNotifier
{
  void InvalidateRect(int, int, int, int) override {}
  void UpdateSize() override {}
};

// The skin model: the cell, a show parameter "show" and the zoom.
class CModel : public AppEngine::IAppGuiConnect
{
public:
  CModel()
  {
    auto* cell = new DataModel::Objects::CCaptureCustomProperty();
    cell->SetValue(CCellValue());
    objects.AddObject(kCell, DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*cell, true), true);
    holder = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
                 cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()))
                 ->GetPlugin();
    for (const char* id : {"show", "gui.actual_zoom"})
    {
      auto* param = new DataModel::Objects::CCaptureParam();
      param->GetWritableInfo().SetMax(1000);
      param->SetValue(id[0] == 's' ? 1 : 100);
      objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true);
    }
  }
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return &timers; }
  GUI::IWidget* GetWidget() override { return nullptr; }
  AppEngine::IAppGuiNotifier* GetNotifier() override { return &notifier; }

  AppEngine::CAppObjectsDictionary objects;
  STimers timers;
  SNotifier notifier;
  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* holder = nullptr;
};

std::map<std::string, std::string> ParseLines(const uint8_t* data, size_t size)
{
  std::map<std::string, std::string> attributes;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    // The attribute texts of a parsed skin hold no NUL.
    if (equals != std::string::npos && line.find('\0') == std::string::npos && equals > 0)
      attributes.emplace(line.substr(0, equals), line.substr(equals + 1));
    start = end + 1;
  }
  return attributes;
}

std::string Get(const std::map<std::string, std::string>& attributes, const char* name)
{
  const auto found = attributes.find(name);
  return found != attributes.end() ? found->second : std::string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::map<std::string, std::string> parsed = ParseLines(data, size);
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : parsed)
    attributes.SetValue(name.c_str(), value.c_str());

  std::unique_ptr<AppEngine::ICustomWidget> made(
      Audio::PluginHost::CPluginEditorWidgetFactory::GetShared().CreateWidget(attributes));
  KORVA_FUZZ_CHECK(made != nullptr);
  auto& widget = static_cast<Audio::PluginHost::CPluginEditorWidget&>(*made);
  const auto& settings = widget.GetSettings();
  KORVA_FUZZ_CHECK(settings.pluginPropertyId == Get(parsed, "plugin_property_id"));
  KORVA_FUZZ_CHECK(settings.showPluginParamId == Get(parsed, "show_plugin_param_id"));
  KORVA_FUZZ_CHECK(settings.genericEditorSkinPath == Get(parsed, "generic_editor_skin_path"));
  KORVA_FUZZ_CHECK(settings.keepOpen == (Get(parsed, "keep_open") == "true"));
  KORVA_FUZZ_CHECK(settings.useGenericEditor == (Get(parsed, "use_generic_editor") == "true"));

  CModel model;
  CoreUtilities::CMemMessageLog log;
  const int references = model.holder->GetRefCount();
  Core::IMessageLog* previous = widget.SetMessageLog(&log);
  const bool connected = widget.Connect(model);
  widget.SetMessageLog(previous);
  const bool namesTheCell = settings.pluginPropertyId == kCell;
  KORVA_FUZZ_CHECK(connected == namesTheCell);
  KORVA_FUZZ_CHECK((log.GetMessageCount() > 0) == !namesTheCell);
  KORVA_FUZZ_CHECK(model.timers.commands.size() == 1);
  KORVA_FUZZ_CHECK(model.holder->GetRefCount() == references + (namesTheCell ? 1 : 0));
  KORVA_FUZZ_CHECK(widget.GetOpenEditor() == nullptr);
  // No editor of its own, and a generic one opens nowhere without a view.
  KORVA_FUZZ_CHECK(widget.GetWidth() == 0 && widget.GetHeight() == 0);
  for (Core::ICommand* idle : std::vector<Core::ICommand*>(model.timers.commands))
    idle->Execute();
  widget.Disconnect();
  KORVA_FUZZ_CHECK(model.timers.commands.empty());
  KORVA_FUZZ_CHECK(model.holder->GetRefCount() == references);
  return 0;
}

// fontconfig and cairo keep their font caches for the process's life (the
// generic editor's skin draws text): those are the process's, not leaks of
// ours. Allocations are unwound the slow way to see these names.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
