/*
 * Checks how mappings from macros to hosted parameters are computed, stored, edited, compared and
 * copied. Tables written by ToXml or to a memory blob are read back, while hand-written XML goes
 * through FromXml, which can also present a document as an incremental stream. SampleTable builds
 * a fresh table at each call, so a test can change its own and still compare it with an untouched
 * one. Contents are compared with HasSameContent or list by list, because IsEqual answers false
 * for a table holding lists, even against itself. The last test covers the clipboard list, which
 * carries the parameter indexes of one cell.
 */
#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/IncrementalStreamView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using Entry = CParamsMappingTable::PluginParamIndex;
using List = CParamsMappingTable::PluginParamIndexes;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;

// Uses EXPECT and not ASSERT because a fatal assertion needs a function returning void. After a
// failed save the result may be empty, and the caller's own checks go on.
std::string ToXml(const Serialization::ISerialize& object)
{
  CXmlDataObject document("Root");
  EXPECT_TRUE(object.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::string result = text != nullptr ? text : "";
  // The text is an array handed over to the caller, so it is copied into the string first and then
  // freed with delete[].
  delete[] text;
  return result;
}

// Reads the inside of a <Root> element into object.
bool FromXml(const std::string& body, Serialization::IDeSerialize& object, bool incremental = false)
{
  const std::string text = "<Root>" + body + "</Root>";
  CXmlDataObject document;
  // Text that does not parse fails the test here, whereas a refusal by the object comes back as
  // the result, so that a case can expect false.
  EXPECT_TRUE(document.LoadFromString(text.c_str(), text.size())) << text;
  if (incremental)
    return object.DeSerializeFrom(Testing::CIncrementalStreamView(document));
  return object.DeSerializeFrom(document);
}

// The lists differ on purpose: list 0 has an inverted range, curves other than 0 and its second
// entry as reference, list 1 stays empty, and list 2 relies on the default range and curve.
CParamsMappingTable SampleTable()
{
  CParamsMappingTable table;
  table.SetCount(3);
  table.GetAt(0).entries = {Entry(3, 1, 0.8, 0.2, 2), Entry(64, 7, 0.0, 1.0, 5)};
  table.GetAt(0).refIndex = 1;
  table.GetAt(2).entries = {Entry(0, 0)};
  table.GetAt(2).refIndex = 0;
  return table;
}

// Curves 5 to 7 reach the same y twice, so the inverse takes a third argument, a macro position
// that tells which half to answer in. Curve 5 gives 0.6 at both 0.3 and 0.7, and the hint decides
// which one comes back. The indexes 9 and -1 lie outside the known curves and act as the straight
// line.
TEST(CParamsMappingTableTest, CurvesAndTheirInversesMatchTheirClosedForms)
{
  struct SCase
  {
    int curve;
    double x;
    double y;
  };
  // Each row: f(x) = y; on the curves that come back down the points on both
  // sides of the middle are listed.
  const SCase cases[] = {
      {0, 0.3, 0.3},   {1, 0.5, 0.25},   {2, 0.5, 0.75},  {3, 0.25, 0.125}, {3, 0.75, 0.875},
      {4, 0.25, 0.375}, {4, 0.75, 0.625}, {5, 0.3, 0.6},   {5, 0.7, 0.6},    {6, 0.25, 0.75},
      {6, 0.75, 0.75}, {7, 0.25, 0.25},  {7, 0.75, 0.25}, {9, 0.4, 0.4},    {-1, 0.4, 0.4},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << " x " << c.x);
    EXPECT_NEAR(ApplyMappingCurve(c.curve, c.x), c.y, 1e-12);
    EXPECT_NEAR(InvertMappingCurve(c.curve, c.y, c.x), c.x, 1e-12);
  }
  // g(f(x)) = x on each half, for every curve, over a grid of points.
  for (int curve = 0; curve < kMappingCurvesCount; ++curve)
    for (int step = 0; step <= 100; ++step)
    {
      const double x = step * 0.01;
      SCOPED_TRACE(testing::Message() << "curve " << curve << " x " << x);
      // The bound is looser than the 1e-12 above because inverting a square where it is flat
      // magnifies rounding: an error near 1e-16 in y can become one near 1e-8 in x.
      EXPECT_NEAR(InvertMappingCurve(curve, ApplyMappingCurve(curve, x), x), x, 1e-7);
      EXPECT_GE(ApplyMappingCurve(curve, x), -1e-15);
      EXPECT_LE(ApplyMappingCurve(curve, x), 1.0 + 1e-15);
    }
  // Out-of-range input to the inverse never gives NaN.
  for (int curve = 0; curve < kMappingCurvesCount; ++curve)
    for (double y : {-0.5, 1.5, std::nan("")})
      EXPECT_FALSE(std::isnan(InvertMappingCurve(curve, std::isnan(y) ? 0.0 : y, 0.2))) << curve;
}

