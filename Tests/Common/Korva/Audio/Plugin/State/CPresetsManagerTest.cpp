#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/State/ApplicativeContext.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/System/Files/FileSystem.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/CInstalledThreadLog.h"
#include "Support/TestFolder.h"

namespace Korva::Audio::Plugin {
namespace {

// A plug-in whose whole state is one number, remembering the contexts it saw.
class CFakeOwner : public IPresetsOwner
{
public:
  bool ReadPresetState(const Serialization::IReadDataStream& stream) override
  {
    contexts.push_back(ContextOf(stream.GetContext()));
    return stream.ReadInt("value", value);
  }
  bool WritePresetState(Serialization::IWriteDataStream& stream) override
  {
    contexts.push_back(ContextOf(stream.GetContext()));
    return writeSucceeds && stream.WriteInt("value", value);
  }
  void ResetInputsToDefaults() override
  {
    value = 0;
    ++resets;
  }
  bool CyclesPresetsInBank() const override { return cycle; }
  static std::string ContextOf(const void* context)
  {
    const auto* attributes = static_cast<const Containers::IConstNamedAttributes*>(context);
    const char* text = attributes != nullptr ? attributes->GetValue(kApplicativeContextKey) : nullptr;
    return text != nullptr ? text : "";
  }

  int value = 0;
  int resets = 0;
  bool writeSucceeds = true;
  bool cycle = false;
  std::vector<std::string> contexts;
};

class CPresetsManagerTest : public ::testing::Test
{
protected:
  CPresetsManagerTest() : m_paths(&m_package, Roots()) {}

  SPluginPathRoots Roots() const
  {
    SPluginPathRoots roots;
    roots.moduleFile = m_folder.Join("Trellion.so").c_str();
    roots.preferencesRoot = m_folder.Join("config").c_str();
    roots.documentsRoot = m_folder.Join("Documents").c_str();
    return roots;
  }

  // A preset file whose state is value, at folder / relative.
  static void WritePreset(const std::string& folder, const std::string& relative, int value)
  {
    const std::string path = folder + relative;
    const size_t slash = path.rfind('/');
    ASSERT_TRUE(System::CreateFolderRecursive(path.substr(0, slash).c_str()));
    std::ofstream(path) << "<Preset value=\"" << value << "\"/>";
  }
  std::string Factory() const { return m_paths.GetFactoryPresetsFolder(); }
  std::string User() const { return m_paths.GetUserPresetsFolder(); }

  // Three factory presets; user sub-folders A (2) and B (0), 3 loose files
  // and files that are not presets.
  void MakeTree() const
  {
    WritePreset(Factory(), "Bright.preset", 1);
    WritePreset(Factory(), "Dark.preset", 2);
    WritePreset(Factory(), "Default.preset", 3);
    WritePreset(User(), "A/One.preset", 11);
    WritePreset(User(), "A/Two.preset", 12);
    ASSERT_TRUE(System::CreateFolderRecursive((User() + "B").c_str()));
    WritePreset(User(), "Loose1.preset", 21);
    WritePreset(User(), "Loose2.preset", 22);
    WritePreset(User(), "Loose3.preset", 23);
    WritePreset(User(), "Upper.PRESET", 99);
    WritePreset(User(), "Backup.preset.bak", 99);
  }

  static std::string Name(IPresetsManager& manager)
  {
    char* name = manager.GetCurrentPresetName();
    std::string result(name);
    delete[] name;
    return result;
  }

  Korva::Testing::CTestFolder m_folder;
  CPackageInfo m_package{"Vantrel Audio", "Title", ""};
  CAudioPluginDllFilePaths m_paths;
  CFakeOwner m_owner;
};

TEST_F(CPresetsManagerTest, BankNumbering)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  ASSERT_EQ(manager.GetFactoryPresets().GetCount(), 3);
  ASSERT_EQ(manager.GetUserPresets().GetCount(), 5);
  EXPECT_EQ(manager.GetBankCount(), 4);
  struct SBank
  {
    int bank;
    int first;
    int end;
  };
  for (const SBank& bank : {SBank{0, 0, 3}, SBank{1, 3, 5}, SBank{2, 5, 5}, SBank{3, 5, 8}})
  {
    int first = -1;
    int end = -1;
    ASSERT_TRUE(manager.GetBankRange(bank.bank, first, end));
    EXPECT_EQ(first, bank.first) << bank.bank;
    EXPECT_EQ(end, bank.end) << bank.bank;
  }
  const Containers::IFolder<int>& user = manager.GetUserPresetsFolder();
  ASSERT_EQ(user.GetSubFolders().GetCount(), 2);
  EXPECT_STREQ(user.GetSubFolders().GetAt(0)->GetName(), "A");
  EXPECT_EQ(user.GetSubFolders().GetAt(0)->GetItems().GetCount(), 2);
  EXPECT_EQ(user.GetItems().GetCount(), 3);
  EXPECT_STREQ(manager.GetUserPresets().GetAt(2)->GetName(), "Loose1");

