#include "Korva/Containers/TConstValueVectorAdapter.h"
#include "Korva/Containers/TConstVectorAdapter.h"
#include "Korva/Containers/TVectorAdapter.h"
#include "Korva/Containers/ValueVector.h"
#include "Korva/Containers/Vector.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using namespace Korva::Containers;
using Korva::Core::Array;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

namespace {

using CShapes =
    Korva::Core::TDynamicVector<CShape, Korva::Core::CStepGrowthStrategy, Korva::Core::TEqualOperatorCopier>;

void Number(CShapes& shapes)
{
  for (int i = 0; i < shapes.GetCount(); ++i)
    shapes[i].SetId(i);
}

} // namespace

// Windows with count -1 follow the source at every call; a fixed count
// stays, whatever the source does.
TEST(TVectorAdapterTest, CountMinusOneFollowsTheSource)
{
  CShapes shapes;
  shapes.SetSize(2);
  TVectorAdapter<CShape, IShape, CShapes> following(&shapes);
  TVectorAdapter<CShape, IShape, CShapes> fixed(&shapes, 0, 2);
  EXPECT_EQ(following.GetCount(), 2);
  shapes.SetSize(5);
  Number(shapes);
  EXPECT_EQ(following.GetCount(), 5);
  EXPECT_EQ(fixed.GetCount(), 2);

  TVectorAdapter<CShape, IShape, CShapes> window(&shapes, 3, -1);
  EXPECT_EQ(window.GetAt(0)->GetId(), 3);
  window.GetAt(1)->SetId(40);
  EXPECT_EQ(shapes[4].GetId(), 40);
}

TEST(TVectorAdapterTest, PointerElementsAreSeenAsTheirObjects)
{
  CShape a(7);
  CShape b(8);
  Array<CShape*> pointers;
  pointers.SetSize(2);
  pointers[0] = &a;
  pointers[1] = &b;
  TVectorAdapter<CShape*, IShape, Array<CShape*>> adapter(&pointers);
  EXPECT_EQ(adapter.GetCount(), 2);
  EXPECT_EQ(adapter.GetAt(1), &b);
  const IVector<IShape>& readOnly = adapter;
  EXPECT_EQ(readOnly.GetAt(0)->GetId(), 7);
}

TEST(TConstVectorAdapterTest, WindowOnAnotherVector)
{
  Vector<IShape, CShape> source;
  source.SetCount(4);
  for (int i = 0; i < 4; ++i)
    source.GetAt(i)->SetId(i * 10);

  TConstVectorAdapter<IShape> all(&source);
  TConstVectorAdapter<IShape> tail(&source, 1, 2);
  EXPECT_EQ(all.GetCount(), 4);
  EXPECT_EQ(tail.GetCount(), 2);
  EXPECT_EQ(tail.GetAt(1)->GetId(), 20);

  source.SetCount(6);
  EXPECT_EQ(all.GetCount(), 6);
  EXPECT_EQ(tail.GetCount(), 2);

  // The owner moves the window by writing its fields.
  tail.firstIndex = 3;
  EXPECT_EQ(tail.GetAt(0)->GetId(), 30);
}

// Event lists hand out a read-only view straight over their array.
TEST(TConstVectorAdapterTest, WindowOnAConcreteArray)
{
  Array<CShape> events;
  events.SetSize(3);
  events[2].SetId(5);
  TConstVectorAdapter<IShape, CShape, Array<CShape>> view(&events);
  EXPECT_EQ(view.GetCount(), 3);
  EXPECT_EQ(view.GetAt(2)->GetId(), 5);
  events.SetSize(1);
  EXPECT_EQ(view.GetCount(), 1);

  CShape shape(8);
  Array<CShape*> pointers;
  pointers.SetSize(1, &shape);
  TConstVectorAdapter<IShape, CShape, Array<CShape*>> pointerView(&pointers);
  EXPECT_EQ(pointerView.GetAt(0), &shape);
}

TEST(TConstValueVectorAdapterTest, WindowOnAValueVectorWithConversion)
{
  ValueVector<double, double> source;
  source.SetCount(3);
  for (int i = 0; i < 3; ++i)
    source.SetValue(i, 0.5 * i);

  TConstValueVectorAdapter<double> all(&source);
  EXPECT_EQ(all.GetCount(), 3);
  EXPECT_EQ(all.GetValue(2), 1.0);
  source.SetCount(5);
  EXPECT_EQ(all.GetCount(), 5);

  struct CHalf
  {
    static double Convert(double value) { return value / 2; }
  };
  TConstValueVectorAdapter<double, IConstValueVector<double>, CHalf> halves(&source, 1, 2);
  EXPECT_EQ(halves.GetCount(), 2);
  EXPECT_EQ(halves.GetValue(1), 0.5);
}

// The DSP library keeps a collection of windows, one per channel, over one
// interleaved value vector; each window must keep following its source after
// the collection reallocates.
TEST(TConstValueVectorAdapterTest, CollectionOfWindows)
{
  using CWindow = TConstValueVectorAdapter<double>;
  ValueVector<double, double> source;
  source.SetCount(4);
  for (int i = 0; i < 4; ++i)
    source.SetValue(i, i);

  Korva::CoreUtilities::TDynamicCollection<CWindow, IConstValueVector<double>, IVector<IConstValueVector<double>>>
      windows;
  windows.SetSize(1);
  windows.GetItem(0) = CWindow(&source, 0, 2);
  windows.SetSize(3);
  windows.GetItem(2) = CWindow(&source, 2, -1);

  EXPECT_EQ(windows.GetAt(0)->GetValue(1), 1.0);
  // A window without a source is empty.
  EXPECT_EQ(windows.GetAt(1)->GetCount(), 0);
  EXPECT_EQ(windows.GetAt(2)->GetValue(1), 3.0);
  source.SetCount(6);
  // Count -1 is the source's whole count, not what lies past the first index:
  // callers give -1 with a first index of 0.
  EXPECT_EQ(windows.GetAt(2)->GetCount(), 6);
  EXPECT_EQ(windows.GetAt(0)->GetCount(), 2);
}
