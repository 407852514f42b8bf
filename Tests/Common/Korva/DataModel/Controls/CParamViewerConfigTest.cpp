/*
 * Checks how CParamViewerConfig maps parameter values to widget positions and back, and how
 * changes of the info or its metadata reach a viewer. A table covers the mapping: each row builds
 * an info, applies skin attributes and compares counts and conversions. Later tests write the
 * "positions_count" metadata entry. The write only marks the count; the next query reads it, or a
 * refresh posted to the widget's thread when a scheduler is set.
 */
#include "Korva/DataModel/Controls/CParamViewerConfig.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Controls/CBaseParamViewer.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Controls/ViewerConfigAttributes.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include "../DataModelTestSupport.h"
#include "Common/Korva/System/LoopTestCommands.h"
#include "Support/ModelObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace Korva::DataModel::Controls {
namespace {
using Objects::CParamInfo;
using Objects::EParamType;
using Testing::CEventCounter;

// A configuration made from skin attributes over an info.
struct CConfigCase
{
  const char* name;
  EParamType type;
  double min, max;
  std::vector<std::pair<const char*, const char*>> attributes;
  double metadataCount; // NaN: no "positions_count" metadata
  // -1 stands for continuous positions.
  int positionsCount;
  int zoomedCount;
  std::vector<std::pair<double, double>> valueToPosition; // clipped
  std::vector<std::pair<double, double>> positionToValue;
};

const double kNone = std::nan("");

class CParamViewerConfigTable : public testing::TestWithParam<CConfigCase>
{};

TEST_P(CParamViewerConfigTable, MapsValuesAndPositions)
{
  const CConfigCase& c = GetParam();
  Testing::CTestMetadata metadata;
  if (!std::isnan(c.metadataCount))
    metadata.AddParam("positions_count", c.metadataCount);
  CParamInfo info(c.type, "p", nullptr, nullptr, nullptr, c.min, c.max, c.min, nullptr,
                  std::isnan(c.metadataCount) ? nullptr : &metadata);
  CParamViewerConfig config(&info);
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : c.attributes)
    attributes.SetValue(name, value);
  ApplyViewerConfigAttributes(config, attributes);
  EXPECT_EQ(config.GetPositionsCount(), c.positionsCount);
  EXPECT_EQ(config.GetZoomedPositionsCount(), c.zoomedCount);
  for (const auto& [value, position] : c.valueToPosition)
    EXPECT_NEAR(config.ValueToPosition(true, value), position, 1e-3) << "value " << value;
  // Looser than the check above, because values are in the parameter's own units and some rows
  // give them rounded, such as 632.46 for sqrt(20 * 20000).
  for (const auto& [position, value] : c.positionToValue)
    EXPECT_NEAR(config.PositionToValue(position), value, 0.1) << "position " << position;
}

