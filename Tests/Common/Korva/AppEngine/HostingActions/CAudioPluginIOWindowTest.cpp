// The audio I/O window over the off-screen back end: its lists as the user
// sees them, the map edits they make (automatic, fewer and more channels
// than the cell offers), how each way of closing answers, and the edited map
// reaching the cell as a fresh copy of its value. A picture of the window is
// saved under the build folder.
#include "Korva/AppEngine/HostingActions/CAudioPluginIOWindow.h"

#include "../ActionTestModel.h"
#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/GUI/System/PlatformEvents.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Korva::AppEngine::HostingActions {
namespace {
namespace NG = Platform::NativeGUI;
using Audio::DSP::CProcessorIOMap;
using Audio::PluginHost::CBuiltInPluginPropertyValue;

// A built-in stereo gain supplies the processor whose channels the window lists, and the window
// edits a channel map that belongs to the test. For a modal run the test first posts a closure
// with the edits, the checks and the closing step, then calls RunModal, during which the closure
// runs. The map is examined after the return, since the edits are written into it directly. The
// last test works one level higher: the load action gets a substitute for the modal run, and a
// finished map is then applied to the property cell. This id finds the gain only after the
// built-in effects are registered.
constexpr const char* kGainId = "{6975E4CA-410C-48A8-BE71-1815302743C8}";

// A stereo built-in gain, set up for two channels.
void MakeStereoGain(CBuiltInPluginPropertyValue& value)
{
  (void)Audio::PluginHost::RegisterBuiltInEffects("Trellion", 2);
  // The effects have been registered by now, and the value gets its audio settings before the
  // plug-in is loaded into it.
  Audio::DSP::AudioInitSettings settings;
  settings.sampleRate = 48000;
  settings.maxBlockSize = 512;
  value.InitAudio(settings);
  EXPECT_TRUE(value.LoadPluginById(kGainId));
}

std::vector<std::string> Items(GUI::Widgets::CDropDownListWidgetBase& list)
{
  std::vector<std::string> items;
  for (int i = 0; i < list.GetItemCount(); ++i)
    items.push_back(list.GetItemText(i));
  return items;
}

// What the window shows of one side: "label" then each shown row's chosen
// text.
std::vector<std::string> Shown(CAudioPluginIOWindow& window, int side)
{
  // An empty result means that the side shows nothing at all, neither label nor rows, as with an
  // automatic count.
  std::vector<std::string> shown;
  if (window.IsSideLabelShown(side))
    shown.emplace_back(side == 0 ? "Input Channels" : "Output Channels");
  // Rows can exist without being shown, so the row count alone does not tell what the user sees.
  for (int i = 0; i < window.GetRowCount(side); ++i)
    if (window.IsRowShown(side, i))
      shown.push_back(window.GetChannelList(side, i).GetItemText(window.GetChannelList(side, i).GetSelectedIndex()));
  return shown;
}

TEST(AudioPluginIOWindow, TheListsNameCountsAndChannels)
{
  // The last argument decides whether the automatic entry names its count: "Automatic (2)" or
  // plain "Automatic". That entry comes first and zero second, so a count of n sits at index n +
  // 1. The tests below rely on this when they choose by index.
  EXPECT_EQ(CAudioPluginIOWindow::CountItems(true, 2, 2, true),
            (std::vector<std::string>{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs"}));
  EXPECT_EQ(CAudioPluginIOWindow::CountItems(false, 1, 1, false),
            (std::vector<std::string>{"Automatic", "0 Outputs", "1 Output"}));
  // "None" takes index 0, so list index n means channel n, which the map stores counted from zero
  // as n - 1.
  const std::vector<std::string> eight = CAudioPluginIOWindow::ChannelItems(8);
  ASSERT_EQ(eight.size(), 9u);
  EXPECT_EQ(eight.front(), "None");
  EXPECT_EQ(eight[1], "Channel 1");
  EXPECT_EQ(eight.back(), "Channel 8");
}

TEST(AudioPluginIOWindow, EditsGoIntoTheMapAsTheUserMakesThem)
{
  CBuiltInPluginPropertyValue gain;
  MakeStereoGain(gain);
  const Audio::Plugin::IAudioProcessor& processor = gain.GetPlugin()->Get()->GetAudioProcessor();
  const struct
  {
    const char* name;
    int cellChannels;
    std::function<void(CAudioPluginIOWindow&)> edit;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::function<void(const CProcessorIOMap&)> check;
  } cases[] = {
      {"automatic shows no rows", 2, [](CAudioPluginIOWindow&) {}, {}, {},
       [](const CProcessorIOMap& map) { EXPECT_FALSE(map.HasMap()); }},
      {"two inputs of a stereo cell, one to nothing", 2,
       [](CAudioPluginIOWindow& w) {
         // Index 3 is "2 Inputs", after the automatic entry, zero and one.
         w.GetInputsCountList().Choose(3);
         w.GetChannelList(0, 1).Choose(0);
       },
       {"Input Channels", "Channel 1", "None"}, {},
       [](const CProcessorIOMap& map) {
         EXPECT_EQ(map.GetInputsCount(), 2);
         // Choosing a count gives the rows channels in order, so input 0 has channel 0 without a
         // pick of its own. "None" in the second row is stored as -1.
         EXPECT_EQ(map.GetInputMap(0), 0);
         EXPECT_EQ(map.GetInputMap(1), -1);
         // The output side was left alone, and -1 is the count that stands for automatic.
         EXPECT_EQ(map.GetOutputsCount(), -1);
       }},
      {"a mono cell: the second input's channel is beyond it and shows None", 1,
       [](CAudioPluginIOWindow& w) { w.GetInputsCountList().Choose(3); }, {"Input Channels", "Channel 1", "None"}, {},
       [](const CProcessorIOMap& map) {
         // The count gave input 1 channel index 1, but a mono cell lists only "None" and "Channel
         // 1". The row falls back to showing "None" without writing that into the map, so showing
         // a map does not change it.
         EXPECT_EQ(map.GetInputMap(1), 1) << "kept until the user picks";
       }},
      {"an eight-channel cell: one output to channel 8, unused ones muted", 8,
       [](CAudioPluginIOWindow& w) {
         // Index 2 is "1 Output". The pick of list index 8 on the next line then ends up as
         // channel index 7 in the map.
         w.GetOutputsCountList().Choose(2);
         w.GetChannelList(1, 0).Choose(8);
         w.GetMuteBox().Click();
       },
       {}, {"Output Channels", "Channel 8"},
       [](const CProcessorIOMap& map) {
         EXPECT_EQ(map.GetOutputsCount(), 1);
         EXPECT_EQ(map.GetOutputMap(0), 7);
         EXPECT_TRUE(map.IsMuteUnusedChannels());
       }},
      {"no outputs", 2, [](CAudioPluginIOWindow& w) { w.GetOutputsCountList().Choose(1); }, {}, {},
       [](const CProcessorIOMap& map) { EXPECT_EQ(map.GetOutputsCount(), 0); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new map for each case starts out automatic, so no edit leaks into the next case.
    CProcessorIOMap map;
    CAudioPluginIOWindow window(map, processor, c.cellChannels, c.cellChannels);
    window.SetTitle("Gain Audio I/O");
    // The lists are filled when the window opens, so the edits cannot be made before RunModal. The
    // closure refers to locals of this loop, which is sound because it runs before RunModal
    // returns.
    GUI::Testing::Offscreen().Post([&] {
      EXPECT_EQ(Items(window.GetInputsCountList()).front(), "Automatic (2)");
      c.edit(window);
      EXPECT_EQ(Shown(window, 0), c.inputs);
      EXPECT_EQ(Shown(window, 1), c.outputs);
      // This applies only to cases that show input rows. The list has one entry more than the cell
      // has channels, for "None": two for the mono cell, three for the stereo one.
      if (window.GetRowCount(0) > 0 && window.IsRowShown(0, 0))
      {
        EXPECT_EQ(Items(window.GetChannelList(0, 0)).size(), static_cast<size_t>(c.cellChannels + 1));
      }
      window.GetOkButton().Click();
    });
    EXPECT_TRUE(window.RunModal());
    c.check(map);
  }
}

TEST(AudioPluginIOWindow, OnlyOkConfirms)
{
  CBuiltInPluginPropertyValue gain;
  MakeStereoGain(gain);
  const Audio::Plugin::IAudioProcessor& processor = gain.GetPlugin()->Get()->GetAudioProcessor();
  const struct
  {
    const char* how;
    std::function<void(CAudioPluginIOWindow&)> close;
    bool confirmed;
  } ends[] = {
      {"Ok", [](CAudioPluginIOWindow& w) { w.GetOkButton().Click(); }, true},
      {"Cancel", [](CAudioPluginIOWindow& w) { w.GetCancelButton().Click(); }, false},
      {"Escape", [](CAudioPluginIOWindow& w) { w.OnNativeKeyEvent(GUI::Testing::KeyDown(GUI::Keys::kKeyEsc)); },
       false},
      {"Return", [](CAudioPluginIOWindow& w) { w.OnNativeKeyEvent(GUI::Testing::KeyDown(GUI::Keys::kKeyEnter, "\r")); },
       true},
      {"close box", [](CAudioPluginIOWindow& w) { w.Close(); }, false},
  };
  // One picture is enough, so only the first way of closing takes it.
  bool pictured = false;
  for (const auto& end : ends)
  {
    SCOPED_TRACE(end.how);
    CProcessorIOMap map;
    CAudioPluginIOWindow window(map, processor, 2, 2);
    window.SetTitle("Gain Audio I/O");
    GUI::Testing::Offscreen().Post([&] {
      // Both sides get two channels before the picture is taken, so that it shows the window with
      // its rows and not just the automatic lists.
      window.GetInputsCountList().Choose(3);
      window.GetOutputsCountList().Choose(3);
      if (!pictured)
      {
        pictured = true;
        // The cast holds because these tests run on the off-screen back end, whose content view is
        // of this type.
        auto& content = static_cast<NG::COffscreenView&>(window.GetNativeWindow()->GetContentView());
        cairo_surface_t* picture = content.Render(1.0);
        EXPECT_GT(cairo_image_surface_get_height(picture), 150);
        cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/AudioPluginIOWindow.png").c_str());
        // The rendered surface belongs to the caller and has to be released here, after it is
        // written.
        cairo_surface_destroy(picture);
      }
      end.close(window);
    });
    EXPECT_EQ(window.RunModal(), end.confirmed);
    EXPECT_EQ(map.GetInputsCount(), 2) << "the edits stay in the map; the caller decides";
  }
}

TEST(AudioPluginIOWindow, TheConfirmedMapReachesTheCellInAFreshCopyOfItsValue)
{
  AppEngine::Testing::CActionTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  model.AddParam("dsp.connected_inputs_count", 4);
  model.AddParam("dsp.connected_outputs_count", 6);
  // The model takes over this object through the true passed below, so the test does not delete
  // it. The pointer stays usable as long as the model lives.
  auto* cell = new DataModel::Objects::CCaptureCustomProperty();
  ASSERT_TRUE(model.objects.AddObject("dsp.input_property3",
                                      DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*cell, true), true));
  CBuiltInPluginPropertyValue gain;
  MakeStereoGain(gain);
  cell->SetValue(gain);
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(AppEngine::Testing::Attributes(
          {{"plugin_property_id", "dsp.input_property3"}, {"plugin_custom_name_string_id", ""}}))));
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_EQ(action->GetCellChannelCount(), 6) << "the larger of the cell's inputs and outputs";
  EXPECT_EQ(action->GetAudioIOTitle(), "Gain Audio I/O");
  const auto* before = cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId());
  // The plug-in holder serves as the identity of the loaded instance: the same holder later means
  // an untouched value, another one means that the plug-in was loaded again.
  const auto holder = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(before)->GetPlugin();

  int lists = 0;
  // The runner takes the place of the modal run, and its false stands for a cancelled window.
  action->SetIOWindowRunner([&](CAudioPluginIOWindow& window) {
    // Headless: the window is never opened, its lists are filled on open.
    lists = window.GetRowCount(0);
    return false;
  });
  action->EditAudioIO();
  // The variable started at 0, so 2 shows both that the runner was called and that a row exists
  // for each of the gain's inputs.
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
                cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()))
                ->GetPlugin(),
            holder)
      << "a cancelled edit changes nothing";

  CProcessorIOMap edited;
  edited.SetOutputsCount(1);
  // Index 5 is the sixth channel, the last one in a cell with six outputs.
  edited.SetOutputMap(0, 5);
  // The map is applied directly, without the window, which is the step that follows a confirmed
  // edit.
  ASSERT_TRUE(action->ApplyIOMap(edited));
  // The interface is fetched from the cell again, because the pointer taken earlier belongs to the
  // value that has just been replaced.
  const auto* after = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
      cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->GetIOMap() == edited);
  EXPECT_NE(after->GetPlugin(), holder) << "the copy reads its plug-in anew";
  ASSERT_NE(after->GetPlugin(), nullptr);
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