  ASSERT_TRUE(manager.LoadPresetByIndex(6));
  EXPECT_EQ(m_owner.value, 22);
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 6);
  EXPECT_EQ(manager.GetCurrentBank(), 3);
  EXPECT_EQ(manager.GetIndexInBank(), 1);
  EXPECT_EQ(Name(manager), "Loose2");
  ASSERT_TRUE(manager.LoadPresetByIndex(1));
  EXPECT_EQ(manager.GetCurrentBank(), 0);
  EXPECT_EQ(manager.GetIndexInBank(), 1);
}

TEST_F(CPresetsManagerTest, SteppingWraps)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  manager.LoadPreviousPreset(); // no current preset: -2 becomes the last one
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 7);
  EXPECT_EQ(m_owner.value, 23);
  manager.LoadNextPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  EXPECT_EQ(m_owner.value, 1);
  manager.LoadPreviousPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 7);
}

// The tree of MakeTree: factory 0-2, bank 1 = 3-4, bank 2 empty (starts at
// 5), bank 3 = 5-7; each preset's state tells which file was loaded.
constexpr int kValueOf[] = {1, 2, 3, 11, 12, 21, 22, 23};

TEST_F(CPresetsManagerTest, PresetAndBankSteps)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct SStep
  {
    bool bank; // StepBank, else StepPreset
    bool cycle;
    int current; // -1: no current preset
    int step;
    int expected;
  };
  const SStep steps[] = {
      // Over the whole list without cycling, also from no preset and with
      // steps near the int limits.
      {false, false, 7, 1, 0},
      {false, false, 0, -1, 7},
      {false, false, -1, -1, 7},
      {false, false, 7, kMax, 0},
      {false, false, 0, kMin, 7},
      // Cycling wraps within the current bank.
      {false, true, 7, 1, 5},
      {false, true, 5, -1, 7},
      {false, true, 2, 1, 0},
      {false, true, 4, 1, 3},
      {false, true, 3, 5, 4},
      {false, true, 6, kMax, 7}, // 5 + (2^31 mod 3)
      {false, true, -1, -1, 7}, // no current preset: the whole list
      {false, true, -1, 1, 0},
      // Banks: the first preset of the next one, skipping the empty bank 2.
      {true, false, 3, 1, 5},
      {true, false, 1, 2, 5},
      {true, false, 5, -1, 3},
      {true, false, 4, -1, 0},
      {true, false, 0, -1, 5},
      {true, false, 0, 1, 3},
      {true, false, 5, 1, 0},
      {true, false, -1, 1, 0},
      {true, false, 3, -4, 3}, // back to its own bank: stays
      {true, false, 7, kMax, 5},
  };
  for (const SStep& step : steps)
  {
    m_owner.cycle = step.cycle;
    if (step.current >= 0)
      ASSERT_TRUE(manager.LoadPresetByIndex(step.current));
    else
      manager.SetCurrentPresetPath("");
    ASSERT_EQ(manager.GetCurrentPresetIndex(), step.current);
    m_owner.value = 0;
    if (step.bank)
      manager.StepBank(step.current, step.step);
    else
      manager.StepPreset(step.current, step.step);
    const std::string label = std::string(step.bank ? "bank " : "preset ") + (step.cycle ? "cycling " : "") +
                              std::to_string(step.current) + " by " + std::to_string(step.step);
    EXPECT_EQ(manager.GetCurrentPresetIndex(), step.expected) << label;
    EXPECT_EQ(m_owner.value, kValueOf[step.expected]) << label;
  }

  // Next and previous follow the owner's option.
  m_owner.cycle = true;
  ASSERT_TRUE(manager.LoadPresetByIndex(4));
  manager.LoadNextPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 3);
  manager.LoadPreviousPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 4);
}