// In the log row 200 sits at 1/3, one decade of the three from 20 to 20000. With five positions
// value 3 goes to 0.25, the nearest one. Zoom 2 shows half the range and offset 0.5 centres it on
// 2.5..7.5, so 10 is clipped to position 1. Positions zoom multiplies the steps: (5 - 1) * 4 + 1 =
// 17, (3 - 1) * 1000 + 1 = 2001 and, capped at 2, (5 - 1) * 2 + 1 = 9. Row names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CParamViewerConfigTable,
    testing::Values(
        CConfigCase{"BooleanSnapsToTwoPositions",
                    Objects::kBoolean, 0, 1, {}, kNone, 2, 2, {{0, 0}, {1, 1}}, {{0.49, 0}, {0.5, 1}}},
        CConfigCase{"IntegerRangeGivesElevenPositions",
                    Objects::kInteger, 0, 10, {}, kNone, 11, 11, {{3, 0.3}}, {{0.34, 3}}},
        CConfigCase{"MetadataCountWinsOverTheRange",
                    Objects::kInteger, 0, 10, {}, 5, 5, 5, {{3, 0.25}}, {{0.25, 3}, {0.5, 5}}},
        CConfigCase{"SkinCountIsLimitedByTheRange",
                    Objects::kInteger, 0, 10, {{"positions_count", "50"}}, kNone, 11, 11, {{5, 0.5}}, {}},
        CConfigCase{"LogScale",
                    Objects::kReal, 20, 20000, {{"scale", "log"}}, kNone, -1, -1, {{200, 1.0 / 3}, {20000, 1}},
                    {{0.5, 632.46}, {0, 20}}},
        CConfigCase{"ReversePutsTheMinimumAtTheTop",
                    Objects::kReal, 0, 10, {{"reverse", "true"}}, kNone, -1, -1, {{0, 1}, {10, 0}}, {{0.25, 7.5}}},
        CConfigCase{"ZoomWindow",
                    Objects::kReal, 0, 10, {{"zoom", "2"}, {"offset", "0.5"}}, kNone, -1, -1, {{5, 0.5}, {10, 1}},
                    {{0.5, 5}, {0, 2.5}}},
        CConfigCase{"ResponseCurveSquare",
                    Objects::kReal, 0, 1, {{"response_curve", "square"}}, kNone, -1, -1, {{0.25, 0.5}}, {{0.5, 0.25}}},
        CConfigCase{"PositionsZoomByPowersOfTheBase",
                    Objects::kReal, 0, 1,
                    {{"positions_count", "5"}, {"zoom", "4"}, {"enable_positions_zoom", "1"},
                     {"positions_zoom_base_factor", "2"}},
                    kNone, 5, 17, {}, {}},
        CConfigCase{"PositionsZoomOfAnExactPowerOfTen",
                    Objects::kReal, 0, 1,
                    {{"positions_count", "3"}, {"zoom", "1000"}, {"enable_positions_zoom", "true"},
                     {"positions_zoom_base_factor", "10"}},
                    kNone, 3, 2001, {}, {}},
        CConfigCase{"MaxPositionsZoomCapsTheFactor",
                    Objects::kReal, 0, 1,
                    {{"positions_count", "5"}, {"zoom", "8"}, {"enable_positions_zoom", "true"},
                     {"max_positions_zoom", "2"}},
                    kNone, 5, 9, {}, {}},
        CConfigCase{"WithoutParameterCurveTheRangeIsLinear",
                    Objects::kReal, 0, 10, {{"use_parameter_curve", "0"}, {"zoom", "0.25"}}, kNone, -1, -1,
                    {{2.5, 0.25}}, {{0.75, 7.5}}}),
    [](const testing::TestParamInfo<CConfigCase>& info) { return info.param.name; });

TEST(CParamViewerConfig, OnALogScaleAValueWithoutALogarithmSitsAtTheLowerEnd)
{
  for (const auto& [min, max] : {std::pair{20.0, 20000.0}, std::pair{-1000.0, -1.0}})
  {
    CParamInfo info(Objects::kReal, "p", nullptr, nullptr, nullptr, min, max, min);
    CParamViewerConfig config(&info);
    config.SetLogScale(true);
    for (const double value : {0.0, -5.0, 5.0})
    {
      // A value with the sign of min has a logarithm and is skipped. That leaves 0 and -5 for the
      // positive range, and 0 and 5 for the negative one.
      if (value / min > 0)
        continue;
      // Even unclipped the result must be a plain 0, not the infinity or NaN a logarithm would
      // give here.
      EXPECT_EQ(config.ValueToPosition(false, value), 0.0) << value << " on " << min << ".." << max;
      EXPECT_EQ(config.ValueToPosition(true, value), 0.0) << value << " on " << min << ".." << max;
    }
    config.SetReverse(true);
    EXPECT_EQ(config.ValueToPosition(true, 0.0), 1.0);
  }
}

TEST(CParamViewerConfig, EventsFireOnRealChangesInTheirOrder)
{
  CParamInfo info(Objects::kReal, "p", nullptr, nullptr, nullptr, 0, 10, 0);
  CParamViewerConfig config(&info);
  std::vector<const char*> order;
  CEventCounter config_(config.GetConfigChangedEvent(), [&] { order.push_back("config"); });
  CEventCounter zoom(config.GetZoomChangedEvent(), [&] { order.push_back("zoom"); });
  CEventCounter reverse(config.GetReverseChangedEvent(), [&] { order.push_back("reverse"); });
  // A real change fires its own event first and then the general one, while a repeated value fires
  // neither. Five calls therefore leave three pairs in the list.
  config.SetZoom(2);
  config.SetZoom(2);
  config.SetZoom(0.5); // becomes 1: a change
  config.SetReverse(true);
  config.SetReverse(true);
  EXPECT_EQ(order, (std::vector<const char*>{"zoom", "config", "zoom", "config", "reverse", "config"}));
  order.clear();
  info.SetMax(20); // the info's change reaches the viewer
  EXPECT_EQ(order, (std::vector<const char*>{"config"}));
  EXPECT_NEAR(config.ValueToPosition(true, 5), 0.75, 1e-9); // reversed over 0..20
  config.Disconnect();
  EXPECT_EQ(config.PositionToValue(0.5), 0.0);
  EXPECT_EQ(config.GetDefaultPosition(true), 0.0);
}

