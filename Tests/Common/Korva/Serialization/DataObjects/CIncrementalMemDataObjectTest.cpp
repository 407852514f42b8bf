/*
 * Tests snapshots that are written in full each time but share equal values with a reference
 * snapshot, and the deltas computed between two of them. The helpers write through
 * IWriteDataStream, so one function can fill any of the objects, and sharing is proved by
 * comparing entry addresses rather than values. A reference is filled before a snapshot is built
 * on it, and IsUnchanged is asked only after the whole state has been written. Further tests cover
 * exact typed reads, failing serializers across several writers, frozen large levels and the
 * equality of single buffers.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "Korva/Serialization/Streams/CIncrementalDataBuffer.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace Korva::Serialization {
namespace {

using Testing::CFunctionSerializer;
// Writes five fixed names, with nestedLevel stored at eq/band0/level. Passing another number there
// changes a single value two levels down and nothing beside it.
void WriteState(IWriteDataStream& stream, int gain, double mix, const char* name, int nestedLevel)
{
  stream.WriteInt("gain", gain);
  stream.WriteDouble("mix", mix);
  stream.WriteString("name", name);
  stream.WriteObject("eq", CFunctionSerializer([&](IWriteDataStream& level) {
                       level.WriteInt("bands", 4);
                       return level.WriteObject("band0", CFunctionSerializer([&](IWriteDataStream& inner) {
                                                  return inner.WriteInt("level", nestedLevel);
                                                }));
                     }));
  stream.WriteObject("comp", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("ratio", 2); }));
}

// Gives the address of the shared entry, so two equal results mean one common object and not
// merely equal values. A missing name gives null, and two missing names therefore compare equal as
// well.
const void* EntryOf(const CIncrementalMemDataObject& object, const char* name)
{
  const CIncrementalMemDataObject::CEntry* entry = object.FindEntry(name);
  return entry != nullptr ? entry->get() : nullptr;
}

// The name must exist and hold an object, because neither pointer is checked before it is
// dereferenced.
const CIncrementalMemDataObject& Nested(const CIncrementalMemDataObject& object, const char* name)
{
  return *(*object.FindEntry(name))->GetObject();
}
} // namespace

TEST(CIncrementalMemDataObjectTest, UnchangedValuesAndLevelsAreSharedWithTheReference)
{
  CIncrementalMemDataObject first(nullptr);
  WriteState(first, 1, 0.5, "a", 3);
  EXPECT_FALSE(first.IsUnchanged()); // no reference: never unchanged

  CIncrementalMemDataObject same(&first, false, nullptr);
  WriteState(same, 1, 0.5, "a", 3);
  EXPECT_TRUE(same.IsUnchanged());
  for (const char* name : {"gain", "mix", "name", "eq", "comp"})
    EXPECT_EQ(EntryOf(same, name), EntryOf(first, name)) << name;

  // One value deep inside "eq" changes: only that value and the levels that
  // hold it are new.
  CIncrementalMemDataObject changed(&same, false, nullptr);
  WriteState(changed, 1, 0.5, "a", 7);
  EXPECT_FALSE(changed.IsUnchanged());
  EXPECT_EQ(EntryOf(changed, "gain"), EntryOf(same, "gain"));
  EXPECT_EQ(EntryOf(changed, "comp"), EntryOf(same, "comp"));
  EXPECT_NE(EntryOf(changed, "eq"), EntryOf(same, "eq"));
  // "eq" itself is new because band0/level went from 3 to 7, but its untouched sibling "bands" is
  // still the entry of the previous snapshot.
  EXPECT_EQ(EntryOf(Nested(changed, "eq"), "bands"), EntryOf(Nested(same, "eq"), "bands"));
  int level = 0;
  EXPECT_TRUE(Nested(Nested(changed, "eq"), "band0").ReadInt("level", level));
  EXPECT_EQ(level, 7);
}

// A writer that no longer writes a value has changed, even when every value
// it still writes is equal: sharing the old level would bring the value back.
TEST(CIncrementalMemDataObjectTest, AValueLeftOutIsAChange)
{
  CIncrementalMemDataObject first(nullptr);
  first.WriteInt("a", 1);
  first.WriteObject("level",
                    CFunctionSerializer([](IWriteDataStream& s) { return s.WriteInt("x", 1) && s.WriteInt("y", 2); }));

  CIncrementalMemDataObject second(&first, false, nullptr);
  second.WriteInt("a", 1);
  second.WriteObject("level", CFunctionSerializer([](IWriteDataStream& s) { return s.WriteInt("x", 1); }));
  EXPECT_FALSE(second.IsUnchanged());
  EXPECT_FALSE(Nested(second, "level").HasValue("y"));

  // Here the top-level "a" is left out while "level" is written in full; in the second snapshot it
  // was "y" inside the level. The rule thus has to hold at both depths.
  CIncrementalMemDataObject third(&first, false, nullptr);
  third.WriteObject("level",
                    CFunctionSerializer([](IWriteDataStream& s) { return s.WriteInt("x", 1) && s.WriteInt("y", 2); }));
  EXPECT_FALSE(third.IsUnchanged());
}

TEST(CIncrementalMemDataObjectTest, ReadsAreExactPerType)
{
  CIncrementalMemDataObject object(nullptr);
  ASSERT_TRUE(object.WriteInt("i", 5));
  ASSERT_TRUE(object.WriteString("null", nullptr));
  const unsigned char bytes[] = {1, 2, 3};
  ASSERT_TRUE(object.WriteData("bytes", bytes, sizeof(bytes)));
  EXPECT_FALSE(object.WriteInt(nullptr, 1));

  int i = 0;
  float f = 0;
  bool b = false;
  int64_t wide = 0;
  EXPECT_TRUE(object.ReadInt("i", i));
  EXPECT_EQ(i, 5);
  // No read converts: an int is refused as a float, as a bool and even as a wider integer.
  EXPECT_FALSE(object.ReadFloat("i", f));
  EXPECT_FALSE(object.ReadBool("i", b));
  EXPECT_FALSE(object.ReadInt64("i", wide));
  EXPECT_FALSE(object.ReadInt("missing", i));
  EXPECT_FALSE(object.ReadInt(nullptr, i));

  // Starts as a non-null pointer that is never dereferenced, so the null found afterwards must
  // have been stored by the successful read.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(object.ReadString("null", text));
  EXPECT_EQ(text, nullptr);

  unsigned char small[2];
  // The size goes in as the room available and comes out as the size needed: 2 goes in, the read
  // fails, and 3 comes back.
  uint64_t size = sizeof(small);
  EXPECT_FALSE(object.ReadData("bytes", small, size));
  EXPECT_EQ(size, 3u);
  size = 0;
  EXPECT_TRUE(object.ReadData("bytes", nullptr, size));
  EXPECT_EQ(size, 3u);
  // A void* variable selects the overload that allocates the copy. The caller owns it and must
  // release it with delete[] as uint8_t.
  void* copy = nullptr;
  EXPECT_TRUE(object.ReadData("bytes", copy, size));
  EXPECT_EQ(std::memcmp(copy, bytes, 3), 0);
  delete[] static_cast<uint8_t*>(copy);

  // Writing a name again replaces the value whatever its kind.
  ASSERT_TRUE(object.WriteDouble("i", 2.5));
  EXPECT_FALSE(object.ReadInt("i", i));
  // Three names remain: "i", "null" and "bytes". Replacing "i" adds none, and neither did the
  // refused null name.
  EXPECT_EQ(object.GetCount(), 3);
}

// Every writer: a nested level reports its serializer's result and keeps
// what the serializer wrote before it failed; a null name writes nothing.
TEST(CIncrementalMemDataObjectTest, EveryWriterKeepsALevelWhoseSerializerFailed)
{
  // Each entry makes a fresh stream, so no writer sees what an earlier case left behind.
  const std::pair<const char*, std::function<std::unique_ptr<IReadWriteDataStream>()>> writers[] = {
      {"snapshot", [] { return std::make_unique<CIncrementalMemDataObject>(nullptr); }},
      {"snapshot with a reference",
       [] {
         // Static because the returned snapshot is built on this object's address and is used
         // after the lambda has returned. It holds the same "a" = 1 that the failing serializer
         // writes, so a match with the reference must not hide the failure.
         static CIncrementalMemDataObject reference(nullptr);
         reference.WriteObject("o",
                               CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("a", 1); }));
         return std::make_unique<CIncrementalMemDataObject>(&reference, false, nullptr);
       }},
      {"in-memory object", [] { return std::make_unique<CMemDataObject>(); }},
      {"XML layout 0", [] { return std::make_unique<CXmlDataObject>("Root", 0); }},
      {"XML layout 1", [] { return std::make_unique<CXmlDataObject>("Root", 1); }},
      {"XML layout 2", [] { return std::make_unique<CXmlDataObject>("Root", 2); }},
  };
  // Writes before it fails, so that a level kept with its partial content can be told from one
  // that was dropped.
  const CFunctionSerializer failing([](IWriteDataStream& level) {
    level.WriteInt("a", 1);
    return false;
  });
  for (const auto& [label, make] : writers)
  {
    const std::unique_ptr<IReadWriteDataStream> stream = make();
    EXPECT_FALSE(stream->WriteObject("o", failing)) << label;
    int a = 0;
    CFunctionSerializer reader(nullptr, [&](const IReadDataStream& level) { return level.ReadInt("a", a); });
    EXPECT_TRUE(stream->ReadObject("o", reader)) << label;
    EXPECT_EQ(1, a) << label;

    EXPECT_FALSE(stream->WriteObject(nullptr, failing)) << label;
    // This serializer would succeed, so the false result can come only from the null name.
    EXPECT_FALSE(stream->WriteObject(nullptr, CFunctionSerializer([](IWriteDataStream&) { return true; }))) << label;
  }
}

TEST(CIncrementalMemDataObjectTest, DeltaHoldsOnlyWhatDiffers)
{
  CIncrementalMemDataObject from(nullptr);
  WriteState(from, 1, 0.5, "a", 3);
  CIncrementalMemDataObject to(&from, false, nullptr);
  WriteState(to, 2, 0.5, "a", 9);

  CIncrementalMemDataObject delta(nullptr);
  EXPECT_TRUE(CIncrementalMemDataObject::ComputeDelta(from, to, delta));
  EXPECT_TRUE(delta.IsIncremental());
  EXPECT_EQ(delta.GetCount(), 2); // "gain" and "eq"
  EXPECT_TRUE(delta.HasValue("gain"));
  EXPECT_FALSE(delta.HasValue("comp"));
  // Deltas nest: the "eq" level is itself incremental and holds band0 with the new 9, but not
  // "bands", which is 4 on both sides.
  const CIncrementalMemDataObject& eq = Nested(delta, "eq");
  EXPECT_TRUE(eq.IsIncremental());
  EXPECT_FALSE(eq.HasValue("bands"));
  int level = 0;
  EXPECT_TRUE(Nested(eq, "band0").ReadInt("level", level));
  EXPECT_EQ(level, 9);

  CIncrementalMemDataObject none(nullptr);
  // True means that the delta can express the change, not that there is one: equal snapshots give
  // true and an empty delta.
  EXPECT_TRUE(CIncrementalMemDataObject::ComputeDelta(from, from, none));
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(CIncrementalMemDataObjectTest, DeltaReportsValuesItCannotRemove)
{
  CIncrementalMemDataObject from(nullptr);
  from.WriteInt("a", 1);
  from.WriteObject(
      "level", CFunctionSerializer([](IWriteDataStream& s) { return s.WriteInt("x", 1) && s.WriteInt("gone", 2); }));
  CIncrementalMemDataObject to(nullptr);
  to.WriteInt("a", 1);
  to.WriteObject("level", CFunctionSerializer([](IWriteDataStream& s) { return s.WriteInt("x", 1); }));

  CIncrementalMemDataObject delta(nullptr);
  // A delta can only set values. Going from "from" to "to" would have to remove level/gone, so the
  // result is false; the opposite direction merely adds it and succeeds.
  EXPECT_FALSE(CIncrementalMemDataObject::ComputeDelta(from, to, delta));
  CIncrementalMemDataObject back(nullptr);
  EXPECT_TRUE(CIncrementalMemDataObject::ComputeDelta(to, from, back));
}

namespace {
// Writes "v0" ... "v<count-1>" with value i, except the overrides; a value of
// kSkip leaves the name out.
constexpr int kSkip = -999;
// Each index is looked up in the whole override list, and the last match wins. For example, count
// 3 with {{1, kSkip}} writes v0 = 0 and v2 = 2 and leaves v1 out.
void WriteMany(IWriteDataStream& stream, int count, std::initializer_list<std::pair<int, int>> overrides = {})
{
  for (int i = 0; i < count; ++i)
  {
    int value = i;
    for (const auto& [index, replacement] : overrides)
      if (index == i)
        value = replacement;
    if (value != kSkip)
      stream.WriteInt(("v" + std::to_string(i)).c_str(), value);
  }
}

// Relies on a failed ReadInt leaving its argument alone, so a missing name comes back as kSkip.
// WriteMany never stores that number, which keeps the two cases apart.
int ReadValue(const CIncrementalMemDataObject& object, int index)
{
  int value = kSkip;
  object.ReadInt(("v" + std::to_string(index)).c_str(), value);
  return value;
}
} // namespace

// Large levels are frozen into groups shared between snapshots; reading,
// comparing, deltas and later writes must not notice.
TEST(CIncrementalMemDataObjectTest, FrozenLargeLevelsBehaveLikeTables)
{
  constexpr int kCount = 300;
  CIncrementalMemDataObject from(nullptr);
  WriteMany(from, kCount);
  from.Compact();
  ASSERT_EQ(from.GetCount(), kCount);

  CIncrementalMemDataObject to(&from, false, nullptr);
  // Changes v7 from 7 to -1 and leaves out v150, so 299 of the 300 names remain.
  WriteMany(to, kCount, {{7, -1}, {150, kSkip}});
  to.Compact();
  EXPECT_FALSE(to.IsUnchanged());
  EXPECT_EQ(to.GetCount(), kCount - 1);
  EXPECT_EQ(ReadValue(to, 7), -1);
  EXPECT_EQ(ReadValue(to, 150), kSkip);
  EXPECT_EQ(ReadValue(to, 299), 299);
  // Compacting both levels must not cost the sharing: the untouched v8 is still one entry.
  EXPECT_EQ(EntryOf(to, "v8"), EntryOf(from, "v8"));

  CIncrementalMemDataObject forward(nullptr);
  EXPECT_FALSE(CIncrementalMemDataObject::ComputeDelta(from, to, forward)); // "v150" is gone
  EXPECT_EQ(forward.GetCount(), 1);
  CIncrementalMemDataObject backward(nullptr);
  EXPECT_TRUE(CIncrementalMemDataObject::ComputeDelta(to, from, backward));
  // Backwards, v7 returns to 7 and v150 is added again, which makes two values. Forwards only v7
  // counted, as the loss of v150 cannot be stored.
  EXPECT_EQ(backward.GetCount(), 2);
  EXPECT_EQ(ReadValue(backward, 150), 150);
  EXPECT_TRUE(backward.IsIncremental());

  // The reference already lacks v150, so leaving it out again is no change.
  CIncrementalMemDataObject same(&to, false, nullptr);
  WriteMany(same, kCount, {{7, -1}, {150, kSkip}});
  same.Compact();
  EXPECT_TRUE(same.IsUnchanged());
  CIncrementalMemDataObject none(nullptr);
  EXPECT_TRUE(CIncrementalMemDataObject::ComputeDelta(to, same, none));
  EXPECT_EQ(none.GetCount(), 0);

  // A write after freezing works on a table again.
  EXPECT_TRUE(to.WriteInt("v8", 5));
  EXPECT_TRUE(to.RemoveValue("v9"));
  // v8 was replaced in place and v9 removed, so the count drops from 299 to 298.
  EXPECT_EQ(to.GetCount(), kCount - 2);
  EXPECT_EQ(ReadValue(to, 8), 5);
  EXPECT_EQ(ReadValue(to, 9), kSkip);
  EXPECT_EQ(ReadValue(to, 10), 10);
  EXPECT_EQ(ReadValue(from, 8), 8); // the shared snapshot did not change
}

TEST(CIncrementalDataBufferTest, EqualityFollowsTagSizeAndBytes)
{
  CIncrementalDataBuffer number(0, nullptr);
  number.WriteInt(5);
  CIncrementalDataBuffer same(0, nullptr);
  same.WriteInt(5);
  CIncrementalDataBuffer other(0, nullptr);
  other.WriteFloat(5.0f);
  EXPECT_TRUE(number.IsEqual(same));
  EXPECT_FALSE(number.IsEqual(other));
  // The kind takes part in the comparison: an int 5 equals another int 5 but not 5.0f.
  EXPECT_TRUE(number.IsEqual(5));
  EXPECT_FALSE(number.IsEqual(5.0f));

  CIncrementalDataBuffer text(0, nullptr);
  text.WriteString(nullptr);
  EXPECT_TRUE(text.IsEqual(static_cast<const char*>(nullptr)));
  // A null text and an empty text are different values.
  EXPECT_FALSE(text.IsEqual(""));
  text.WriteString("ab");
  EXPECT_TRUE(text.IsEqual("ab"));
  EXPECT_FALSE(text.IsEqual("abc"));

  CIncrementalDataBuffer bytes(0, nullptr);
  bytes.WriteData(nullptr, 0);
  EXPECT_TRUE(bytes.IsEqual(nullptr, 0));
  // Null data is accepted only together with size 0.
  EXPECT_FALSE(bytes.WriteData(nullptr, 4));
}
} // namespace Korva::Serialization