// The forward conversion takes a macro value in 0..100 and answers a position in 0..1. The
// backward one takes and answers positions, with the macro's present position as second argument.
TEST(CParamsMappingTableTest, ConversionsBothWaysAreClampedToPositions)
{
  const Entry inverted(0, 0, 0.8, 0.2, 0);
  EXPECT_NEAR(inverted.MacroToHostedPosition(0.0), 0.8, 1e-12);
  EXPECT_NEAR(inverted.MacroToHostedPosition(100.0), 0.2, 1e-12);
  // The hosted position is first placed within the range: (0.5 - 0.8) / (0.2 - 0.8) = 0.5, which
  // curve 0 leaves as it is.
  EXPECT_NEAR(inverted.HostedToMacroPosition(0.5, 0.0), 0.5, 1e-12);
  // Same ends: the backward conversion answers g(min).
  const Entry flat(0, 0, 0.3, 0.3, 5);
  // The hosted 0.9 plays no part, as equal ends leave no range to divide by. Curve 5 rises as 2x,
  // so 0.3 is reached at 0.15 on the left and at 1 - 0.15 = 0.85 on the right.
  EXPECT_NEAR(flat.HostedToMacroPosition(0.9, 0.0), 0.15, 1e-12);
  EXPECT_NEAR(flat.HostedToMacroPosition(0.9, 0.8), 0.85, 1e-12);
  // Curve 5 backward from 0.6 follows the macro's side.
  const Entry triangle(0, 0, 0.0, 1.0, 5);
  EXPECT_NEAR(triangle.HostedToMacroPosition(0.6, 0.2), 0.3, 1e-12);
  // A macro exactly in the middle, at 0.5, counts as being on the right half, hence 0.7 and not
  // 0.3.
  EXPECT_NEAR(triangle.HostedToMacroPosition(0.6, 0.5), 0.7, 1e-12);
  // A macro value beyond 0..100 (automation overshoot) never leaves [0, 1].
  const Entry full(0, 0);
  EXPECT_EQ(full.MacroToHostedPosition(250.0), 1.0);
  EXPECT_EQ(full.MacroToHostedPosition(-30.0), 0.0);
  EXPECT_EQ(full.HostedToMacroPosition(7.0, 0.0), 1.0);
}

TEST(CParamsMappingTableTest, RoundTripsThroughBothStreams)
{
  const CParamsMappingTable table = SampleTable();
  CParamsMappingTable fromXml;
  const std::string xml = ToXml(table);
  // FromXml adds its own root element, so the one written by ToXml is cut off. The 6 is the length
  // of "<Root>", which must therefore appear without attributes.
  const std::string body = xml.substr(xml.find("<Root>") + 6, xml.rfind("</Root>") - xml.find("<Root>") - 6);
  ASSERT_TRUE(FromXml(body, fromXml)) << xml;
  EXPECT_TRUE(fromXml.HasSameContent(table)) << xml;

  CMemDataObject blob;
  ASSERT_TRUE(table.SerializeTo(blob));
  CParamsMappingTable fromBlob;
  ASSERT_TRUE(fromBlob.DeSerializeFrom(blob));
  EXPECT_TRUE(fromBlob.HasSameContent(table));

  CParamsMappingTable empty;
  EXPECT_NE(ToXml(empty).find("<map mCount=\"0\"/>"), std::string::npos) << ToXml(empty);
  // Starts from a filled table, so that a count of 0 shows that reading replaced the old lists.
  CParamsMappingTable readEmpty = SampleTable();
  ASSERT_TRUE(FromXml("<map mCount=\"0\"/>", readEmpty));
  EXPECT_EQ(readEmpty.GetCount(), 0);
}