TEST(CParamViewerConfig, MetadataCountIsReadAgainOnlyAtTheNextQuery)
{
  Testing::CTestMetadata metadata;
  metadata.AddParam("positions_count", 5);
  CParamInfo info(Objects::kInteger, "p", nullptr, nullptr, nullptr, 0, 10, 0, nullptr, &metadata);
  CParamViewerConfig config(&info);
  // The info keeps its own clone of the metadata: change the clone's entry.
  auto* entry = static_cast<ICaptureParam*>(
      const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata())
          ->CreateObject("positions_count", Ids::kICaptureParam, nullptr));
  ASSERT_NE(entry, nullptr);
  CEventCounter changed(config.GetConfigChangedEvent());
  entry->SetValue(3);
  // The write alone fires nothing. The query that follows reads 3, and that is when the config
  // event comes.
  EXPECT_EQ(changed.Count(), 0);
  EXPECT_EQ(config.GetPositionsCount(), 3);
  EXPECT_EQ(changed.Count(), 1);
  // Three positions lie at 0, 0.5 and 1, and 0.3 is nearest to 0.5.
  EXPECT_NEAR(config.ValueToPosition(true, 3), 0.5, 1e-9);
  // Once fixed, the count no longer follows the metadata: 3 stays although the entry is set to 7.
  config.SetFixedPositionsCount(true);
  entry->SetValue(7);
  EXPECT_EQ(config.GetPositionsCount(), 3);
}
// The shared metadata's entries are set from any thread: a write there only
// marks the count, which the widget's thread reads at its next query.
TEST(CParamViewerConfig, MetadataCountSetOnAnotherThreadShowsAtTheNextQuery)
{
  Objects::CMTSharedMetadata metadata;
  metadata.AddParam("positions_count", CParamInfo(Objects::kInteger, "Positions", nullptr, nullptr, nullptr, -1, 1000, 5));
  CParamInfo info(Objects::kInteger, "p", nullptr, nullptr, nullptr, 0, 100, 0, nullptr, &metadata);
  CParamViewerConfig config(&info);
  EXPECT_EQ(config.GetPositionsCount(), 5);
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata());
  auto* entry = static_cast<ICaptureParam*>(factory->CreateObject("positions_count", Ids::kICaptureParam, nullptr));
  ASSERT_NE(entry, nullptr);
  CEventCounter changed(config.GetConfigChangedEvent());
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int count = 2; count <= 51; ++count)
      entry->SetValue(count);
    done.store(true);
  });
  // Queries run while the other thread writes. They may miss some counts but must return one that
  // was really set: 5 before the first write, then 2 to 51.
  while (!done.load())
  {
    const int count = config.GetPositionsCount();
    EXPECT_TRUE(count >= 2 && count <= 51) << count;
    (void)config.ValueToPosition(true, 40);
  }
  writer.join();
  EXPECT_EQ(config.GetPositionsCount(), 51);
  // 51 positions divide 0..100 into steps of 2, so 50 lies on the grid exactly.
  EXPECT_NEAR(config.ValueToPosition(true, 50), 0.5, 1e-9);
  // Writes between two queries merge into one change, so the number of events depends on timing.
  // Getting from 5 to 51 takes at least one.
  EXPECT_GE(changed.Count(), 1);
  (void)factory->ReleaseObject(entry, Ids::kICaptureParam);
}

// A real parameter at 0.25 whose metadata first gives it two positions, as a
// macro mapped to a switch has: its viewer shows position 0.
struct CTwoPositionMacro
{
  // The count is added before SetMetadata, because the info takes its clone there and would miss
  // an entry added later.
  CTwoPositionMacro()
  {
    metadata.AddParam("positions_count", 2);
    Objects::CParamInfo& info = param.GetWritableInfo();
    info.SetType(Objects::kReal);
    info.SetMin(0);
    info.SetMax(1);
    info.SetMetadata(&metadata);
    param.SetValue(0.25);
  }
  // The info holds its own clone of the metadata: the entry to change.
  ICaptureParam& CountEntry()
  {
    auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(param.GetInfo().GetMetadata());
    return *static_cast<ICaptureParam*>(factory->CreateObject("positions_count", Ids::kICaptureParam, nullptr));
  }
  Testing::CTestMetadata metadata;
  Objects::CCaptureParam param;
};

