/*
 * Checks the sign inversion and channel routing of a phase flip, and the mapping from a grid
 * position to a cell index. The flip tests process separate input and output streams without an
 * initialisation call. The mapping is tested as a plain function, first at chosen positions and
 * then over the whole grid.
 */
#include "Korva/Audio/DSP/Filters/Utility/CPhaseFlipFilter.h"
#include "Korva/Audio/DSP/Filters/Frames/CellIndexFromGridPosition.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

namespace Korva::Audio::DSP::Filters {
namespace {

using Testing::CTestAudioStreams;

TEST(CPhaseFlipFilterTest, InvertsAndSpreadsTheLastInput)
{
  CPhaseFlipFilter flip(8);
  CTestAudioStreams input(2, 16);
  CTestAudioStreams output(3, 16);
  input.Fill([](int c, int k) { return static_cast<float>((c + 1) * (k + 1)); });
  FilterProcessRecord record;
  record.inputs = &input.Streams();
  record.outputs = &output.Streams();
  record.samplesCount = 16;
  flip.Process(record);
  EXPECT_EQ(output.Get(0, 3), -4.0f);
  EXPECT_EQ(output.Get(1, 3), -8.0f);
  // The third output has no input of its own and repeats the last one: -(2 * 4) = -8.
  EXPECT_EQ(output.Get(2, 3), -8.0f);
}

TEST(CPhaseFlipFilterTest, SilentInputStaysSilent)
{
  CPhaseFlipFilter flip(2);
  CTestAudioStreams input(2, 16);
  CTestAudioStreams output(2, 16);
  input.Stream(0).SetSilent(true);
  input.Fill([](int c, int) { return c == 0 ? 0.0f : 1.0f; });
  // Marked again after Fill has written the stream, so that the flag is set when Process reads it.
  input.Stream(0).SetSilent(true);
  FilterProcessRecord record;
  record.inputs = &input.Streams();
  record.outputs = &output.Streams();
  record.samplesCount = 16;
  flip.Process(record);
  EXPECT_TRUE(output.Stream(0).IsSilent());
  EXPECT_EQ(output.Get(1, 0), -1.0f);
  EXPECT_STREQ(flip.GetProductInfo().GetName(), "Phase Flip");
  EXPECT_EQ(flip.GetInputParamsInfo().GetCount(), 0);
}

TEST(CellIndexFromGridPositionTest, WalksPreCellsAndPostRowByRow)
{
  // Positions 8 to 55 run along rows of eight, while indices run down columns of six: index = 8 +
  // 6 * column + row. Position 34 is row 3, column 2, so 8 + 12 + 3 = 23.
  struct Case
  {
    int position, index;
  } const cases[] = {{0, 0},   {7, 7},   {8, 8},   {9, 14},  {15, 50}, {16, 9},
                     {34, 23}, {55, 55}, {56, 56}, {63, 63}, {64, -1}, {-1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(CellIndexFromGridPosition(c.position), c.index) << c.position;
  // A repeated index would mean that two positions share a cell.
  bool seen[64] = {};
  for (int position = 0; position < 64; ++position)
  {
    const int index = CellIndexFromGridPosition(position);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(seen[index]) << position;
    seen[index] = true;
  }
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
