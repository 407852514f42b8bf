// A fake host drives a plug-in made from a core through every member of its
// plug-in and processor faces, the way a cell of the product or a shell does.
#include "Support/CFakePluginEditor.h"
#include "Common/Korva/Audio/Plugin/CTestPluginHost.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginCoreWrapper.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/FileSystem.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CEventCounter;
using Testing::CTestHost;

// An editor that records what the host's editor face asked of it.
class CRecordingEditor : public Testing::CFakeEditor
{
public:
  // The log goes to the base class, whose pause and resume counts the state lock tests read. The
  // fields below hold what this class overrides.
  explicit CRecordingEditor(Testing::SEditorLog& log) : CFakeEditor(log) {}
  // The parent is stored before it is judged, so openedIn also shows a refused null. The result is
  // true for any other pointer, which is never dereferenced here.
  bool Open(void* parent) override
  {
    openedIn = parent;
    return parent != nullptr;
  }
  void Show(bool visible) override { shown = visible; }
  void Close() override { ++closes; }
  // Reached through the editor face's SetScaleFactor. The factor is recorded even when it is
  // refused: 2.0 gives true, 0.0 or less gives false.
  bool SetHostZoom(double zoom) override
  {
    hostZoom = zoom;
    return zoom > 0.0;
  }
  Core::C2DSize GetSize() override { return {640, 480}; }

  void* openedIn = nullptr;
  bool shown = false;
  int closes = 0;
  double hostZoom = 0.0;
};

// A plug-in with data paths and an editor, prepared and run once.
struct SHostedPlugin
{
  // Members are built in their order of declaration, not in the order written here: folder and
  // package must exist before paths, and paths and log before host. Editor(log) runs while host is
  // being built and sets the editor member on the way.
  SHostedPlugin() : package("Korva Tests", "Faces", ""), paths(&package, Roots(folder)), host(&paths, Editor(log))
  {
    // The tests save their user presets here, so the folder is made before any of them runs.
    EXPECT_TRUE(System::CreateFolderRecursive(paths.GetUserPresetsFolder()));
    host.Run(0.5f);
  }
  // Creates the editor that is passed to the host and keeps a plain pointer to it, so that a test
  // can compare what the host asked with what arrived. Nothing in this struct deletes it.
  CRecordingEditor* Editor(Testing::SEditorLog& editorLog)
  {
    editor = new CRecordingEditor(editorLog);
    return editor;
  }
  // Static, since it runs in the initialiser list while most members are not built yet; it uses
  // only the folder it is given.
  static SPluginPathRoots Roots(const Korva::Testing::CTestFolder& folder)
  {
    return Testing::TestPathRoots(folder, "Faces.so");
  }
  // The name is appended directly, so the folder path has to end in a separator. Without one the
  // file would land beside the folder and a rescan would not find it.
  std::string UserPreset(const char* name) const { return std::string(paths.GetUserPresetsFolder()) + name; }

  Korva::Testing::CTestFolder folder;
  CPackageInfo package;
  CAudioPluginDllFilePaths paths;
  Testing::SEditorLog log;
  // Must stay declared before host: its nullptr initialiser then runs first and Editor()
  // overwrites it. Declared after host, it would be reset to null once the editor was already
  // stored.
  CRecordingEditor* editor = nullptr;
  // Last, so it is destroyed first, while the paths and the log it was given are still alive.
  CTestHost host;
};

// One row of the tables below: the name goes into the failure trace, and drive gets a plug-in of
// its own to act on.
struct SMemberCase
{
  const char* member;
  std::function<void(SHostedPlugin&)> drive;
};

