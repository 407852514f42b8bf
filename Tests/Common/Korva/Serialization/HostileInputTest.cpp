/*
 * Feeds malformed saved data to the deserializers and expects them to report failure. The tests
 * loop over tables: an entry of kLevelReaders returns true when its reader succeeded or, for some
 * readers, when a failed read left the wrong state behind, so false is the passing answer. XML
 * texts are loaded directly, while the writers in kHostileContents go through the entries of
 * kSources, which turn the same content into a stream of one saved form. Binary blobs take a
 * separate path, because ReadBinary works on raw bytes and not on a stream level.
 */
#include "StreamTestSupport.h"
#include "Common/Korva/Serialization/Xml/XmlLint.h"

#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/Core/Buffers/Copier.h>
#include <Korva/Core/Buffers/TDynamicVector.h>
#include <Korva/Core/Buffers/GrowthStrategy.h>
#include <Korva/Runtime/CObjectsFactory.h>
#include <Korva/Runtime/TObjectFactory.h>
#include <Korva/Serialization/DataObjects/CIncrementalMemDataObject.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/DataObjects/CNamedAttributesSerializer.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Serializers/TRuntimeDeSerializer.h>
#include <Korva/Serialization/Serializers/TSerializableNamedTypedPointer.h>
#include <Korva/Serialization/Serializers/TSerializableNamedValue.h>
#include <Korva/Serialization/Serializers/TStdContainerSerializer.h>
#include <Korva/Serialization/Serializers/TVectorSerializer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Saved data is outside input. Every hostile document below is handed to
// every reader of saved data; each must report a failure, and nothing may
// crash or read outside the input (the suite also runs under AddressSanitizer).
namespace Korva::Serialization {
namespace {

// The two pointer readers below ask for this interface. CGadget is the one class registered for it
// here, so a record that names a class of another interface has to be refused.
class IGadget : public virtual ITypeSerializable
{
public:
  static const char* GetInterfaceId() { return "{3C1D6E2A-7B4F-4A9E-8D15-6F2E0B9C1A77}"; }
  static const char* GetInterfaceName() { return "IGadget"; }
};

class CGadget : public virtual IGadget
{
public:
  static const char* GetClassId() { return "{9E4A2B7C-1D3F-4C8E-B5A6-0F7D2E9C3B14}"; }
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("level", level); }
  // The result of ReadInt is passed on, so a level that cannot be read as an int makes the whole
  // object fail.
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt("level", level); }
  int level = 0;
};

// The initializer runs during static initialization, before the tests, so that CGadget can be
// created from its id by then. The factory is static because its address is handed to the registry
// and has to stay valid after the lambda returns.
const bool gGadgetRegistered = [] {
  static Runtime::TObjectFactory<CGadget, IGadget> factory;
  return Runtime::RegisterObjectFactory(CGadget::GetClassId(), IGadget::GetInterfaceId(), &factory);
}();

using CInts = Core::TDynamicVector<int, Core::CExpGrowthStrategy, Core::TMemoryCopier>;
using CNamedText = TSerializableNamedValue<char*>;