TEST(CParamsMappingTableTest, ReadsTheThreeStoredForms)
{
  struct SCase
  {
    const char* name;
    const char* stored;
    bool result;
    // Compared for failed reads too: what was read before the failure stays in the table.
    std::vector<List> expected;
  };
  auto list = [](std::vector<Entry> entries, int ref) {
    List l;
    l.entries = std::move(entries);
    l.refIndex = ref;
    return l;
  };
  // The oldest form keeps a single mapping directly on the list element, without pCount. Where
  // refIndex is absent, a lone entry becomes the reference (0), while two entries leave none (-1).
  // Unusable numbers fall back per field: min "-3" becomes 0, max "nan" becomes 1, and curve 9
  // becomes 0. When a list element is missing, the table still has the two lists that mCount
  // announced; when entries are missing, only those found are kept.
  const SCase cases[] = {
      {"oldest form", R"(<map mCount="1"><m0 pluginPropIndex="5" paramIndex="2"/></map>)", true,
       {list({Entry(5, 2)}, -1)}},
      {"oldest form, unset cell", R"(<map mCount="1"><m0 pluginPropIndex="-1" paramIndex="2"/></map>)", true,
       {list({}, -1)}},
      {"without refIndex, one entry",
       R"(<map mCount="1"><m0 pCount="1"><p0 pluginPropIndex="1" paramIndex="4"/></m0></map>)", true,
       {list({Entry(1, 4)}, 0)}},
      {"without refIndex, two entries",
       R"(<map mCount="1"><m0 pCount="2"><p0 pluginPropIndex="1" paramIndex="4"/>)"
       R"(<p1 pluginPropIndex="2" paramIndex="0" min="0.25" max="0.5" curve="3"/></m0></map>)",
       true,
       {list({Entry(1, 4), Entry(2, 0, 0.25, 0.5, 3)}, -1)}},
      {"current form",
       R"(<map mCount="2"><m0 pCount="0" refIndex="-1"/><m1 pCount="1" refIndex="0">)"
       R"(<p0 pluginPropIndex="9" paramIndex="3" min="0.1" max="0.9" curve="7"/></m1></map>)",
       true,
       {list({}, -1), list({Entry(9, 3, 0.1, 0.9, 7)}, 0)}},
      {"one entry with an unset parameter is emptied",
       R"(<map mCount="1"><m0 pCount="1" refIndex="0"><p0 pluginPropIndex="9" paramIndex="-1"/></m0></map>)",
       true,
       {list({}, -1)}},
      {"curve outside 0..7 keeps the default",
       R"(<map mCount="1"><m0 pCount="2" refIndex="1"><p0 pluginPropIndex="1" paramIndex="1" curve="9"/>)"
       R"(<p1 pluginPropIndex="1" paramIndex="2" curve="-1"/></m0></map>)",
       true,
       {list({Entry(1, 1), Entry(1, 2)}, 1)}},
      {"range ends kept to positions",
       R"(<map mCount="1"><m0 pCount="1" refIndex="0"><p0 pluginPropIndex="1" paramIndex="1" min="-3" max="nan"/></m0></map>)",
       true,
       {list({Entry(1, 1, 0.0, 1.0)}, 0)}},
      {"missing list object", R"(<map mCount="2"><m0 pCount="0" refIndex="-1"/></map>)", false,
       {list({}, -1), list({}, -1)}},
      {"entry without its indexes",
       R"(<map mCount="1"><m0 pCount="2" refIndex="0"><p0 pluginPropIndex="1" paramIndex="1"/><p1 min="0"/></m0></map>)",
       false,
       {list({Entry(1, 1)}, 0)}},
      {"a huge count sizes nothing",
       R"(<map mCount="1"><m0 pCount="2000000000" refIndex="0"><p0 pluginPropIndex="1" paramIndex="1"/></m0></map>)",
       false,
       {list({Entry(1, 1)}, 0)}},
      {"negative count", R"(<map mCount="-4"/>)", false, {}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CParamsMappingTable table;
    EXPECT_EQ(FromXml(c.stored, table), c.result);
    // Must be fatal, because the loop below uses the table's indexes on the expected lists and
    // would run past their end.
    ASSERT_EQ(table.GetCount(), static_cast<int>(c.expected.size()));
    for (int index = 0; index < table.GetCount(); ++index)
    {
      EXPECT_EQ(table.GetAt(index).refIndex, c.expected[index].refIndex) << index;
      EXPECT_TRUE(table.GetAt(index).entries == c.expected[index].entries) << index;
    }
  }
}

TEST(CParamsMappingTableTest, HugeListCountIsCapped)
{
  CParamsMappingTable table;
  EXPECT_FALSE(FromXml(R"(<map mCount="2147483647"/>)", table));
  EXPECT_LE(table.GetCount(), CParamsMappingTable::kMaxStoredLists);
}

// The steps build on one table, so each expectation includes what the earlier reads left behind.
TEST(CParamsMappingTableTest, IncrementalReadsKeepWhatIsAbsent)
{
  CParamsMappingTable table = SampleTable();
  // No "map": unchanged and accepted.
  EXPECT_TRUE(FromXml("", table, /*incremental=*/true));
  EXPECT_TRUE(table.HasSameContent(SampleTable()));
  // No "mCount", only list 2 changes its reference; the entries' missing
  // fields stay as they were.
  EXPECT_TRUE(FromXml(R"(<map><m2 refIndex="-1"/></map>)", table, true));
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetAt(2).refIndex, -1);
  EXPECT_TRUE(table.GetAt(0) == SampleTable().GetAt(0));
  EXPECT_TRUE(FromXml(R"(<map><m0><p0 pluginPropIndex="4" paramIndex="1"/></m0></map>)", table, true));
  // Only the two indexes were in the stream. The entry was (3, 1, 0.8, 0.2, 2) and becomes (4, 1,
  // 0.8, 0.2, 2), keeping its range and curve.
  EXPECT_TRUE(table.GetAt(0).entries[0] == Entry(4, 1, 0.8, 0.2, 2));
  // Non-incremental: the same missing "map" fails and changes nothing.
  EXPECT_FALSE(FromXml("", table));
  EXPECT_EQ(table.GetCount(), 3);
}