// Each row checks one or more members through the plug-in face and compares with the fixture's
// core, internals or editor behind it. A failed ASSERT leaves only its own lambda, so the rows
// after it still run.
TEST(CAudioPluginFromCoreFaces, EveryMemberOfThePluginFace)
{
  const SMemberCase cases[] = {
      {"GetProductInfo",
       [](SHostedPlugin& p) { EXPECT_EQ(&p.host.plugin.GetProductInfo(), &p.host.core->GetProductInfo()); }},
      {"GetTypeName", [](SHostedPlugin& p) { EXPECT_STREQ(p.host.plugin.GetTypeName(), "Built-In"); }},
      {"GetAudioProcessor", [](SHostedPlugin& p) { EXPECT_EQ(&p.host.plugin.GetAudioProcessor(), &p.host.processor); }},
      {"GetEditor",
       [](SHostedPlugin& p) {
         // The face is compared by effect with the recording editor behind it: the width 640 comes
         // from its GetSize, and the size event must be the very same object.
         IPluginEditor* editor = p.host.plugin.GetEditor();
         ASSERT_NE(editor, nullptr);
         EXPECT_EQ(editor->GetSize().width, 640);
         EXPECT_EQ(&editor->GetSizeChangedEvent(), &p.editor->sizeChanged);
         // Any non-null address will do as a parent window, because the recording editor only
         // stores and compares it.
         int parent = 0;
         EXPECT_TRUE(editor->Open(&parent));
         EXPECT_EQ(p.editor->openedIn, &parent);
         // The test never calls Show, so the face itself has to show the editor as part of Open.
         EXPECT_TRUE(p.editor->shown) << "opened and shown";
         EXPECT_TRUE(editor->SetScaleFactor(2.0));
         EXPECT_DOUBLE_EQ(p.editor->hostZoom, 2.0);
         editor->Idle();
         editor->Close();
         EXPECT_EQ(p.editor->closes, 1);
       }},
      {"GetPresets, GetPresetsManager",
       [](SHostedPlugin& p) {
         IPresetsManager* presets = p.host.plugin.GetPresetsManager();
         ASSERT_EQ(presets, static_cast<IPresetsManager*>(&p.host.internals));
         // Host index 0 is Bypass, so index 1 is the core's first input. Two different values are
         // saved, so that each later load can be told from the other.
         p.host.processor.SetParameterValueAt(1, 0, 0.25);
         ASSERT_TRUE(presets->SavePreset(p.UserPreset("Low.preset").c_str(), nullptr));
         p.host.processor.SetParameterValueAt(1, 0, 0.75);
         ASSERT_TRUE(presets->SavePreset(p.UserPreset("High.preset").c_str(), nullptr));
         // Rescanned before the list is read, so that both files just written are in it.
         presets->RescanUserPresets();
         Containers::IVector<IPreset>& list = p.host.plugin.GetPresets();
         ASSERT_EQ(list.GetCount(), 2) << "every preset, factory ones first";
         // Low was saved first but stands second: the list is not in order of saving. No factory
         // preset exists in this folder, so the two user presets have indexes 0 and 1.
         EXPECT_STREQ(list.GetAt(1)->GetName(), "Low");
         // The parameter still holds 0.75 from the second save, so reading 0.25 afterwards proves
         // that the load changed it.
         ASSERT_TRUE(list.GetAt(1)->Load());
         EXPECT_DOUBLE_EQ(p.host.Param(1).GetValue(), 0.25);
         EXPECT_EQ(presets->GetCurrentPresetIndex(), 1);
         // Steps from index 1 to index 0, which is High, and so brings back 0.75.
         presets->LoadPreviousPreset();
         EXPECT_DOUBLE_EQ(p.host.Param(1).GetValue(), 0.75);
       }},
      {"GetPresetLoader, GetPresetSaver",
       [](SHostedPlugin& p) {
         EXPECT_EQ(p.host.plugin.GetPresetLoader(), nullptr) << "presets go through the presets manager";
         EXPECT_EQ(p.host.plugin.GetPresetSaver(), nullptr);
       }},
      {"GetStateLock",
       // Nested locking of a recursive lock, which the analysis does not follow.
       [](SHostedPlugin& p) KORVA_NO_THREAD_SAFETY_ANALYSIS {
         DataModel::IObjectStateLock* lock = p.host.plugin.GetStateLock();
         ASSERT_NE(lock, nullptr);
         lock->Lock();
         lock->Lock();
         EXPECT_EQ(p.log.pauses, 1) << "nested: the first level pauses the editor";
         bool blockedOut = false;
         // Needs a thread of its own: the lock is recursive, so the thread that holds it would get
         // through. The call must return null instead of waiting, or the join would never end, as
         // this thread unlocks only after it.
         std::thread other([&] { blockedOut = p.host.internals.TakeParameterChanges(Testing::kBlock) == nullptr; });
         other.join();
         EXPECT_TRUE(blockedOut) << "the audio thread runs without a change set meanwhile";
         // Two locks need two unlocks. The first one leaves the outer level held, so the editor
         // stays paused and resumes is still 0; the second brings it to 1.
         lock->Unlock();
         EXPECT_EQ(p.log.resumes, 0);
         lock->Unlock();
         EXPECT_EQ(p.log.resumes, 1);
       }},
      {"GetNotificationEvent",
       [](SHostedPlugin& p) {
         ASSERT_NE(p.host.plugin.GetNotificationEvent(), nullptr);
         CEventCounter changed(*p.host.plugin.GetNotificationEvent());
         // The default is 0.5, so 0.6 is a real change and must be notified exactly once.
         p.host.Param(2).SetValue(0.6);
         EXPECT_EQ(changed.Count(), 1);
       }},
      {"GetStatusCapture",
       [](SHostedPlugin& p) {
         Core::ICapture* capture = p.host.plugin.GetStatusCapture();
         ASSERT_NE(capture, nullptr);
         CEventCounter began(capture->GetBeginCaptureEvent());
         // The two gestures overlap: the shared capture begins with the first and lasts until the
         // second has ended too. Only the first begin raises the event.
         p.host.Param(1).BeginCapture();
         p.host.Param(2).BeginCapture();
         EXPECT_TRUE(capture->IsCapturing());
         EXPECT_EQ(began.Count(), 1) << "one gesture for the whole plug-in";
         p.host.Param(1).EndCapture();
         p.host.Param(2).EndCapture();
         EXPECT_FALSE(capture->IsCapturing());
       }},
      {"SerializeTo, DeSerializeFrom",
       [](SHostedPlugin& p) {
         p.host.processor.SetParameterValueAt(2, 0, 0.9);
         Serialization::CXmlDataObject document("Preset");
         ASSERT_TRUE(p.host.plugin.SerializeTo(document));
         // Overwrites the saved 0.9, so that the value found after loading can only come from the
         // document.
         p.host.processor.SetParameterValueAt(2, 0, 0.1);
         ASSERT_TRUE(p.host.plugin.DeSerializeFrom(document));
         EXPECT_DOUBLE_EQ(p.host.Param(2).GetValue(), 0.9);
       }},
  };
  for (const SMemberCase& test : cases)
  {
    SCOPED_TRACE(test.member);
    // A new plug-in for every row, so parameters, presets and counters left by one cannot affect
    // the next.
    SHostedPlugin plugin;
    test.drive(plugin);
  }
}