// A preset that does not load (a file made elsewhere in an encoding not
// read, a damaged one) is passed over by the steps, and said: stepping onto
// it again and again never got past it.
TEST_F(CPresetsManagerTest, StepsPassOverAPresetThatDoesNotLoad)
{
  MakeTree();
  std::ofstream(Factory() + "Dark.preset") << "<?xml version=\"1.0\" encoding=\"x-unknown\"?><Preset value=\"2\"/>";
  CPresetsManager manager(m_paths, m_owner);
  ASSERT_TRUE(manager.LoadPresetByIndex(0));
  {
    const Korva::Testing::CInstalledThreadLog log;
    manager.LoadNextPreset();
    EXPECT_EQ(manager.GetCurrentPresetIndex(), 2);
    EXPECT_EQ(m_owner.value, 3);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Preset \"Dark\" passed over: it could not be loaded (the "
                                                    "document's encoding \"x-unknown\" is not one this program "
                                                    "reads)"});
    manager.LoadPreviousPreset();
    EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
    EXPECT_EQ(m_owner.value, 1);
  }
  // Nothing else in the bank loads: the state stays, each other preset
  // tried once.
  for (const char* name : {"Bright.preset", "Default.preset"})
    std::ofstream(Factory() + name) << "<Preset value=";
  m_owner.cycle = true;
  const Korva::Testing::CInstalledThreadLog log;
  manager.LoadNextPreset();
  EXPECT_EQ(m_owner.value, 1);
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(CPresetsManagerTest, NoPresetsAtAll)
{
  CPresetsManager manager(m_paths, m_owner);
  EXPECT_EQ(manager.GetFactoryPresets().GetCount(), 0);
  EXPECT_TRUE(manager.LoadPresetByIndex(5));
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  manager.LoadNextPreset();
  manager.LoadPreviousPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  EXPECT_TRUE(m_owner.contexts.empty());
  EXPECT_EQ(Name(manager), "Default Settings");

  // Bank steps land on preset 0 of the factory bank; cycling steps have no
  // range to wrap in and load nothing.
  manager.SetCurrentPresetPath("");
  manager.StepBank(-1, 1);
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  manager.StepBank(0, -3);
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  m_owner.cycle = true;
  manager.SetCurrentPresetPath("");
  manager.StepPreset(0, 1);
  manager.StepPreset(0, -1);
  EXPECT_EQ(manager.GetCurrentPresetIndex(), -1);
  manager.LoadNextPreset();
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 0);
  EXPECT_TRUE(m_owner.contexts.empty());
}

TEST_F(CPresetsManagerTest, DefaultPresetSavedAndLoadedInTheInitContext)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  m_owner.value = 42;
  ASSERT_TRUE(manager.SaveDefaultPreset());
  EXPECT_EQ(m_owner.contexts.back(), "Init");
  EXPECT_TRUE(System::FileExists((User() + "Default.preset").c_str()));
  EXPECT_EQ(manager.GetUserPresets().GetCount(), 6);

  m_owner.value = 0;
  EXPECT_TRUE(manager.LoadDefaultPreset());
  EXPECT_EQ(m_owner.value, 42);
  EXPECT_EQ(m_owner.contexts.back(), "Init");
  char* initPath = manager.GetInitPresetPath();
  EXPECT_EQ(std::string(initPath), User() + "Default.preset");
  delete[] initPath;

  // Saving without a context to the default path, or to the path last
  // loaded as "Init", writes "Init" too.
  ASSERT_TRUE(manager.SavePreset((User() + "./Default.preset").c_str(), nullptr));
  EXPECT_EQ(m_owner.contexts.back(), "Init");

  // Without the user default the factory "Default" is the default preset;
  // without either the inputs are reset.
  manager.DeleteDefaultPreset();
  EXPECT_TRUE(manager.LoadDefaultPreset());
  EXPECT_EQ(m_owner.value, 3);
  ASSERT_TRUE(System::RemoveFile((Factory() + "Default.preset").c_str()));
  CPresetsManager bare(m_paths, m_owner);
  EXPECT_TRUE(bare.LoadDefaultPreset());
  EXPECT_EQ(m_owner.resets, 1);
}