TEST(CParamsMappingTableTest, EditingKeepsTheReference)
{
  List list;
  list.AddMapping(1, 1);
  list.AddMapping(2, 5);
  list.AddMapping(1, 1);
  list.AddMapping(3, 0);
  // Four additions give three entries, since the pair (1, 1) was already there.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(list.entries[0] == Entry(1, 1, 0.0, 1.0, 0));
  list.refIndex = 2;
  EXPECT_TRUE(list.RemoveMapping(2, 5));
  // The reference is an index, so removing an entry before it must shift it. It pointed at (3, 0)
  // in place 2, and after (2, 5) leaves place 1 the same entry sits in place 1.
  EXPECT_EQ(list.refIndex, 1);
  EXPECT_EQ(list.GetReference()->pluginPropIndex, 3);
  EXPECT_FALSE(list.RemoveMapping(2, 5));
  EXPECT_TRUE(list.RemovePlugin(3));
  // Here the reference entry itself went, so the list has none left, although (1, 1) remains.
  EXPECT_EQ(list.refIndex, -1);
  EXPECT_EQ(list.GetReference(), nullptr);
  EXPECT_FALSE(list.RemovePlugin(3));
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_TRUE(list.RemovePlugin(1));
  EXPECT_TRUE(list.IsEmpty());
}

// IsEqual is not a test of content: it holds between two tables without lists, and is false as
// soon as there are lists, even for a table against itself.
TEST(CParamsMappingTableTest, TablesWithListsNeverCompareEqual)
{
  const CParamsMappingTable table = SampleTable();
  const std::unique_ptr<CParamsMappingTable> clone(table.Clone());
  EXPECT_TRUE(clone->HasSameContent(table));
  EXPECT_FALSE(clone->IsEqual(table));
  EXPECT_FALSE(table.IsEqual(table));
  const CParamsMappingTable empty;
  EXPECT_TRUE(empty.IsEqual(CParamsMappingTable()));
  const DataModel::Objects::CEmptyDynamicPropertyValue none;
  EXPECT_FALSE(empty.IsEqual(none));
  EXPECT_EQ(CParamsMappingTable::From(&none), nullptr);
  EXPECT_EQ(CParamsMappingTable::From(&table), &table);
}

