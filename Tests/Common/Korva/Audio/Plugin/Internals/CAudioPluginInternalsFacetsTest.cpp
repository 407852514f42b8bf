#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CDSPStateProperty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CFakePluginCore;

std::unique_ptr<char[]> Owned(char* text)
{
  return std::unique_ptr<char[]>(text);
}

TEST(CAudioPluginInternalsFacets, WithoutDataPathsThePresetsAreEmptyAndNothingLoads)
{
  CAudioPluginInternalsBase internals(new CFakePluginCore(2, 1, 0, false), "App");
  IPresetsManager& presets = internals;
  EXPECT_EQ(presets.GetFactoryPresets().GetCount(), 0);
  EXPECT_EQ(presets.GetUserPresets().GetCount(), 0);
  EXPECT_EQ(presets.GetUserPresetsFolder().GetSubFolders().GetCount(), 0);
  EXPECT_EQ(presets.GetCurrentPresetIndex(), -1);
  EXPECT_STREQ(Owned(presets.GetCurrentPresetName()).get(), "");
  EXPECT_FALSE(presets.SavePreset("/tmp/never.preset", nullptr));
  EXPECT_FALSE(presets.LoadPreset("/tmp/never.preset", nullptr));
  EXPECT_FALSE(presets.LoadDefaultPreset());
  presets.LoadNextPreset();
  presets.DeleteDefaultPreset();
}

// Every plug-in without data paths shares one preset-changed event: plug-ins
// made and dropped on several threads at once listen to it safely (TSan
// shows the unguarded listener list otherwise).
TEST(CAudioPluginInternalsFacets, PluginsWithoutPresetsShareTheirPresetEventSafely)
{
  auto listenMany = [] {
    CAudioPluginInternalsBase internals(new CFakePluginCore(2, 1, 0, false), "App");
    Core::IEventProvider& changed = internals.GetPresetChangedEvent();
    Core::TCommand<CAudioPluginInternalsBase> listener(&internals, &CAudioPluginInternalsBase::ResetToDefaults);
    for (int i = 0; i < 2000; ++i)
    {
      changed.AddListener(&listener);
      changed.RemoveListener(&listener);
    }
  };
  std::thread first(listenMany);
  std::thread second(listenMany);
  first.join();
  second.join();
}

// The DSP-state property comes through the custom-property facet, and the
// connection record offers that facet only when the core keeps a state.
TEST(CAudioPluginInternalsFacets, TheDSPStatePropertyFactoryIsOfferedForACoreWithState)
{
  for (const bool withState : {false, true})
  {
    auto owned = std::make_unique<CAudioPluginInternalsBase>(new CFakePluginCore(2, 1, 0, withState), "App");
    CAudioPluginInternalsBase& internals = *owned;
    CAudioPluginFromCore plugin(std::move(owned));
    ICustomPropertyFactory* offered = internals.GetGUIConnections().GetDSPStatePropertyFactory();
    EXPECT_EQ(offered, withState ? static_cast<ICustomPropertyFactory*>(&internals) : nullptr);
    std::unique_ptr<DataModel::ICaptureCustomProperty> property(internals.CreateCustomProperty());
    EXPECT_NE(dynamic_cast<CDSPStateProperty*>(property.get()), nullptr);
  }
}


// Debug builds stop the entries meant for the timers and the host's other
// threads when a block calls them: they copy, allocate, do I/O or wait.
TEST(CAudioPluginInternalsFacetsDeathTest, EntriesForOtherThreadsRefuseTheAudioThread)
{
  if (!System::kRealtimeChecks)
    GTEST_SKIP() << "the realtime checks are compiled in debug builds only";
  // The process may already run other threads: each child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct SCase
  {
    const char* entry;
    std::function<void(CAudioPluginInternalsBase&)> call;
  };
  const SCase cases[] = {
      {"PublishOutputs", [](CAudioPluginInternalsBase& internals) { internals.PublishOutputs(/*wait=*/false); }},
      {"ServicePresetRequests", [](CAudioPluginInternalsBase& internals) { internals.ServicePresetRequests(); }},
      {"SetSelectedIOConfiguration",
       [](CAudioPluginInternalsBase& internals) { internals.SetSelectedIOConfiguration(-1); }},
      {"DeliverDeferredNotifications",
       [](CAudioPluginInternalsBase& internals) { internals.DeliverDeferredNotifications(); }},
      {"FlushRetiredInputValues", [](CAudioPluginInternalsBase& internals) { internals.FlushRetiredInputValues(); }},
      {"CPluginStateDocument::Write",
       [](CAudioPluginInternalsBase& internals) {
         Serialization::CMemDataObject state;
         internals.SerializeTo(state);
       }},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.entry);
    CAudioPluginInternalsBase internals(new CFakePluginCore(2, 1, 0, false), "App");
    c.call(internals);
    EXPECT_DEATH(
        {
          internals.BeginProcessing();
          c.call(internals);
          internals.EndProcessing(0);
        },
        std::string(c.entry) + ".* inside an audio block");
  }
}

} // namespace
} // namespace Korva::Audio::Plugin