// Every reader of a stream level, each returning whether it read its object.
const std::pair<const char*, std::function<bool(const IReadDataStream&)>> kLevelReaders[] = {
    {"in-memory data object (typed form)",
     [](const IReadDataStream& level) {
       // The target starts with a value in it, so the read runs against an object already in use
       // and not a fresh one.
       CMemDataObject object;
       object.WriteInt("kept", 1);
       return object.DeSerializeFrom(level);
     }},
    {"typed value cell",
     [](const IReadDataStream& level) {
       CDataBuffer cell;
       cell.WriteInt(1);
       return cell.DeSerializeFrom(level);
     }},
    {"list of named texts",
     [](const IReadDataStream& level) {
       // The stem "item" matches the itemCount and item0 entries of the hostile documents, so
       // their false counts reach this reader and the vector reader below.
       std::list<CNamedText> items;
       return TStdContainerDeSerializer<CNamedText, std::list<CNamedText>>(&items, "item").DeSerializeFrom(level);
     }},
    {"dynamic vector of ints",
     [](const IReadDataStream& level) {
       CInts items;
       return TDynamicVectorDeSerializer<CInts>(&items, "item").DeSerializeFrom(level);
     }},
    {"named int",
     [](const IReadDataStream& level) {
       TSerializableNamedValue<int> value;
       return value.DeSerializeFrom(level);
     }},
    {"named typed pointer",
     [](const IReadDataStream& level) {
       // The record takes over the new gadget; nothing here deletes it.
       TSerializableNamedTypedPointer<IGadget> record("old", new CGadget);
       const bool read = record.DeSerializeFrom(level);
       // A refused read must also drop the old gadget. If the read fails but the object is still
       // there, the entry returns true and the test fails.
       return read || record.GetObject() != nullptr;
     }},
    {"typed-pointer record",
     [](const IReadDataStream& level) {
       // The gadget is reachable through two pointers: the reader may change slot, while held
       // keeps the address needed to free the old object.
       auto* held = new CGadget;
       IGadget* slot = held;
       const bool read = TRuntimeDeSerializer<IGadget>(&slot).DeSerializeFrom(level);
       // A changed slot means the reader stored another object or null there. Comparing with held
       // first prevents a double delete when slot was left alone.
       if (slot != held)
         delete slot; // the reader leaves the old object to its owner
       delete held;
       return read;
     }},
    {"named attributes",
     [](const IReadDataStream& level) {
       Containers::CNamedAttributes attributes;
       attributes.SetValue("kept", "1");
       const bool read = CNamedAttributesDeSerializer(attributes).DeSerializeFrom(level);
       const char* kept = attributes.GetValue("kept");
       // Here a refused read must leave the target as it was, unlike the named typed pointer,
       // which must end up empty. One attribute has to remain, still with the value "1"; a partly
       // filled set counts as a failure even when the reader returned false.
       const bool untouched = attributes.GetCount() == 1 && kept != nullptr && std::strcmp(kept, "1") == 0;
       return read || !untouched;
     }},
};

// Builds depth elements inside each other: Nested(2) gives "<a><a></a></a>". Each level costs 7
// characters, so the depth of 10000 used below makes a text of 70000 characters that is
// well-formed and can be refused only for its depth.
std::string Nested(int depth)
{
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "<a>";
  for (int i = 0; i < depth; ++i)
    text += "</a>";
  return text;
}

// Documents that parse but hold nothing any reader can use.
const std::pair<const char*, const char*> kParsedDocuments[] = {
    {"huge counts", "<Root type=\"Int32\" value=\"x\" name=\"n\" itemCount=\"2147483647\" item0=\"a\">"
                    "<ids idCount=\"2147483647\" id0=\"a\"/><data/></Root>"},
    {"negative counts", "<Root type=\"Int32\" itemCount=\"-5\"><ids idCount=\"-1\"/></Root>"},
    {"wrong types",
     "<Root type=\"5\" value=\"abc\" name=\"n\" itemCount=\"many\" item0=\"1\"><ids idCount=\"x\"/></Root>"},
    {"values where objects belong", "<Root type=\"Object\" value=\"one\" name=\"n\" ids=\"1\" data=\"2\"/>"},
    {"unknown class id",
     "<Root name=\"n\" type=\"Float64\"><value isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/></Root>"},
    {"class id of another interface",
     "<Root name=\"n\" type=\"Bogus\"><value isNull=\"0\" type=\"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}\"/></Root>"},
    {"bytes that are not base64", "<Root type=\"Bytes\" value=\"%%%%\" name=\"n\"/>"},
    {"empty", "<Root/>"},
};

// Texts that must not even load.
const std::pair<const char*, std::string> kBrokenDocuments[] = {
    {"truncated", "<Root type=\"Int32\" value=\"5"},
    {"unclosed element", "<Root><ids idCount=\"1\">"},
    {"invalid UTF-8", "<Root name=\"\xFF\xFE\" type=\"String\" value=\"\xC3\x28\"/>"},
    {"deep nesting", Nested(10000)},
    {"no element", "<?xml version=\"1.0\"?><!-- nothing -->"},
};

TEST(HostileInputTest, EveryLevelReaderRefusesHostileDocuments)
{
  for (const auto& [label, text] : kParsedDocuments)
  {
    CXmlDataObject document("Root", 0);
    // Loading has to succeed here, otherwise the readers would be refusing an empty document and
    // the case would prove nothing. The assertion therefore ends the test at once.
    ASSERT_TRUE(document.LoadFromString(text, std::strlen(text))) << label;
    for (const auto& [reader, read] : kLevelReaders)
      EXPECT_FALSE(read(document)) << label << " read by " << reader;
  }
}