// A mapping replaced without a new value (an undo restoring it) changes only
// the count: the scheduled refresh must move the viewer all the same.
TEST(CParamViewerConfig, MetadataCountChangeMovesTheViewerAtTheScheduledRefresh)
{
  CTwoPositionMacro macro;
  Korva::Testing::CManualInvoker widgetThread;
  CParamViewer viewer(&macro.param);
  // With a scheduler a write to the entry posts a refresh, so the viewer moves without being
  // queried.
  viewer.SetRefreshScheduler(&widgetThread);
  ASSERT_EQ(viewer.GetPosition(), 0.0);
  CEventCounter moved(viewer.GetPositionChangedEvent());
  ICaptureParam& entry = macro.CountEntry();
  entry.SetValue(4);
  entry.SetValue(-1); // no count any more: continuous positions
  EXPECT_EQ(widgetThread.GetQueuedCount(), 1u); // one refresh for the burst
  // No event yet: it has to come from the widget's thread, not from the one that wrote the entry.
  EXPECT_EQ(moved.Count(), 0);
  widgetThread.RunQueued();
  EXPECT_EQ(moved.Take(), 1);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
  EXPECT_EQ(viewer.GetPositionsCount(), -1);
  // The next burst posts again.
  entry.SetValue(2);
  // The refresh that ran above left nothing pending, so this write could post a new one. With two
  // positions 0.25 falls back to 0.
  widgetThread.RunQueued();
  EXPECT_EQ(moved.Take(), 1);
  EXPECT_EQ(viewer.GetPosition(), 0.0);
}

// The widget thread's queue cancelled with its view drops the refresh
// unrun: the next change posts again instead of waiting for it.
TEST(CParamViewerConfig, ARefreshDroppedUnrunLeavesNothingPending)
{
  CTwoPositionMacro macro;
  Korva::Testing::CManualInvoker widgetThread;
  CParamViewer viewer(&macro.param);
  viewer.SetRefreshScheduler(&widgetThread);
  CEventCounter moved(viewer.GetPositionChangedEvent());
  ICaptureParam& entry = macro.CountEntry();
  entry.SetValue(-1);
  ASSERT_EQ(widgetThread.GetQueuedCount(), 1u);
  widgetThread.DropQueued();
  entry.SetValue(4);
  // A mark left pending by the dropped refresh would suppress this post and leave the queue empty.
  ASSERT_EQ(widgetThread.GetQueuedCount(), 1u);
  widgetThread.RunQueued();
  // On four positions 0.25 goes to the second, at 1/3, so the viewer moves once from 0.
  EXPECT_EQ(moved.Take(), 1);
  EXPECT_EQ(viewer.GetPositionsCount(), 4);
}

TEST(CParamViewerConfig, RefusedOrLateRefreshesLeaveTheViewerSound)
{
  CTwoPositionMacro macro;
  Korva::Testing::CManualInvoker widgetThread;
  auto viewer = std::make_unique<CParamViewer>(&macro.param);
  viewer->SetRefreshScheduler(&widgetThread);
  ICaptureParam& entry = macro.CountEntry();
  // A refused post leaves nothing pending: the count is read at the next
  // query, and the next change posts again.
  widgetThread.SetRefuse(true);
  entry.SetValue(-1);
  widgetThread.SetRefuse(false);
  // The query finds the new count by itself, although no refresh was queued for it.
  EXPECT_EQ(viewer->GetPositionsCount(), -1);
  entry.SetValue(2);
  EXPECT_EQ(widgetThread.GetQueuedCount(), 1u);
  // The viewer goes before its refresh runs: the refresh does nothing.
  viewer.reset();
  // The queued command outlives the viewer, so it has to notice that the viewer is gone before
  // using it.
  widgetThread.RunQueued();
  EXPECT_EQ(widgetThread.GetQueuedCount(), 0u);
}
} // namespace
} // namespace Korva::DataModel::Controls
