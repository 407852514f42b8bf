// Preset files: the document a user or a host hands to the presets manager,
// read into a plug-in whose state is its MIDI controller's sections
// ("MIDIInputSettings", "MIDIOutputSettings" and the four triggers). A file
// that loads and whose root is <Preset> becomes the current preset (named
// after the file, outside the lists); any other document is refused and leaves
// the current preset as it was. The settings stay in range, and saving the
// preset again writes one that loads back to the same state.

#include "FuzzCheck.h"

#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TVectorSerializer.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace Korva::Audio::Plugin;
namespace Serialization = Korva::Serialization;

// Holds the state a preset stands for: one controller, which the two overrides read from and write
// to a stream. The fuzzer looks at it past the manager, through CheckRanges and StateText.
class CControllerOwner : public IPresetsOwner
{
public:
  bool ReadPresetState(const Serialization::IReadDataStream& stream) override
  {
    Serialization::TVectorDeSerializer inputs(&controller.GetInputSettingItems().GetItems(), "setting");
    Serialization::TVectorDeSerializer outputs(&controller.GetOutputSettingItems().GetItems(), "setting");
    bool ok = stream.ReadObject("MIDIInputSettings", inputs);
    // The read comes before "&& ok", so a section that failed earlier does not keep the later ones
    // from being read; with the operands swapped, the first failure would skip all the rest.
    ok = stream.ReadObject("MIDIOutputSettings", outputs) && ok;
    ok = stream.ReadObject("MIDINextPresetSetting", controller.GetNextPresetTriggerItem()) && ok;
    ok = stream.ReadObject("MIDIPrevPresetSetting", controller.GetPrevPresetTriggerItem()) && ok;
    ok = stream.ReadObject("MIDINextBankSetting", controller.GetNextBankTriggerItem()) && ok;
    ok = stream.ReadObject("MIDIPrevBankSetting", controller.GetPrevBankTriggerItem()) && ok;
    return ok;
  }
  bool WritePresetState(Serialization::IWriteDataStream& stream) override
  {
    const Serialization::TVectorSerializer inputs(&controller.GetInputSettingItems().GetItems(), "setting");
    const Serialization::TVectorSerializer outputs(&controller.GetOutputSettingItems().GetItems(), "setting");
    // The section names must match those in ReadPresetState, or a saved preset would not load back
    // to the same state.
    bool ok = stream.WriteObject("MIDIInputSettings", inputs);
    ok = stream.WriteObject("MIDIOutputSettings", outputs) && ok;
    ok = stream.WriteObject("MIDINextPresetSetting", controller.GetNextPresetTriggerItem()) && ok;
    ok = stream.WriteObject("MIDIPrevPresetSetting", controller.GetPrevPresetTriggerItem()) && ok;
    ok = stream.WriteObject("MIDINextBankSetting", controller.GetNextBankTriggerItem()) && ok;
    ok = stream.WriteObject("MIDIPrevBankSetting", controller.GetPrevBankTriggerItem()) && ok;
    return ok;
  }
  // Resets nothing: the controller keeps the values it has.
  void ResetInputsToDefaults() override {}

  void CheckRanges() const
  {
    const auto& inputs = controller.GetInputCCSettings();
    for (int index = 0; index < inputs.GetCount(); ++index)
    {
      const IMIDICCSetting& setting = *inputs.GetAt(index);
      KORVA_FUZZ_CHECK(setting.GetChannel() >= 0 && setting.GetChannel() <= 16);
      // The upper limit depends on the setting's own type, unlike the triggers below, whose
      // numbers all end at 127.
      KORVA_FUZZ_CHECK(setting.GetNumber() >= 0 && setting.GetNumber() <= GetMIDICCNumberLimit(setting.GetType()));
    }
    const IMIDIActionTriggerSetting* triggers[] = {&controller.GetNextPresetTrigger(),
                                                   &controller.GetPrevPresetTrigger(), &controller.GetNextBankTrigger(),
                                                   &controller.GetPrevBankTrigger()};
    for (const IMIDIActionTriggerSetting* trigger : triggers)
    {
      KORVA_FUZZ_CHECK(trigger->GetChannel() >= 0 && trigger->GetChannel() <= 16);
      KORVA_FUZZ_CHECK(trigger->GetNumber() >= 0 && trigger->GetNumber() <= 127);
    }
  }