// Works like the test of the plug-in face, with rows for the audio processor. Rows that check an
// exchange with the core run a block in between, since values cross over there.
TEST(CAudioPluginFromCoreFaces, EveryMemberOfTheProcessorFace)
{
  const SMemberCase cases[] = {
      {"GetProcessInfo, GetCurrentIOConfiguration, GetTailSize, GetLatency",
       [](SHostedPlugin& p) {
         IAudioProcessor& processor = p.host.processor;
         EXPECT_EQ(&processor.GetProcessInfo(), &p.host.core->GetProcessInfo());
         EXPECT_EQ(processor.GetCurrentIOConfiguration().GetInputsInfo().GetCount(), 2);
         EXPECT_EQ(processor.GetTailSize(), p.host.core->GetTailSize());
         EXPECT_EQ(processor.GetLatency(), p.host.core->GetLatency());
       }},
      {"Initialize, Start, Process, Reset, Stop",
       [](SHostedPlugin& p) {
         ProcessingSettings settings;
         settings.maxBlockSize = Testing::kBlock;
         // A rate other than the 48 kHz the fixture uses, so that the check shows the new
         // preparation took effect.
         p.host.processor.Initialize(settings, 44100.0);
         EXPECT_DOUBLE_EQ(p.host.internals.GetSampleRate(), 44100.0);
         p.host.processor.Start();
         p.host.Run(0.5f);
         EXPECT_FLOAT_EQ(p.host.Out(1, Testing::kBlock - 1), 0.5f);
         // Compared with the count so far, not with a fixed number, because earlier steps may have
         // captured the state already.
         const int captures = p.host.core->captures;
         p.host.processor.Reset();
         EXPECT_EQ(p.host.core->captures, captures + 1) << "the DSP state is captured after a reset";
         p.host.processor.Stop();
       }},
      {"SetBypass, IsBypassed, GetBypassChangedEvent",
       [](SHostedPlugin& p) {
         CEventCounter changed(p.host.processor.GetBypassChangedEvent());
         p.host.processor.SetBypass(true);
         // Repeats the same value on purpose: the change event must stay at one.
         p.host.processor.SetBypass(true);
         EXPECT_TRUE(p.host.processor.IsBypassed());
         EXPECT_EQ(changed.Count(), 1);
         EXPECT_DOUBLE_EQ(p.host.Param(0).GetValue(), 1.0) << "through the \"Bypass\" parameter";
       }},
      {"GetConstParameters, GetParameters, SetParameterValueAt",
       [](SHostedPlugin& p) {
         const IAudioProcessor& constProcessor = p.host.processor;
         ASSERT_EQ(constProcessor.GetConstParameters().GetCount(), 4) << "Bypass, two inputs, one output";
         EXPECT_EQ(&p.host.processor.GetParameters(), &constProcessor.GetConstParameters());
         CEventCounter changed(p.host.Param(1).GetValueChangedEvent());
         p.host.processor.SetParameterValueAt(1, 17, 0.3);
         // Readable at once, before any block has run.
         EXPECT_DOUBLE_EQ(p.host.Param(1).GetValue(), 0.3);
         EXPECT_EQ(changed.Count(), 0) << "the host hears nothing of its own change";
         // Index 4 is one past the four parameters and must be ignored. After the block the core's
         // first input, host index 1, still has the 0.3 set above.
         p.host.processor.SetParameterValueAt(4, 0, 0.3);
         p.host.Run(0.5f);
         EXPECT_DOUBLE_EQ(p.host.core->params[0], 0.3);
       }},
      {"GetConstOutputParameters, GetOutputParameters",
       [](SHostedPlugin& p) {
         const IAudioProcessor& constProcessor = p.host.processor;
         const IAudioProcessor::CConstParams* outputs = constProcessor.GetConstOutputParameters();
         ASSERT_NE(outputs, nullptr);
         ASSERT_EQ(outputs->GetCount(), 1);
         EXPECT_EQ(p.host.processor.GetOutputParameters(), outputs);
         // Set on the core's side; the host's parameter shows it once a block has run.
         p.host.core->outputValues.SetValue(0, 0.4);
         p.host.Run(0.5f);
         EXPECT_DOUBLE_EQ(outputs->GetAt(0)->GetValue(), 0.4);
       }},
      {"GetConstStrings, GetStrings",
       [](SHostedPlugin& p) {
         const IAudioProcessor& constProcessor = p.host.processor;
         ASSERT_NE(constProcessor.GetConstStrings(), nullptr);
         ASSERT_EQ(constProcessor.GetConstStrings()->GetCount(), 1);
         IAudioProcessor::CStrings* strings = p.host.processor.GetStrings();
         ASSERT_NE(strings, nullptr);
         strings->GetAt(0)->SetValueFromText("Lead");
         p.host.Run(0.5f);
         EXPECT_EQ(p.host.core->text, "Lead");
         // CreateValue returns a new array that the caller owns, hence the unique_ptr.
         std::unique_ptr<char[]> text(constProcessor.GetConstStrings()->GetAt(0)->CreateValue());
         EXPECT_STREQ(text.get(), "Lead");
       }},
  };
  for (const SMemberCase& test : cases)
  {
    SCOPED_TRACE(test.member);
    SHostedPlugin plugin;
    test.drive(plugin);
  }
}

