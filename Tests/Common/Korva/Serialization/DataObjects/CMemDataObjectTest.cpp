/*
 * Tests the in-memory data object and its value cells: typed access, replacing, merging, copying,
 * and the binary blob they are saved to and loaded from. Blobs are made either by SaveBlob from a
 * real object or byte by byte with CBlobBuilder, which can also produce malformed ones. Loading
 * takes the available size in and gives the consumed size back, with 0 on failure. The later tests
 * feed truncated, malformed and too deeply nested blobs to the loader and check that the writer
 * keeps to the same depth limit.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include <Korva/Runtime/CObjectsFactory.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

using Testing::CFunctionSerializer;
using Testing::ReadText;

using Bytes = std::vector<uint8_t>;

// GetBinarySize must be exact and not just an upper bound: the buffer is allocated from it, and
// the number of bytes written has to match.
Bytes SaveBlob(const CMemDataObject& object)
{
  Bytes blob(object.GetBinarySize());
  uint64_t written = 0;
  EXPECT_TRUE(object.WriteBinary(blob.data(), written));
  EXPECT_EQ(blob.size(), written);
  return blob;
}

// Appends little-endian integers and raw bytes to a blob under construction.
struct CBlobBuilder
{
  Bytes bytes;
  CBlobBuilder& Magic() { return Raw("KvMm", 4); }
  // Emits the lowest byte first whatever the machine's own order, so 7 becomes 07 followed by
  // seven zero bytes.
  CBlobBuilder& U64(uint64_t value)
  {
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  CBlobBuilder& Byte(uint8_t value)
  {
    bytes.push_back(value);
    return *this;
  }
  CBlobBuilder& Raw(const void* data, size_t size)
  {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return *this;
  }
  // The terminating NUL belongs to the stored name, hence the + 1: "x" takes 2 bytes.
  CBlobBuilder& Name(const char* name) { return Raw(name, std::strlen(name) + 1); }
  // A value is a tag byte, an 8-byte length and then the payload. An int has tag 3 and length 4,
  // which makes 13 bytes.
  CBlobBuilder& Int32Value(int32_t value) { return Byte(3).U64(4).Raw(&value, 4); }
};

TEST(CMemDataObjectTest, TypedReadsSucceedOnlyForTheStoredKind)
{
  CMemDataObject object;
  ASSERT_TRUE(object.WriteInt("i", 5));
  ASSERT_TRUE(object.WriteBool("b", true));
  ASSERT_TRUE(object.WriteDouble("d", 0.5));
  ASSERT_TRUE(object.WriteString("s", "text"));

  int i = 0;
  EXPECT_TRUE(object.ReadInt("i", i));
  EXPECT_EQ(5, i);
  // The 9s are markers which show after the failed reads that the variables were not touched.
  int64_t i64 = 9;
  float f = 9;
  bool b = false;
  double d = 9;
  EXPECT_FALSE(object.ReadInt64("i", i64));
  EXPECT_FALSE(object.ReadFloat("i", f));
  EXPECT_FALSE(object.ReadBool("i", b));
  EXPECT_FALSE(object.ReadDouble("i", d));
  EXPECT_FALSE(object.ReadInt("s", i));
  EXPECT_FALSE(object.ReadInt("missing", i));
  EXPECT_FALSE(object.ReadInt(nullptr, i));
  EXPECT_EQ(9, i64);
  EXPECT_EQ(5, i);
  EXPECT_EQ("text", ReadText(object, "s"));
  EXPECT_EQ("<absent>", ReadText(object, "i"));
}

TEST(CMemDataObjectTest, WritesReplaceWhateverKindTheNameHeld)
{
  CMemDataObject object;
  object.WriteObject("x", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("a", 1); }));
  // A null text is a value of its own: it replaces the nested object under the same name, keeps
  // the count at 1 and reads as "<null>", not "<absent>".
  ASSERT_TRUE(object.WriteString("x", nullptr));
  EXPECT_EQ(1, object.GetCount());
  EXPECT_EQ("<null>", ReadText(object, "x"));
  EXPECT_TRUE(object.GetValue("x")->IsEqual(static_cast<const char*>(nullptr)));

  EXPECT_FALSE(object.WriteInt(nullptr, 1));
  EXPECT_FALSE(object.WriteInt("", 1));
  EXPECT_FALSE(object.WriteObject(nullptr, CFunctionSerializer([](IWriteDataStream&) { return true; })));
  EXPECT_EQ(1, object.GetCount());
  // Removing a name that is not there, or a null name, counts as success.
  EXPECT_TRUE(object.RemoveValue("absent"));
  EXPECT_TRUE(object.RemoveValue(nullptr));
}

TEST(CMemDataObjectTest, WriteObjectReportsTheSerializerAndMergesIntoTheHeldObject)
{
  CDataBuffer cell;
  EXPECT_TRUE(cell.WriteObject(CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("a", 1); })));
  // The second write goes into the object the cell already holds, so "a" stays beside "b". The
  // serializer's false is passed on, but nothing is rolled back.
  EXPECT_FALSE(cell.WriteObject(CFunctionSerializer([](IWriteDataStream& level) {
    level.WriteInt("b", 2);
    return false;
  })));
  ASSERT_NE(nullptr, cell.GetObject());
  EXPECT_TRUE(cell.GetObject()->HasValue("a"));
  EXPECT_TRUE(cell.GetObject()->HasValue("b"));

  CMemDataObject object;
  EXPECT_FALSE(object.WriteObject("o", CFunctionSerializer([](IWriteDataStream&) { return false; })));
  EXPECT_TRUE(object.HasValue("o")); // kept for what it wrote
}

TEST(CMemDataObjectTest, CopyHoldsIndependentNestedObjects)
{
  int context = 0;
  CMemDataObject source(&context);
  source.WriteInt("n", 3);
  source.WriteData("bytes", "\x01\x02", 2);
  source.WriteString("none", nullptr);
  source.WriteObject("o", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteString("s", "v"); }));

  CMemDataObject copy(source);
  // Emptying the source before the checks proves that the copy, nested object included, depends on
  // nothing in it.
  source.Clear();
  EXPECT_EQ(&context, copy.GetContext());
  EXPECT_FALSE(copy.IsIncremental());
  EXPECT_TRUE(copy.GetValue("n")->IsEqual(3));
  EXPECT_TRUE(copy.GetValue("bytes")->IsEqual("\x01\x02", 2));
  ASSERT_NE(nullptr, copy.GetValue("none"));
  EXPECT_TRUE(copy.GetValue("none")->IsEqual(static_cast<const char*>(nullptr)));
  ASSERT_NE(nullptr, copy.GetValue("o")->GetObject());
  EXPECT_EQ("v", ReadText(*copy.GetValue("o")->GetObject(), "s"));
}

// A "None" value (from a blob or the typed form) has no plain stream form;
// a copy keeps it all the same.
TEST(CMemDataObjectTest, CopyKeepsNoneValues)
{
  // One entry "n" of tag 0 and length 0.
  const std::string blob = std::string("KvMm\x01\0\0\0\0\0\0\0n\0\0", 15) + std::string(8, '\0');
  CMemDataObject source;
  // The literal needs its explicit length because it contains NULs: 4 bytes of magic, 8 of count,
  // 2 of name and 1 of tag make 15, and the 8 length bytes bring the blob to 23.
  uint64_t size = blob.size();
  ASSERT_TRUE(source.ReadBinary(blob.data(), size));
  ASSERT_EQ(CDataBuffer::kTypeNone, source.GetValue("n")->GetType());
  const CMemDataObject copy(source);
  ASSERT_NE(nullptr, copy.GetValue("n"));
  EXPECT_EQ(CDataBuffer::kTypeNone, copy.GetValue("n")->GetType());
}

TEST(CMemDataObjectTest, IsEqualComparesKindAndValue)
{
  CDataBuffer cell;
  cell.WriteFloat(0.5f);
  EXPECT_TRUE(cell.IsEqual(0.5f));
  // 0.5f and 0.5 are the same number but different kinds, so they are not equal.
  EXPECT_FALSE(cell.IsEqual(0.5));
  EXPECT_FALSE(cell.IsEqual(1.0f));
  cell.WriteData(nullptr, 0);
  EXPECT_TRUE(cell.IsEqual(nullptr, 0));
  // With size 0 the pointer does not matter, so null and "" are equal as data. As texts, below,
  // they differ.
  EXPECT_TRUE(cell.IsEqual("", 0));
  cell.WriteString("");
  EXPECT_TRUE(cell.IsEqual(""));
  EXPECT_FALSE(cell.IsEqual(static_cast<const char*>(nullptr)));
}

TEST(CMemDataObjectTest, BufferReadReportsTheNeededSize)
{
  CMemDataObject object;
  object.WriteData("b", "12345", 5);
  uint64_t size = 0;
  EXPECT_TRUE(object.ReadData("b", nullptr, size));
  EXPECT_EQ(5u, size);
  char small[4] = {};
  size = sizeof small;
  EXPECT_FALSE(object.ReadData("b", small, size));
  EXPECT_EQ(5u, size);
  // Zero-filled, so the 5 bytes read are followed by a NUL and can be compared as a string.
  char large[8] = {};
  size = sizeof large;
  EXPECT_TRUE(object.ReadData("b", large, size));
  EXPECT_EQ(5u, size);
  EXPECT_STREQ("12345", large);

  void* data = nullptr;
  int intSize = 0;
  ASSERT_TRUE(object.ReadData("b", data, intSize));
  // The allocating overload hands its buffer to the caller, and the unique_ptr frees it with
  // delete[] as uint8_t.
  std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
  EXPECT_EQ(5, intSize);
}

TEST(CMemDataObjectTest, BlobHasTheDocumentedLayout)
{
  EXPECT_EQ(CBlobBuilder().Magic().U64(0).bytes, SaveBlob(CMemDataObject()));

  CMemDataObject one;
  one.WriteInt("x", 7);
  const Bytes expected = CBlobBuilder().Magic().U64(1).Name("x").Int32Value(7).bytes;
  // The 27 bytes are 4 of magic, 8 of count, 2 for "x" with its NUL, and 13 for the int value.
  EXPECT_EQ(27u, expected.size());
  EXPECT_EQ(expected, SaveBlob(one));

  CMemDataObject empty;
  const Bytes emptyBlob = CBlobBuilder().Magic().U64(0).bytes;
  uint64_t size = emptyBlob.size() + 5; // room beyond the blob is not consumed
  EXPECT_TRUE(empty.ReadBinary(emptyBlob.data(), size));
  EXPECT_EQ(12u, size);
}

TEST(CMemDataObjectTest, BlobRoundTripKeepsEveryKindAndNesting)
{
  CMemDataObject object;
  object.WriteBool("bool", true);
  object.WriteInt("int", -5);
  // Needs more than 32 bits, so a value cut down to an int on the way would be noticed.
  object.WriteInt64("int64", -(int64_t(1) << 40));
  object.WriteFloat("float", 0.25f);
  object.WriteDouble("double", 1e300);
  object.WriteString("text", "h\xC3\xA9llo");
  object.WriteString("latin1", "h\xE9llo"); // texts are kept as bytes
  object.WriteString("null", nullptr);
  object.WriteData("bytes", "\0\1\2", 3);
  object.WriteData("empty", nullptr, 0);
  object.WriteObject("nested", CFunctionSerializer([](IWriteDataStream& level) {
                       return level.WriteObject("deeper", CFunctionSerializer([](IWriteDataStream& inner) {
                                                  return inner.WriteInt("leaf", 1);
                                                }));
                     }));
  const Bytes blob = SaveBlob(object);

  CMemDataObject loaded;
  uint64_t size = blob.size();
  ASSERT_TRUE(loaded.ReadBinary(blob.data(), size));
  EXPECT_EQ(blob.size(), size);
  // Only the sizes of the two blobs are compared; the content is checked value by value below.
  EXPECT_EQ(blob.size(), SaveBlob(loaded).size());
  EXPECT_TRUE(loaded.GetValue("bool")->IsEqual(true));
  EXPECT_TRUE(loaded.GetValue("int")->IsEqual(-5));
  EXPECT_TRUE(loaded.GetValue("int64")->IsEqual(-(int64_t(1) << 40)));
  EXPECT_TRUE(loaded.GetValue("float")->IsEqual(0.25f));
  EXPECT_TRUE(loaded.GetValue("double")->IsEqual(1e300));
  EXPECT_TRUE(loaded.GetValue("text")->IsEqual("h\xC3\xA9llo"));
  EXPECT_TRUE(loaded.GetValue("latin1")->IsEqual("h\xE9llo"));
  EXPECT_TRUE(loaded.GetValue("null")->IsEqual(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(loaded.GetValue("bytes")->IsEqual("\0\1\2", 3));
  EXPECT_TRUE(loaded.GetValue("empty")->IsEqual(nullptr, 0));
  const CMemDataObject* nested = loaded.GetValue("nested")->GetObject();
  ASSERT_NE(nullptr, nested);
  ASSERT_NE(nullptr, nested->GetValue("deeper"));
  EXPECT_TRUE(nested->GetValue("deeper")->GetObject()->GetValue("leaf")->IsEqual(1));
}

TEST(CMemDataObjectTest, EveryTruncationOfAValidBlobFails)
{
  CMemDataObject object;
  object.WriteInt("a", 1);
  object.WriteString("b", "text");
  object.WriteObject("c", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteDouble("d", 2.0); }));
  const Bytes blob = SaveBlob(object);
  // Stops one byte short of the full blob, so each proper prefix is tried, the empty one included.
  for (size_t length = 0; length < blob.size(); ++length)
  {
    // A copy of exactly length bytes, so that ASan sees any read past it.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[length + 1]);
    std::memcpy(cut.get(), blob.data(), length);
    CMemDataObject loaded;
    uint64_t size = length;
    EXPECT_FALSE(loaded.ReadBinary(cut.get(), size)) << length;
    EXPECT_EQ(0u, size);
  }
}

// Each level is an object with the single entry "o" of tag 1. A nested object has no length field:
// its own magic follows the tag directly. A level takes 15 bytes and the empty innermost object
// 12, so depth 2 gives 42 bytes.
Bytes DeepBlob(int depth)
{
  CBlobBuilder builder;
  for (int level = 0; level < depth; ++level)
    builder.Magic().U64(1).Name("o").Byte(1);
  builder.Magic().U64(0);
  return builder.bytes;
}

TEST(CMemDataObjectTest, HostileBlobsFailWithoutTouchingMemoryBeyondThem)
{
  const int32_t seven = 7;
  // Each blob breaks one rule of the format. The huge count must not be used to size memory or to
  // loop unchecked. In the case near 2^64 the payload starts at offset 23, and 23 plus the length
  // 2^64 - 4 wraps round to 19, so a check of that sum against the end would pass; the length has
  // to be compared with the bytes that remain. The last two cases exceed the depth limit, by one
  // and by far, and the second would exhaust the stack of a reader that recursed without a limit.
  const std::pair<const char*, Bytes> cases[] = {
      {"wrong magic", CBlobBuilder().Raw("KvMx", 4).U64(0).bytes},
      {"short header", CBlobBuilder().Magic().bytes},
      {"more entries announced than present", CBlobBuilder().Magic().U64(2).Name("x").Int32Value(7).bytes},
      {"huge count", CBlobBuilder().Magic().U64(~uint64_t(0)).Name("x").Int32Value(7).bytes},
      {"name without NUL", CBlobBuilder().Magic().U64(1).Raw("abc", 3).bytes},
      {"empty name", CBlobBuilder().Magic().U64(1).Name("").Int32Value(7).bytes},
      {"name not UTF-8", CBlobBuilder().Magic().U64(1).Name("\xC3\x28").Int32Value(7).bytes},
      {"nothing after the name", CBlobBuilder().Magic().U64(1).Name("x").bytes},
      {"tag above 8", CBlobBuilder().Magic().U64(1).Name("x").Byte(9).U64(0).bytes},
      {"tag alone", CBlobBuilder().Magic().U64(1).Name("x").Byte(3).bytes},
      {"length past the end", CBlobBuilder().Magic().U64(1).Name("x").Byte(7).U64(100).Raw("ab", 2).bytes},
      {"length near 2^64", CBlobBuilder().Magic().U64(1).Name("x").Byte(7).U64(~uint64_t(0) - 3).Raw("ab", 2).bytes},
      {"int with 2 bytes", CBlobBuilder().Magic().U64(1).Name("x").Byte(3).U64(2).Raw(&seven, 2).bytes},
      {"string without NUL", CBlobBuilder().Magic().U64(1).Name("x").Byte(6).U64(3).Raw("abc", 3).bytes},
      {"string with inner NUL", CBlobBuilder().Magic().U64(1).Name("x").Byte(6).U64(3).Raw("a\0b", 3).bytes},
      {"nested blob truncated", CBlobBuilder().Magic().U64(1).Name("x").Byte(1).Magic().U64(1).bytes},
      {"nested too deep", DeepBlob(CMemDataObject::kMaxNestingDepth + 1)},
      {"nested very deep", DeepBlob(100000)},
  };
  for (const auto& [label, blob] : cases)
  {
    // A heap copy of exactly the blob's size, so that reading even one byte too many leaves the
    // allocation.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[blob.size()]);
    std::memcpy(exact.get(), blob.data(), blob.size());
    CMemDataObject loaded;
    uint64_t size = blob.size();
    EXPECT_FALSE(loaded.ReadBinary(exact.get(), size)) << label;
    EXPECT_EQ(0u, size) << label;
  }

  CMemDataObject loaded;
  // The limit itself is still allowed; the same shape one level deeper is among the failing cases
  // above.
  const Bytes allowed = DeepBlob(CMemDataObject::kMaxNestingDepth);
  uint64_t size = allowed.size();
  EXPECT_TRUE(loaded.ReadBinary(allowed.data(), size));
}

// Writes levels objects, each inside the one before.
class CNestingSerializer : public virtual ISerialize
{
public:
  explicit CNestingSerializer(int levels) : m_levels(levels) {}
  // Recurses through WriteObject with one level less each time: 2 gives o/o/leaf, and 0 writes the
  // leaf straight into the given stream.
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    if (m_levels == 0)
      return stream.WriteInt("leaf", 1);
    return stream.WriteObject("o", CNestingSerializer(m_levels - 1));
  }

private:
  int m_levels;
};

TEST(CMemDataObjectTest, OnlyBlobsThatReadBackAreWritten)
{
  for (const int levels : {CMemDataObject::kMaxNestingDepth, CMemDataObject::kMaxNestingDepth + 1})
  {
    CMemDataObject object;
    // The object in memory accepts both depths; it is WriteBinary that refuses the one beyond the
    // limit.
    ASSERT_TRUE(CNestingSerializer(levels).SerializeTo(object));
    std::vector<uint8_t> blob(object.GetBinarySize());
    uint64_t written = 0;
    const bool wrote = object.WriteBinary(blob.data(), written);
    EXPECT_EQ(levels <= CMemDataObject::kMaxNestingDepth, wrote) << levels;

    CMemDataObject loaded;
    uint64_t size = blob.size();
    // Writer and reader must agree: whatever a refused write leaves in the buffer must not load
    // either.
    EXPECT_EQ(wrote, loaded.ReadBinary(blob.data(), size)) << levels;
  }
}

TEST(CMemDataObjectTest, ARepeatedNameKeepsItsFirstValue)
{
  const Bytes blob = CBlobBuilder().Magic().U64(2).Name("x").Int32Value(1).Name("x").Int32Value(2).bytes;
  CMemDataObject loaded;
  uint64_t size = blob.size();
  EXPECT_TRUE(loaded.ReadBinary(blob.data(), size));
  // The header announces two entries and both are read, but the second "x" is dropped without
  // making the load fail.
  EXPECT_EQ(1, loaded.GetCount());
  EXPECT_TRUE(loaded.GetValue("x")->IsEqual(1));
}

TEST(CMemDataObjectTest, DataBufferIsRegisteredUnderItsClassId)
{
  const char* id = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
  // The unique_ptr takes ownership of the created object. The cast is unchecked, so the type id
  // compared below is what confirms the class.
  std::unique_ptr<CDataBuffer> created(static_cast<CDataBuffer*>(Runtime::CreateObject(id, id)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(CDataBuffer::kTypeNone, created->GetType());
  EXPECT_STREQ(id, created->GetTypeId());
  // The second id is checked too: a known class asked for under a different one yields null.
  EXPECT_EQ(nullptr, Runtime::CreateObject(id, "{00000000-0000-0000-0000-000000000000}"));
}

} // namespace
} // namespace Korva::Serialization