  // The state as XML text, so that two owners can be compared with one string comparison.
  // SaveToString hands over an array, which is copied and then freed here.
  std::string StateText()
  {
    Serialization::CXmlDataObject document("Preset", 0);
    KORVA_FUZZ_CHECK(WritePresetState(document));
    char* text = nullptr;
    KORVA_FUZZ_CHECK(document.SaveToString(text));
    std::string result(text);
    delete[] text;
    return result;
  }

  CMIDIController controller{3, 1};
};

// A private folder for the files of this process, removed at exit.
const std::string& WorkFolder()
{
  // Built on the first call and kept for the whole process, so every input reuses the same folder.
  static const std::string folder = [] {
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char pattern[] = "/tmp/korva-preset-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    KORVA_FUZZ_CHECK(made != nullptr);
    std::string path(made);
    // The exit handler cannot capture, so it needs a static. It cannot use the folder string,
    // which is finished after the handler is registered and so destroyed before it runs; this copy
    // is built earlier and outlives the handler.
    static std::string removal = path;
    std::atexit([] {
      std::remove((removal + "/fuzz.preset").c_str());
      std::remove((removal + "/again.preset").c_str());
      // rmdir takes only an empty folder, so each file the fuzzer writes there has to be removed
      // first.
      rmdir(removal.c_str());
    });
    return path;
  }();
  return folder;
}

// No preset folders: every file lies outside the lists.
const CAudioPluginDllFilePaths& Paths()
{
  static const CAudioPluginDllFilePaths paths = [] {
    SPluginPathRoots roots;
    roots.moduleFile = (WorkFolder() + "/Trellion.so").c_str();
    return CAudioPluginDllFilePaths(nullptr, roots);
  }();
  return paths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = WorkFolder() + "/fuzz.preset";
  // Opening with "wb" empties the file, so nothing of a longer earlier input stays behind. An
  // empty input writes 0 of 0 bytes and passes the check.
  FILE* file = std::fopen(path.c_str(), "wb");
  KORVA_FUZZ_CHECK(file != nullptr);
  KORVA_FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  // Declared before the manager that refers to it, so it is destroyed after it.
  CControllerOwner owner;
  CPresetsManager manager(Paths(), owner);
  Serialization::CXmlDataObject probe("Preset", 0);
  // The expected answer, worked out without the manager: well-formed XML under another root counts
  // as refused, just like text that does not parse.
  const bool parses = probe.LoadFromFile(path.c_str()) && probe.GetRootName() == CPresetsManager::kPresetRootName;
  manager.LoadPreset(path.c_str(), nullptr);
  // Checked before the early return, so refused documents are covered too.
  owner.CheckRanges();
  char* current = manager.GetCurrentPresetPath();
  // Holds both ways: an accepted file must be the current preset, and a refused one must not be.
  KORVA_FUZZ_CHECK((std::strcmp(current, path.c_str()) == 0) == parses);
  delete[] current;
  if (!parses)
    return 0;
  KORVA_FUZZ_CHECK(manager.GetCurrentPresetIndex() == -1);
  char* name = manager.GetCurrentPresetName();
  KORVA_FUZZ_CHECK(std::strcmp(name, "fuzz") == 0);
  delete[] name;

  const std::string again = WorkFolder() + "/again.preset";
  KORVA_FUZZ_CHECK(manager.SavePreset(again.c_str(), nullptr));
  // A new owner and manager, so the state compared below can come only from the saved file, not
  // from the first load.
  CControllerOwner reloaded;
  CPresetsManager second(Paths(), reloaded);
  KORVA_FUZZ_CHECK(second.LoadPreset(again.c_str(), nullptr));
  KORVA_FUZZ_CHECK(reloaded.StateText() == owner.StateText());
  return 0;
}