TEST(HostileInputTest, BrokenDocumentsDoNotLoadAndLeaveNothingToRead)
{
  for (const auto& [label, text] : kBrokenDocuments)
  {
    // An exact-size copy, so that a read past the text is caught.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    // No terminating zero is copied, so the loader has to go by the size it is given.
    std::memcpy(exact.get(), text.data(), text.size());
    CXmlDataObject document("Root", 0);
    EXPECT_FALSE(document.LoadFromString(exact.get(), text.size())) << label;
    // A failed load must not leave a half-read tree behind: the same document object is still
    // given to the readers, and they must find nothing usable in it.
    for (const auto& [reader, read] : kLevelReaders)
      EXPECT_FALSE(read(document)) << label << " read by " << reader;
  }
}

// The same hostile content, written by the writers of every form that saved
// data arrives in and read back from exact-size copies of the saved bytes:
// what a reader sees is then just what such a file or message would give.
using CWrite = std::function<void(IWriteDataStream&)>;
using Testing::CFunctionSerializer;

// Wraps a write function so that it can be passed to WriteObject as a nested level. The function
// is captured by value, so the serializer does not depend on the lifetime of the argument. It
// reports true whatever the single writes returned.
CFunctionSerializer Level(CWrite write)
{
  return CFunctionSerializer([write](IWriteDataStream& stream) {
    write(stream);
    return true;
  });
}

// Writes the content as XML and loads it back with the same layout number it was written with.
std::unique_ptr<IReadDataStream> ThroughXml(int layout, const CWrite& write)
{
  CXmlDataObject written("Root", layout);
  write(written);
  char* text = nullptr;
  written.SaveToString(text);
  // SaveToString hands back an array that the caller must free, so it gets an owner before any
  // check is made on it.
  const std::unique_ptr<char[]> owner(text);
  // The content is hostile but the markup must not be: the writer has to produce proper XML even
  // for this data.
  EXPECT_EQ("", Testing::XmlLintProblems(text)) << "layout " << layout;
  const size_t length = std::strlen(text);
  std::unique_ptr<char[]> exact(new char[length]);
  std::memcpy(exact.get(), text, length);
  auto read = std::make_unique<CXmlDataObject>("Root", layout);
  // This is an EXPECT because the ASSERT macros of GoogleTest return without a value and so cannot
  // be used in a function that returns one.
  EXPECT_TRUE(read->LoadFromString(exact.get(), length));
  return read;
}

std::unique_ptr<IReadDataStream> ThroughBlob(const CWrite& write)
{
  CMemDataObject written;
  write(written);
  // GetBinarySize sets the size of the allocation, and WriteBinary then reports in used how many
  // bytes it filled. Only that many are offered to ReadBinary.
  const uint64_t size = written.GetBinarySize();
  std::unique_ptr<uint8_t[]> blob(new uint8_t[size]);
  uint64_t used = 0;
  written.WriteBinary(blob.get(), used);
  // Nesting deeper than a blob may hold does not load: the readers then
  // see an empty object.
  auto read = std::make_unique<CMemDataObject>();
  read->ReadBinary(blob.get(), used);
  return read;
}

// A complete undo snapshot, as a restore that cannot use a delta reads it.
std::unique_ptr<IReadDataStream> ThroughSnapshot(const CWrite& write)
{
  // Nothing is turned into bytes on this path: the object that took the writes is itself the
  // stream the readers get.
  auto snapshot = std::make_unique<CIncrementalMemDataObject>(nullptr, false, nullptr);
  write(*snapshot);
  return snapshot;
}

const std::pair<const char*, std::function<std::unique_ptr<IReadDataStream>(const CWrite&)>> kSources[] = {
    {"XML layout 0", [](const CWrite& write) { return ThroughXml(0, write); }},
    {"XML layout 1", [](const CWrite& write) { return ThroughXml(1, write); }},
    {"XML layout 2", [](const CWrite& write) { return ThroughXml(2, write); }},
    {"binary blob", ThroughBlob},
    {"undo snapshot", ThroughSnapshot},
};