TEST(CParamsMappingTableTest, StoringATableWithListsAlwaysNotifies)
{
  struct SCounter : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } changes;
  DataModel::Objects::CCaptureCustomProperty property;
  property.GetValueChangedEvent().AddListener(changes);
  const CParamsMappingTable table = SampleTable();
  property.SetValue(table);
  property.SetValue(*std::unique_ptr<CParamsMappingTable>(table.Clone()));
  EXPECT_EQ(changes.count, 2);
  property.SetValue(CParamsMappingTable());
  property.SetValue(CParamsMappingTable());
  // The first empty table differs from the stored lists and raises the count to 3. The second
  // equals the empty one already held, so it notifies nobody.
  EXPECT_EQ(changes.count, 3);
  property.GetValueChangedEvent().RemoveListener(&changes);
}

TEST(CParamsMappingTableTest, RegistryCreatesTablesByClassId)
{
  void* object = Runtime::CreateObject(CParamsMappingTable::GetClassId(),
                                       DataModel::Objects::IDynamicPropertyValue::GetInterfaceId());
  ASSERT_NE(object, nullptr);
  // The registry answers a void pointer, so the cast must name the same interface whose id was
  // passed to CreateObject. The unique_ptr then owns the object.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(object));
  const CParamsMappingTable* table = CParamsMappingTable::From(value.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 0);
  EXPECT_STREQ(value->GetTypeId(), CParamsMappingTable::GetClassId());
}

TEST(CParamsMapClipboardListTest, CopiesOneCellAndReadsBackSafely)
{
  CParamsMappingTable table = SampleTable();
  table.GetAt(1).entries = {Entry(3, 9), Entry(3, -1), Entry(4, 2)};
  const CParamsMapClipboardList copied = CParamsMapClipboardList::FromTable(table, 3);
  // Parameters are gathered across the lists in order: 1 from list 0 and 9 from list 1. The entry
  // (3, -1) is skipped for its unset parameter, and the entries of other cells are left out.
  EXPECT_EQ(copied.items, (std::vector<int>{1, 9}));
  EXPECT_TRUE(CParamsMapClipboardList::FromTable(table, 12).items.empty());
  EXPECT_STREQ(CParamsMapClipboardList::GetDataType(), "PluginParamsMap");

  CMemDataObject blob;
  ASSERT_TRUE(copied.SerializeTo(blob));
  CParamsMapClipboardList pasted;
  ASSERT_TRUE(pasted.DeSerializeFrom(blob));
  EXPECT_EQ(pasted.items, copied.items);

  struct SCase
  {
    const char* name;
    const char* stored;
    bool result;
    std::vector<int> items;
  };
  // Items are read in order up to the first missing one, so item2 is not taken when item1 is
  // absent. Items read before a failure are kept, and without a count none are read.
  const SCase cases[] = {
      {"complete", R"(itemCount="2" item0="4" item1="6")", true, {4, 6}},
      {"missing count", R"(item0="4")", false, {}},
      {"a failed item ends the list", R"(itemCount="3" item0="4" item2="6")", false, {4}},
      {"a huge count sizes nothing", R"(itemCount="2000000000" item0="1")", false, {1}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The items are attributes of the root element itself, so FromXml, which puts its text inside
    // that element, does not fit here.
    const std::string text = std::string("<Root ") + c.stored + "/>";
    CXmlDataObject document;
    ASSERT_TRUE(document.LoadFromString(text.c_str(), text.size()));
    CParamsMapClipboardList list;
    EXPECT_EQ(list.DeSerializeFrom(document), c.result);
    EXPECT_EQ(list.items, c.items);
  }
}

} // namespace
} // namespace Korva::Audio::PluginHost
