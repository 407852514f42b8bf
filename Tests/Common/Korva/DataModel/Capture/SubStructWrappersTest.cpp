/*
 * Checks wrappers that present one member of a structure as a capture parameter. A read fetches
 * the whole structure from the owner and picks the member; a write fetches it, changes the member
 * and hands the whole structure back. That round trip is why the other members must survive and
 * why each write reaches the owner as one call.
 */
#include "Korva/DataModel/Capture/TCaptureValueSubStructWrapper.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::DataModel {
namespace {
using Objects::CParamInfo;
using Objects::IConstParamInfo;
using Testing::CEventCounter;

// An owner that hands its structures out by value, as layout cells and
// drawers do, and counts the whole-structure writes.
class COwner
{
public:
  // Returned by value, so changing the result does not reach the owner; only SetSize does.
  Core::C2DSize GetSize() const { return m_size; }
  void SetSize(const Core::C2DSize& size)
  {
    m_size = size;
    ++writes;
  }
  // There is no matching setter, so this structure can be used only with the read-only wrapper.
  Core::C2DPoint GetPosition() const { return {7, -3}; }
  Core::CColor GetColor() const { return m_color; }
  void SetColor(const Core::CColor& color) { m_color = color; }

  int writes = 0;

private:
  Core::C2DSize m_size{40, 30};
  Core::CColor m_color{255, 128, 0};
};

using CSizeWrapper = TCaptureValueSubStructWrapper<COwner, IConstParamInfo, CParamInfo, Core::C2DSize, int, int>;
using CPositionWrapper = TConstCaptureValueSubStructWrapper<COwner, IConstParamInfo, CParamInfo, Core::C2DPoint, int>;
using CColorWrapper = TCaptureValueSubStructWrapper<COwner, IConstParamInfo, CParamInfo, Core::CColor, double, double>;

// Without an event the wrapper notifies by itself; with one, firing it is left to the owner.
CSizeWrapper MakeWidth(COwner* owner, Core::IEventProvider* event = nullptr)
{
  return CSizeWrapper(owner, &COwner::GetSize, &Core::C2DSize::GetWidth, &COwner::SetSize, &Core::C2DSize::SetWidth,
                      event);
}

TEST(SubStructWrappers, WritingOneMemberKeepsTheOthers)
{
  COwner owner;
  CSizeWrapper width = MakeWidth(&owner);
  EXPECT_EQ(width.GetValue(), 40.0);
  // Conversion to int cuts towards zero: 12.9 becomes 12, and -12.9 below becomes -12, not -13.
  width.SetValue(12.9);
  EXPECT_EQ(owner.GetSize().GetWidth(), 12);
  EXPECT_EQ(owner.GetSize().GetHeight(), 30);
  width.SetValue(-12.9);
  EXPECT_EQ(owner.GetSize().GetWidth(), -12);
  EXPECT_EQ(owner.writes, 2);

  const CPositionWrapper vertical(&owner, &COwner::GetPosition, &Core::C2DPoint::GetY);
  EXPECT_EQ(vertical.GetValue(), -3.0);
}

TEST(SubStructWrappers, WithoutOwnerReadsTheDefaultAndOnlyNotifies)
{
  CSizeWrapper width = MakeWidth(nullptr);
  width.GetWritableInfo().SetMax(100.0);
  width.GetWritableInfo().SetDefault(5.0);
  CEventCounter changed(width.GetValueChangedEvent());
  EXPECT_EQ(width.GetValue(), 5.0);
  // There is nowhere to store the 9, so reads stay at the default of 5, yet listeners are still
  // told once.
  width.SetValue(9.0);
  EXPECT_EQ(width.GetValue(), 5.0);
  EXPECT_EQ(changed.Count(), 1);
}

TEST(SubStructWrappers, AGivenEventIsTheOwnersToFire)
{
  COwner owner;
  Core::CEventProvider ownersEvent;
  CEventCounter outside(ownersEvent);
  CSizeWrapper width = MakeWidth(&owner, &ownersEvent);
  // The value reaches the owner, but the wrapper does not fire the event it was given. COwner
  // fires nothing either, so the count stays at 0.
  width.SetValue(3.0);
  EXPECT_EQ(outside.Count(), 0);
  EXPECT_EQ(owner.GetSize().GetWidth(), 3);
}

TEST(SubStructWrappers, ColourComponentsAndText)
{
  COwner owner;
  CColorWrapper red(&owner, &COwner::GetColor, &Core::CColor::GetNormalizedRed, &COwner::SetColor,
                    &Core::CColor::SetNormalizedRed);
  CColorWrapper green(&owner, &COwner::GetColor, &Core::CColor::GetNormalizedGreen, &COwner::SetColor,
                      &Core::CColor::SetNormalizedGreen);
  EXPECT_EQ(red.GetValue(), 1.0);
  // 128 / 255, the green byte on a scale of 0 to 1.
  EXPECT_EQ(green.GetValue(), 0.5019607843137255);
  const struct
  {
    double value;
    // Rounded to the nearest byte and limited to 0 to 255: 0.5 * 255 = 127.5 gives 128, and 0.002
    // * 255 = 0.51 gives 1.
    int byte;
  } cases[] = {{0.5, 128}, {1.2, 255}, {-0.1, 0}, {0.002, 1}};
  for (const auto& c : cases)
  {
    red.SetValue(c.value);
    EXPECT_EQ(owner.GetColor().GetRed(), c.byte) << c.value;
    // Green passes through each write of red and must come back unchanged.
    EXPECT_EQ(owner.GetColor().GetGreen(), 128);
  }

  CParamInfo& info = red.GetWritableInfo();
  info.SetName("r");
  info.SetType(Objects::EParamType::kReal);
  info.SetMax(1.0);
  red.SetValueFromText("2"); // clamped to the info's range first
  EXPECT_EQ(owner.GetColor().GetRed(), 255);
  // 0.25 * 255 = 63.75, which rounds to 64. Read back, 64 / 255 is about 0.25098, but the text
  // below shows 0.25.
  red.SetValueFromText("0.25");
  EXPECT_EQ(owner.GetColor().GetRed(), 64);
  const std::unique_ptr<char[]> text(red.GetValueAsText());
  EXPECT_STREQ(text.get(), "0.25");

  // The capture state lives in the wrapper, as the owner has no notion of captures.
  red.BeginCapture();
  EXPECT_TRUE(red.IsCapturing());
  red.EndCapture();
  EXPECT_FALSE(red.IsCapturing());
}
} // namespace
} // namespace Korva::DataModel
