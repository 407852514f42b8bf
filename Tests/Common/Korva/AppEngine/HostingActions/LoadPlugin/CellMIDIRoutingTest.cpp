// The MIDI routes of a cell from its menu: into the cell from input ports
// (all, one port, one channel replacing all channels and back) and out of it
// to output ports, each change one store of the routing table.
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"

#include <gtest/gtest.h>

#include <tuple>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using Audio::MIDI::CMIDIRoutingTable;
using Testing::CHostingTestModel;
using Testing::CParamsPluginValue;

// The cell is input property 11, and that number comes back as the plug-in's index in each
// expected route. The four menu titles for ports are given as lists separated by semicolons, and a
// port's index is its place in the list.
class CCellMIDITest : public ::testing::Test
{
protected:
  CCellMIDITest()
  {
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    // A loaded plug-in is put in the cell before connecting, so the menus are built for a filled
    // cell.
    model.AddProperty("dsp.input_property11").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(1)));
    EXPECT_TRUE(model.Connect(*action));
  }
  ~CCellMIDITest() override { action->Disconnect(); }

  // (source type, source index, destination type, destination index, channel)
  std::vector<std::tuple<int, int, int, int, int>> Routes()
  {
    std::vector<std::tuple<int, int, int, int, int>> routes;
    // The interface is asked for by the table's class id. When the property holds no such table
    // the pointer is null and the list stays empty, so an empty result means either no table or a
    // table without routes.
    const auto* table =
        static_cast<const CMIDIRoutingTable*>(routing.GetValue().GetInterface(CMIDIRoutingTable::GetClassId()));
    if (table != nullptr)
      for (const auto& r : table->GetConnections())
        routes.emplace_back(r.sourceType, r.sourceIndex, r.destinationType, r.destinationIndex, r.channel);
    return routes;
  }
  const SCellMenuEntry& Menu(const char* title)
  {
    // The menu is built anew on each call, so the check marks follow the current table. The
    // returned reference points into entries and is valid only until the next call of Menu.
    entries = CellMenu::Build(*action);
    for (const auto& entry : entries)
      if (entry.text == title)
        return entry;
    ADD_FAILURE() << title;
    return entries.front();
  }

  CHostingTestModel model;
  DataModel::Objects::CCaptureCustomProperty& routing = model.AddProperty("dsp.midi");
  std::vector<SCellMenuEntry> entries;
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property11"},
                                                               {"midi_routing_property_id", "dsp.midi"},
                                                               {"midi_input_ports", "In A;In B"},
                                                               {"midi_output_ports", "Out A;Out B"}})))};
};

TEST_F(CCellMIDITest, InputRoutesFromTheMenu)
{
  EXPECT_TRUE(Menu("MIDI Input").children[0].checked) << "None";
  Menu("MIDI Input").children[1].run(); // All Inputs
  using R = std::tuple<int, int, int, int, int>;
  // Each route reads from port to cell: type 0 and the port's index, then type 1 and cell 11, then
  // the channel, where 0 stands for all channels. All Inputs gives one such route for each of the
  // two ports.
  EXPECT_EQ(Routes(), (std::vector<R>{{0, 0, 1, 11, 0}, {0, 1, 1, 11, 0}}));
  EXPECT_TRUE(Menu("MIDI Input").children[1].checked);

  // Port B, channel 3: replaces that port's all-channels route.
  Menu("MIDI Input").children[4].children[5].run();
  // Only the route of port 1 changes, its channel going from 0 to 3; port 0 keeps all channels.
  EXPECT_EQ(Routes(), (std::vector<R>{{0, 0, 1, 11, 0}, {0, 1, 1, 11, 3}}));
  // Kept as a reference over the next checks, which is valid because none of them calls Menu
  // again.
  const auto& portB = Menu("MIDI Input").children[4];
  EXPECT_EQ(portB.text, "In B");
  EXPECT_TRUE(portB.checked);
  EXPECT_FALSE(portB.children[1].checked) << "All Channels";
  EXPECT_TRUE(portB.children[5].checked) << "Channel 3";
  EXPECT_EQ(portB.children[5].text, "Channel 3");

  Menu("MIDI Input").children[4].children[1].run(); // All Channels again
  EXPECT_EQ(Routes(), (std::vector<R>{{0, 0, 1, 11, 0}, {0, 1, 1, 11, 0}}));
  Menu("MIDI Input").children[0].run(); // None
  EXPECT_TRUE(Routes().empty());
}

TEST_F(CCellMIDITest, OutputRoutesFromTheMenuAndUnchangedTablesAreNotStored)
{
  using R = std::tuple<int, int, int, int, int>;
  Menu("MIDI Output").children[4].run(); // Out B
  // For outputs the two ends are swapped: from type 1, cell 11, to type 0, port index 1.
  EXPECT_EQ(Routes(), (std::vector<R>{{1, 11, 0, 1, 0}}));
  int stores = 0;
  struct CCount : Core::ICommand
  {
    explicit CCount(int& count) : count(count) {}
    void Execute() override { ++count; }
    int& count;
  } counter(stores);
  // The listener is added after the first route was stored, so that store is not counted.
  routing.GetValueChangedEvent().AddListener(counter);
  action->AddMIDIOutput(1); // already there
  EXPECT_EQ(stores, 0);
  // Out B is already routed, so only Out A is missing; the change still arrives as a single store.
  Menu("MIDI Output").children[1].run(); // All Outputs
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(Menu("MIDI Output").children[1].checked);
  // Running a checked port entry takes its route away, which leaves the table as it was before All
  // Outputs.
  Menu("MIDI Output").children[3].run(); // Out A off
  EXPECT_EQ(Routes(), (std::vector<R>{{1, 11, 0, 1, 0}}));
  // The counter is local to the test while the property lives on in the fixture, so it must be
  // removed before the test body ends.
  routing.GetValueChangedEvent().RemoveListener(&counter);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