// A host built without arguments has neither an editor nor data paths. The editor is then null,
// while the preset list and the presets manager still exist and are merely empty.
TEST(CAudioPluginFromCoreFaces, APluginWithoutEditorOrDataPathsAnswersTheOptionalFacesEmpty)
{
  CTestHost host;
  EXPECT_EQ(host.plugin.GetEditor(), nullptr);
  EXPECT_EQ(host.plugin.GetPresets().GetCount(), 0);
  EXPECT_NE(host.plugin.GetPresetsManager(), nullptr) << "a presets manager with empty lists";
  EXPECT_EQ(&host.plugin.GetMIDIController(), &host.internals.GetMIDIController());
}

// The wrapper is a second face over the same internals: the manager, events and parameters it
// returns are compared by address with the plug-in's own. Type name, editor, preset list and state
// lock differ.
TEST(CAudioPluginCoreWrapperFaces, TheWrappedPluginShowsThePluginsOwnFaces)
{
  SHostedPlugin plugin;
  // Saves a user preset so that the wrapper's count of 0 below means something: user presets are
  // left out of its list.
  ASSERT_TRUE(plugin.host.internals.SavePreset((std::string(plugin.paths.GetUserPresetsFolder()) + "U.preset").c_str(),
                                               nullptr));
  plugin.host.internals.RescanUserPresets();
  CAudioPluginCoreWrapper wrapper(plugin.host.internals);
  EXPECT_STREQ(wrapper.GetTypeName(), "Wrapped");
  EXPECT_EQ(wrapper.GetEditor(), nullptr);
  EXPECT_EQ(wrapper.GetPresetLoader(), nullptr);
  EXPECT_EQ(wrapper.GetPresetSaver(), nullptr);
  EXPECT_EQ(wrapper.GetPresets().GetCount(), 0) << "the factory presets only";
  EXPECT_EQ(wrapper.GetPresetsManager(), static_cast<IPresetsManager*>(&plugin.host.internals));
  EXPECT_EQ(wrapper.GetStateLock(), static_cast<DataModel::IObjectStateLock*>(&wrapper));
  EXPECT_EQ(wrapper.GetNotificationEvent(), plugin.host.plugin.GetNotificationEvent());
  EXPECT_EQ(wrapper.GetStatusCapture(), plugin.host.plugin.GetStatusCapture());
  const IAudioProcessor& processor = wrapper.GetAudioProcessor();
  EXPECT_EQ(processor.GetConstOutputParameters(), plugin.host.processor.GetOutputParameters());
  EXPECT_EQ(processor.GetConstStrings(), plugin.host.processor.GetConstStrings());
  // The wrapper is its own lock object, yet locking it must reach the plug-in and pause the editor
  // there, once for each outermost level.
  wrapper.GetStateLock()->Lock();
  EXPECT_EQ(plugin.log.pauses, 1);
  wrapper.GetStateLock()->Unlock();
  EXPECT_EQ(plugin.log.resumes, 1);
}

// Replacing a string keeps the old value in a retired list. Here nothing is written after the
// first replacement, so only the timer can empty that list.
TEST(CAudioPluginInternalsFlush, TheFlushTimerFreesARetiredInputValueWithoutAFurtherWrite)
{
  CTestHost host;
  auto& text = host.internals.GetInputStrings().GetItem(0);
  text.SetValue("Lead");
  host.Run(0.5f); // the core drops the value it held: only the retired list holds it
  ASSERT_EQ(text.GetRetiredCount(), 1);
  host.internals.StartTimers();
  // The loop ends as soon as the list is empty; the three seconds only bound a failing run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (text.GetRetiredCount() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Reached on success and on timeout alike, so the timers are stopped before the final check in
  // both cases.
  host.internals.StopTimers();
  EXPECT_EQ(text.GetRetiredCount(), 0);
}

} // namespace
} // namespace Korva::Audio::Plugin