// Writes depth + 1 levels, each of type "Object" with the next one under "value". WriteNested(s,
// 2) writes the level itself, its value and the value of that; the innermost has no "value", which
// ends the recursion.
void WriteNested(IWriteDataStream& stream, int depth)
{
  stream.WriteString("type", "Object");
  stream.WriteBool("isNull", false);
  if (depth > 0)
    stream.WriteObject("value", Level([depth](IWriteDataStream& inner) { WriteNested(inner, depth - 1); }));
}

// These cases resemble kParsedDocuments but are written through typed calls, so the forms that are
// not text can carry a real int or bool of the wrong kind. They also add "namedValues", which the
// XML texts above do not have.
const std::pair<const char*, CWrite> kHostileContents[] = {
    {"huge counts",
     [](IWriteDataStream& s) {
       s.WriteString("type", "Int32");
       s.WriteString("value", "x");
       s.WriteString("name", "n");
       // The level claims 2147483647 items and holds one. A reader that took the count at its word
       // would reserve memory for, or loop over, two billion entries.
       s.WriteInt("itemCount", INT_MAX);
       s.WriteString("item0", "a");
       s.WriteObject("ids", Level([](IWriteDataStream& ids) {
                       ids.WriteInt("idCount", INT_MAX);
                       ids.WriteString("id0", "a");
                     }));
       s.WriteObject("data", Level([](IWriteDataStream&) {}));
       s.WriteObject("namedValues", Level([](IWriteDataStream& values) {
                       values.WriteInt("itemCount", INT_MAX);
                       values.WriteObject("item0", Level([](IWriteDataStream& item) {
                                            item.WriteString("name", "a");
                                            item.WriteString("value", "b");
                                          }));
                     }));
     }},
    {"negative counts",
     [](IWriteDataStream& s) {
       s.WriteString("type", "Int32");
       s.WriteInt("itemCount", -5);
       // A negative count is dangerous once converted to an unsigned size: as a 32-bit value, -1
       // becomes 4294967295.
       s.WriteObject("ids", Level([](IWriteDataStream& ids) { ids.WriteInt("idCount", -1); }));
       s.WriteObject("namedValues", Level([](IWriteDataStream& values) { values.WriteInt("itemCount", -1); }));
     }},
    {"wrong types",
     [](IWriteDataStream& s) {
       s.WriteInt("type", 5);
       s.WriteString("value", "abc");
       s.WriteString("name", "n");
       s.WriteString("isNull", "maybe");
       s.WriteString("itemCount", "many");
       s.WriteInt("item0", 1);
       s.WriteObject("ids", Level([](IWriteDataStream& ids) { ids.WriteString("idCount", "x"); }));
       s.WriteObject("namedValues", Level([](IWriteDataStream& values) { values.WriteString("itemCount", "x"); }));
     }},
    {"values where objects belong",
     [](IWriteDataStream& s) {
       s.WriteString("type", "Object");
       s.WriteString("value", "one");
       s.WriteString("name", "n");
       s.WriteString("ids", "1");
       s.WriteString("data", "2");
       s.WriteString("namedValues", "3");
       s.WriteBool("isNull", false);
     }},
    {"unknown class id",
     [](IWriteDataStream& s) {
       s.WriteString("name", "n");
       s.WriteBool("isNull", false);
       // The id is given twice because the pointer readers look in different places: the
       // typed-pointer record reads "type" from the level itself, the named typed pointer from the
       // record under "value".
       s.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
       s.WriteObject("value", Level([](IWriteDataStream& record) {
                       record.WriteBool("isNull", false);
                       record.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
                     }));
     }},
    {"class id of another interface",
     [](IWriteDataStream& s) {
       s.WriteString("name", "n");
       s.WriteBool("isNull", false);
       // This id belongs to an existing class, so the refusal has to come from the interface asked
       // for and not from a malformed id.
       s.WriteString("type", CDataBuffer::GetClassId());
       s.WriteObject("content", Level([](IWriteDataStream& content) { content.WriteString("type", "None"); }));
       s.WriteObject("value", Level([](IWriteDataStream& record) {
                       record.WriteBool("isNull", false);
                       record.WriteString("type", CDataBuffer::GetClassId());
                     }));
     }},
    {"known class with unreadable content",
     [](IWriteDataStream& s) {
       s.WriteBool("isNull", false);
       s.WriteString("type", CGadget::GetClassId());
       s.WriteObject("content", Level([](IWriteDataStream& content) { content.WriteString("level", "high"); }));
     }},
    {"bytes that are not base64",
     [](IWriteDataStream& s) {
       s.WriteString("type", "Bytes");
       s.WriteString("value", "%%%%");
       s.WriteString("name", "n");
     }},
    {"deep nesting", [](IWriteDataStream& s) { WriteNested(s, 300); }},
    {"empty", [](IWriteDataStream&) {}},
};