TEST_F(CPresetsManagerTest, PresetPathRuleFollowsTheFactoryDefault)
{
  {
    CPresetsManager loose(m_paths, m_owner);
    EXPECT_EQ(loose.ResolvePresetPathRule(2), 0);
    EXPECT_EQ(loose.ResolvePresetPathRule(1), 1);
  }
  WritePreset(Factory(), "Factory Presets/Default.preset", 1);
  CPresetsManager nested(m_paths, m_owner);
  EXPECT_EQ(nested.ResolvePresetPathRule(2), 1);
  EXPECT_EQ(nested.ResolvePresetPathRule(0), 0);
}

TEST_F(CPresetsManagerTest, DefaultInASubFolderIsNotTheDefault)
{
  WritePreset(User(), "A/Default.preset", 5);
  CPresetsManager manager(m_paths, m_owner);
  EXPECT_TRUE(manager.LoadDefaultPreset());
  EXPECT_EQ(m_owner.resets, 1);
}

TEST_F(CPresetsManagerTest, SaveKeepsTheCallersPathAndFindsTheIndexNormalised)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  const std::string unnormalised = User() + "A//./Three.preset";
  m_owner.value = 13;
  ASSERT_TRUE(manager.SavePreset(unnormalised.c_str(), nullptr));
  EXPECT_EQ(m_owner.contexts.back(), "Preset");
  char* path = manager.GetCurrentPresetPath();
  EXPECT_EQ(std::string(path), unnormalised);
  delete[] path;
  EXPECT_EQ(Name(manager), "Three");
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 4); // One, Three, Two: bank 1 starts at 3
  EXPECT_EQ(manager.GetCurrentBank(), 1);
}

TEST_F(CPresetsManagerTest, FailuresChangeNothing)
{
  MakeTree();
  CPresetsManager manager(m_paths, m_owner);
  ASSERT_TRUE(manager.LoadPresetByIndex(1));
  WritePreset(User(), "Broken.preset", 0);
  std::ofstream(User() + "Broken.preset") << "<Preset value=";
  EXPECT_FALSE(manager.LoadPreset((User() + "Broken.preset").c_str(), nullptr));
  EXPECT_FALSE(manager.LoadPreset((User() + "Missing.preset").c_str(), nullptr));
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 1);
  EXPECT_EQ(Name(manager), "Dark");

  // A save that fails (the state, or the file) leaves the preset before
  // as the current one.
  m_owner.writeSucceeds = false;
  EXPECT_FALSE(manager.SavePreset((User() + "Never.preset").c_str(), nullptr));
  EXPECT_FALSE(System::FileExists((User() + "Never.preset").c_str()));
  EXPECT_STREQ(manager.GetLastSaveError().GetString(), "the plug-in's state could not be written");
  EXPECT_EQ(Name(manager), "Dark");
  EXPECT_EQ(manager.GetCurrentPresetIndex(), 1);
  m_owner.writeSucceeds = true;
  EXPECT_FALSE(manager.SavePreset((User() + "NoSuchFolder/Never.preset").c_str(), nullptr));
  EXPECT_STREQ(manager.GetLastSaveError().GetString(), "No such file or directory");
  EXPECT_EQ(Name(manager), "Dark");
  char* current = manager.GetCurrentPresetPath();
  EXPECT_EQ(std::string(current).find("Never"), std::string::npos) << current;
  delete[] current;
  ASSERT_TRUE(manager.SavePreset((User() + "Saved.preset").c_str(), nullptr));
  EXPECT_STREQ(manager.GetLastSaveError().GetString(), "");

  // A path outside both folders: index -1, named after the file.
  const std::string outside = m_folder.Join("elsewhere.preset");
  std::ofstream(outside) << "<Preset value=\"7\"/>";
  EXPECT_TRUE(manager.LoadPreset(outside.c_str(), nullptr));
  EXPECT_EQ(manager.GetCurrentPresetIndex(), -1);
  EXPECT_EQ(Name(manager), "elsewhere");
}

} // namespace
} // namespace Korva::Audio::Plugin
