// The preset path a skin or its script writes into "current_preset.path" or
// "current_preset.absolute_path". The first byte picks which (bit 0); the
// rest is the text. A path is taken only when it names a file inside the
// factory or the user presets folder: then it is the presets manager's
// current preset, normalised, and the preset counts as modified (and said
// so once); any other text changes nothing and is reported.

#include "FuzzCheck.h"
#include "Common/Korva/AppEngine/PluginEditor/CFakePresets.h"
#include "Common/Korva/AppEngine/PluginEditor/EditorTestSupport.h"

#include <Korva/AppEngine/PluginEditor/CEditorPresets.h>
#include <Korva/AppEngine/PluginEditor/IEditorPresetsHost.h>
#include <Korva/AppEngine/PluginEditor/SkinPathCodec.h>
#include <Korva/Core/Events/ICommand.h>

#include <cstdint>
#include <string>

namespace {
using namespace Korva;

class CHost : public Audio::Plugin::IEditorPresetsHost
{
public:
  void BeginPresetGesture() override {}
  void EndPresetGesture() override {}
  void OnPresetStateChanged() override {}
  void RequestHistoryStep() override {}
  void ShowError(const char*, const char*) override { ++errors; }
  bool ChoosePresetFile(bool, const char*, const char*, Core::CCharString&) override { return false; }
  int errors = 0;
};

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const bool absolute = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = text.substr(0, text.find('\0'));

  Testing::CTestDataPaths paths("/fuzz");
  Testing::CFakePresets presets;
  presets.currentPath = "/fuzz/data/Presets/start.preset";
  CHost host;
  Audio::Plugin::CEditorPresets editor(host);
  Audio::Plugin::EditorPresetObjects objects;
  objects.presets = &presets;
  objects.paths = &paths;
  editor.Connect(objects);
  CCounter modifiedChanges;
  editor.GetModifiedChangedEvent().AddListener(&modifiedChanges);
  if (absolute)
    editor.SetPresetAbsolutePath(path.c_str());
  else
    editor.SetPresetPath(path.c_str());
  editor.GetModifiedChangedEvent().RemoveListener(&modifiedChanges);

  const Core::CCharString current(presets.currentPath.c_str());
  const bool inside = Audio::Plugin::IsInsideFolder(current, paths.GetFactoryPresetsFolder()) ||
                      Audio::Plugin::IsInsideFolder(current, paths.GetUserPresetsFolder());
  KORVA_FUZZ_CHECK(inside);
  const bool taken = editor.IsModified();
  KORVA_FUZZ_CHECK(modifiedChanges.count == (taken ? 1 : 0));
  KORVA_FUZZ_CHECK(taken || presets.currentPath == "/fuzz/data/Presets/start.preset");
  KORVA_FUZZ_CHECK(taken != (host.errors > 0));
  KORVA_FUZZ_CHECK(!taken || presets.currentPath == editor.GetPresetAbsolutePath());
  return 0;
}