TEST(HostileInputTest, EveryReaderRefusesHostileContentFromEverySavedForm)
{
  for (const auto& [content, write] : kHostileContents)
    for (const auto& [source, make] : kSources)
    {
      // One level is built per pair of content and form, and all readers share it through a const
      // reference. Ten contents, five forms and eight readers make 400 checks.
      const std::unique_ptr<IReadDataStream> level = make(write);
      for (const auto& [reader, read] : kLevelReaders)
        EXPECT_FALSE(read(*level)) << content << " from " << source << " read by " << reader;
    }
}

// Blobs: the in-memory data object and its cells read them directly.
std::vector<uint8_t> ValidBlob()
{
  // The blob holds a plain int and a nested object, so the cuts made in the test can fall inside
  // either of them.
  CMemDataObject nested;
  nested.WriteString("text", "value");
  CMemDataObject object;
  object.WriteInt("a", 1);
  object.WriteObject("o", CMemDataObjectWriter(nested));
  std::vector<uint8_t> blob(object.GetBinarySize());
  uint64_t written = 0;
  object.WriteBinary(blob.data(), written);
  return blob;
}

TEST(HostileInputTest, BlobReadersRefuseCorruptBlobs)
{
  const std::vector<uint8_t> valid = ValidBlob();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> blobs;
  // The cut stays below valid.size(), so each blob is a true prefix and never the whole valid one.
  // The first, at 0, is empty.
  for (size_t cut = 0; cut < valid.size(); cut += 3)
    blobs.emplace_back("truncated at " + std::to_string(cut), std::vector<uint8_t>(valid.begin(), valid.begin() + cut));
  std::vector<uint8_t> hugeCount = valid;
  // Bytes 4 to 11 hold the entry count with the lowest byte first, so byte 11 is the highest.
  // Setting it to 0x7F turns a count of 2 into 0x7F00000000000002, which is still positive as a
  // signed number.
  hugeCount[11] = 0x7F;
  blobs.emplace_back("huge count", hugeCount);
  std::vector<uint8_t> badName = valid;
  // Byte 12 is the first one after the marker and the count, where the first name starts. 0xFF
  // cannot occur anywhere in UTF-8.
  badName[12] = 0xFF;
  blobs.emplace_back("invalid UTF-8 name", badName);
  // Object in object, each level "KvMm", count 1, name "o", tag 1.
  const uint8_t level[] = {'K', 'v', 'M', 'm', 1, 0, 0, 0, 0, 0, 0, 0, 'o', 0, 1};
  std::vector<uint8_t> deep;
  // A level takes 15 bytes: 4 for the marker, 8 for the count, 2 for the name with its zero and 1
  // for the tag. 5000 of them make 75000 bytes, a small input for a reader that would recurse once
  // per level.
  for (int depth = 0; depth < 5000; ++depth)
    deep.insert(deep.end(), std::begin(level), std::end(level));
  blobs.emplace_back("deep nesting", deep);

  for (const auto& [label, blob] : blobs)
  {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[blob.size() + 1]);
    // The data pointer of an empty vector may be null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (!blob.empty())
      std::memcpy(exact.get(), blob.data(), blob.size());
    CMemDataObject object;
    uint64_t size = blob.size();
    EXPECT_FALSE(object.ReadBinary(exact.get(), size)) << label;
    // The header is 12 bytes, 4 of marker and 8 of count, so a longer blob has at least one byte
    // left for the cell.
    if (blob.size() > 12)
    {
      CDataBuffer cell;
      // Goes in as the number of bytes available and is compared after the call. Whether the cell
      // accepts the bytes is left open, since they start in the middle of an object; only the
      // reported size is checked.
      uint64_t cellSize = blob.size() - 12;
      // The bytes after the header, read as one value: never past the end.
      cell.ReadBinary(exact.get() + 12, cellSize);
      EXPECT_LE(cellSize, blob.size() - 12) << label;
    }
  }
}

} // namespace
} // namespace Korva::Serialization
