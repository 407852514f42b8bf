/*
 * Checks saving and loading of preset files against live plug-in instances, our test module's and
 * the JUCE-built peer's. A test puts known values into one instance, lets CVST3PresetFile write
 * them to a temporary folder, then loads the file into a second instance or tries unusable files
 * on the first. Results are judged from outside: by the raw state bytes the plug-in gives back,
 * the names and bytes on disk, and the messages logged. A preset file has to be attached to a
 * component and controller before it can load or save.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/TestFolder.h"

#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Presets/CVST3PresetFile.h"
#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using Bytes = std::vector<unsigned char>;
using KorvaTests::VST3::STestParam;

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string Slurp(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces what the file held; with no bytes it still creates a file of length zero, which the
// "empty" case needs. The stream closes on return, so a load that follows sees the whole content.
void Spill(const std::string& path, const Bytes& bytes)
{
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder that cannot be opened gives an empty list. The order is whatever readdir yields, so
// compare directly only where a single entry is expected.
std::vector<std::string> FolderEntries(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str()); dir != nullptr)
  {
    while (const dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// The state as raw bytes in a string. It is built from iterators because the state holds binary
// numbers, and a zero byte must not end it.
std::string ComponentState(Steinberg::Vst::IComponent& component)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
  EXPECT_EQ(component.getState(stream.Get()), Steinberg::kResultOk);
  return std::string(stream->GetData().begin(), stream->GetData().end());
}

// The controller's own state, separate from the component state that setComponentState mirrors
// into it.
std::string ControllerState(Steinberg::Vst::IEditController& controller)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
  EXPECT_EQ(controller.getState(stream.Get()), Steinberg::kResultOk);
  return std::string(stream->GetData().begin(), stream->GetData().end());
}

Steinberg::FUID ClassIdOf(const SInstance& instance)
{
  Steinberg::FUID id;
  EXPECT_TRUE(id.fromString(instance.classIdText.c_str()));
  return id;
}

// Our test module with two parameters (component state: their values) and
// a controller state of its own.
class CVST3PresetFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The parameters and controller state are configured before the instance is created, so that
    // it starts with them.
    m_module = STestModule::Open();
    ASSERT_NE(m_module.control, nullptr);
    for (Steinberg::Vst::ParamID id : {0u, 1u})
    {
      // Ids 0 and 1 stand in the same order as the two doubles SetValues writes: gain first, then
      // mix.
      STestParam param;
      param.id = id;
      param.title = id == 0 ? "Gain" : "Mix";
      m_module.control->config.params.push_back(param);
    }
    m_module.control->config.controllerState = "controller v1";
    m_instance = SInstance::Create(*m_module.module);
    ASSERT_TRUE(m_instance.controller);
    SetValues(m_instance, 0.25, 0.75);
    m_file = std::make_unique<CVST3PresetFile>(ClassIdOf(m_instance), &m_log);
    m_file->AttachPlugin(m_instance.component.Get(), m_instance.controller.Get());
  }
  void TearDown() override
  {
    // Detached first, because the preset file was given plain pointers into the instance.
    // AFailedSaveKeepsThePreviousFile has detached already, so a second detach has to be harmless.
    m_file->DetachPlugin();
    m_instance.Terminate();
  }
  // Builds the test module's component state by hand: a 4-byte count, then one double per
  // parameter, 4 + 2 * 8 = 20 bytes, with gain at offset 4 and mix at 12. Controller and component
  // both get it, as a host does, so the two agree.
  static void SetValues(SInstance& instance, double gain, double mix)
  {
    std::string state(4 + 2 * sizeof(double), '\0');
    const Steinberg::int32 count = 2;
    std::memcpy(state.data(), &count, 4);
    std::memcpy(state.data() + 4, &gain, sizeof gain);
    std::memcpy(state.data() + 4 + sizeof gain, &mix, sizeof mix);
    TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(state.data(), state.size()));
    ASSERT_EQ(instance.component->setState(stream.Get()), Steinberg::kResultOk);
    // A second stream over the same bytes, since the component's read has moved the first one's
    // position.
    TVST3Ptr<CVST3MemoryStream> mirrored(new CVST3MemoryStream(state.data(), state.size()));
    instance.controller->setComponentState(mirrored.Get());
  }

  // Members are destroyed in reverse order: the preset file goes before the log and the instance
  // it points to, and the module goes after the instance made from it.
  STestModule m_module;
  SInstance m_instance;
  CoreUtilities::CMemMessageLog m_log;
  std::unique_ptr<CVST3PresetFile> m_file;
  CTestFolder m_folder;
};

TEST_F(CVST3PresetFileTest, SavesBothStatesAndAnotherInstanceLoadsThem)
{
  const std::string path = m_folder.Join("Preset.vstpreset");
  ASSERT_TRUE(m_file->SaveFile(path.c_str()));
  // The preset is the sole entry, so saving leaves no temporary file beside it.
  EXPECT_EQ(FolderEntries(m_folder.GetPath()), std::vector<std::string>{"Preset.vstpreset"});

  const std::string bytes = Slurp(path);
  SVST3Preset preset;
  ASSERT_EQ(ReadVST3Preset(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), preset),
            EVST3PresetError::kNone);
  EXPECT_EQ(preset.classId, m_instance.classIdText);
  ASSERT_NE(preset.Find("Comp"), nullptr);
  ASSERT_NE(preset.Find("Cont"), nullptr);
  EXPECT_EQ(std::string(preset.Find("Comp")->data.begin(), preset.Find("Comp")->data.end()),
            ComponentState(*m_instance.component.Get()));
  EXPECT_EQ(std::string(preset.Find("Cont")->data.begin(), preset.Find("Cont")->data.end()), "controller v1");

  // The second instance now starts without this text, so "controller v1" can reach it just through
  // the file.
  m_module.control->config.controllerState.clear();
  SInstance second = SInstance::Create(*m_module.module);
  CVST3PresetFile secondFile(ClassIdOf(second));
  secondFile.AttachPlugin(second.component.Get(), second.controller.Get());
  ASSERT_TRUE(secondFile.LoadFile(path.c_str()));
  EXPECT_EQ(ComponentState(*second.component.Get()), ComponentState(*m_instance.component.Get()));
  // The controller's value shows that the load mirrored the component state into it too, not just
  // into the component.
  EXPECT_DOUBLE_EQ(second.controller->getParamNormalized(1), 0.75);
  EXPECT_EQ(ControllerState(*second.controller.Get()), "controller v1");
  secondFile.DetachPlugin();
  // The second preset file was made without a log, so this count speaks for the save.
  EXPECT_EQ(m_log.GetMessageCount(), 0);
}

// Each refused file changes nothing in the plug-in and leaves a message
// naming the file.
TEST_F(CVST3PresetFileTest, RefusedFilesReachNothingOfThePlugin)
{
  SVST3Preset good;
  ASSERT_TRUE(m_file->Capture(good));
  SVST3Preset otherClass = good;
  // 32 valid hex digits, so the file parses and is refused for its class, not its format.
  otherClass.classId = std::string(32, 'A');
  SVST3Preset noComponent = good;
  // Counts on Capture putting the component chunk first.
  noComponent.chunks.erase(noComponent.chunks.begin());
  Bytes cut = WriteVST3Preset(good);
  // The chunk list ends the file, so losing 3 bytes cuts into its last 20-byte entry.
  cut.resize(cut.size() - 3);
  struct SCase
  {
    const char* name;
    Bytes bytes;
    bool write;
  };
  const SCase cases[] = {
      {"missing", {}, false},
      {"empty", {}, true},
      {"another class", WriteVST3Preset(otherClass), true},
      {"no component state", WriteVST3Preset(noComponent), true},
      {"chunk list cut", cut, true},
  };
  // Differs from the 0.25 and 0.75 captured above, so a refused file that still got through to the
  // plug-in would show.
  SetValues(m_instance, 0.5, 0.5);
  const std::string before = ComponentState(*m_instance.component.Get());
  for (const SCase& test : cases)
  {
    const std::string path = m_folder.Join(std::string(test.name) + ".vstpreset");
    if (test.write)
      Spill(path, test.bytes);
    // The count before the load is also the index of the message the load adds, which is how its
    // text is fetched below.
    const int messages = m_log.GetMessageCount();
    EXPECT_FALSE(m_file->LoadFile(path.c_str())) << test.name;
    EXPECT_EQ(ComponentState(*m_instance.component.Get()), before) << test.name;
    EXPECT_DOUBLE_EQ(m_instance.controller->getParamNormalized(0), 0.5) << test.name;
    ASSERT_EQ(m_log.GetMessageCount(), messages + 1) << test.name;
    EXPECT_NE(std::strstr(m_log.GetMessageText(messages), path.c_str()), nullptr) << test.name;
  }
}

TEST_F(CVST3PresetFileTest, AFailedSaveKeepsThePreviousFile)
{
  const std::string path = m_folder.Join("Kept.vstpreset");
  ASSERT_TRUE(m_file->SaveFile(path.c_str()));
  const std::string saved = Slurp(path);
  // A target whose folder is gone cannot be written: reported, nothing made.
  EXPECT_FALSE(m_file->SaveFile(m_folder.Join("gone/Preset.vstpreset").c_str()));
  // One message in all: the good save logged nothing and the failed one logged once.
  EXPECT_EQ(m_log.GetMessageCount(), 1);
  // Detached from its plug-in, the file neither loads nor saves and the file
  // on disk stays as it was.
  m_file->DetachPlugin();
  EXPECT_FALSE(m_file->SaveFile(path.c_str()));
  EXPECT_FALSE(m_file->LoadFile(path.c_str()));
  EXPECT_EQ(Slurp(path), saved);
  // Neither the failed save nor the detached one left anything behind.
  EXPECT_EQ(FolderEntries(m_folder.GetPath()), std::vector<std::string>{"Kept.vstpreset"});
  EXPECT_STREQ(m_file->GetFileFilter(), "*.vstpreset");
  EXPECT_NE(std::strstr(m_file->GetDefaultFolder(), "/Audio"), nullptr);
}

// The JUCE-built peer: a file we write from its state gives a fresh instance
// the same parameter values through the peer's own state loading.
TEST(CVST3PresetFileJucePeer, AFileWeWriteRestoresThePeersParameters)
{
  std::string error;
  // Declared before the instances, so the module is released after them.
  auto module = CVST3Module::Open(KORVA_JUCE_VST3_PEER, &error);
  ASSERT_NE(module, nullptr) << error;
  SInstance first = SInstance::Create(*module);
  ASSERT_TRUE(first.controller);
  // Stays at this value if no parameter is titled "Gain", and the assertion after the loop then
  // stops the test.
  Steinberg::Vst::ParamID gain = Steinberg::Vst::kNoParamId;
  for (Steinberg::int32 i = 0; i < first.controller->getParameterCount(); ++i)
  {
    Steinberg::Vst::ParameterInfo info{};
    if (first.controller->getParameterInfo(i, info) == Steinberg::kResultOk && ToUTF8(info.title) == "Gain")
      gain = info.id;
  }
  ASSERT_NE(gain, Steinberg::Vst::kNoParamId);
  ASSERT_EQ(first.controller->setParamNormalized(gain, 0.75), Steinberg::kResultOk);

  CTestFolder folder;
  const std::string path = folder.Join("Peer.vstpreset");
  CVST3PresetFile firstFile(ClassIdOf(first));
  firstFile.AttachPlugin(first.component.Get(), first.controller.Get());
  ASSERT_TRUE(firstFile.SaveFile(path.c_str()));
  // The peer stores the plain value, twice the normalised one: 0.75 becomes 1.5. Finding it in the
  // component state shows that a value set on the controller got there.
  EXPECT_NE(ComponentState(*first.component.Get()).find("id=\"gain\" value=\"1.5\""), std::string::npos);

  SInstance second = SInstance::Create(*module);
  // A fresh instance that already stood at 0.75 would make the check after the load prove nothing.
  EXPECT_NE(second.controller->getParamNormalized(gain), 0.75);
  CVST3PresetFile secondFile(ClassIdOf(second));
  secondFile.AttachPlugin(second.component.Get(), second.controller.Get());
  ASSERT_TRUE(secondFile.LoadFile(path.c_str()));
  EXPECT_DOUBLE_EQ(second.controller->getParamNormalized(gain), 0.75);
  EXPECT_EQ(ComponentState(*second.component.Get()), ComponentState(*first.component.Get()));
  firstFile.DetachPlugin();
  secondFile.DetachPlugin();
}
} // namespace
} // namespace Korva::Testing::VST3
