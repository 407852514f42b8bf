// The binary property-list reader: every kind it reads, and every way a
// hostile file can point outside itself, loop or unfold.
#include "Korva/Audio/AUHost/CAUPresetFile.h"
#include "Korva/Audio/AUHost/CBinaryPropertyListReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Korva::Audio::AUHost;
using Bytes = std::vector<uint8_t>;
using EKind = SPropertyListValue::EKind;

namespace {
// Writes the most significant byte first, so 0x0102 in two bytes gives 01 02. Widths above 8 are
// padded with leading zeros, because shifting a 64-bit value by 64 or more is undefined; the case
// with 9-byte offsets depends on this.
void AppendBigEndian(Bytes& bytes, uint64_t value, unsigned width)
{
  for (unsigned index = width; index-- > 0;)
    bytes.push_back(index < 8 ? static_cast<uint8_t>(value >> (index * 8)) : 0);
}

// A marker with its count: in the low nibble, or after it as an integer.
Bytes Marker(uint8_t kind, uint64_t count)
{
  if (count < 15)
    return {static_cast<uint8_t>(kind << 4 | count)};
  // The low nibble 0xF says that the count follows as an integer object, and 0x13 is the marker of
  // an 8-byte integer. A count of 14 still fits the nibble, while 20 bytes of data start with 4F
  // 13 and then 20 in eight bytes.
  Bytes bytes = {static_cast<uint8_t>(kind << 4 | 0xF), 0x13};
  AppendBigEndian(bytes, count, 8);
  return bytes;
}

// The width is given as a power of two, as the marker stores it: 0 to 4 stand for 1, 2, 4, 8 and
// 16 bytes. Integer(200, 0) gives 10 C8. A value too large for a narrow width loses its high
// bytes, so callers choose a width that fits.
Bytes Integer(int64_t value, unsigned widthPower = 3)
{
  Bytes bytes = {static_cast<uint8_t>(0x10 | widthPower)};
  // A 16-byte integer needs its upper half filled with the sign, or -5 would read as a large
  // positive number.
  if (widthPower == 4)
    AppendBigEndian(bytes, value < 0 ? ~uint64_t{0} : 0, 8);
  AppendBigEndian(bytes, static_cast<uint64_t>(value), widthPower == 4 ? 8 : 1u << widthPower);
  return bytes;
}

Bytes Ascii(const std::string& text)
{
  Bytes bytes = Marker(0x5, text.size());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

Bytes Utf16(const std::vector<uint16_t>& units)
{
  Bytes bytes = Marker(0x6, units.size());
  for (const uint16_t unit : units)
    AppendBigEndian(bytes, unit, 2);
  return bytes;
}

// The count is passed apart from the references so that a test can claim more elements than it
// supplies. The payload is copied byte for byte, which lets the same helper build data objects as
// well.
Bytes Collection(uint8_t kind, const std::vector<uint8_t>& references, size_t count)
{
  Bytes bytes = Marker(kind, count);
  bytes.insert(bytes.end(), references.begin(), references.end());
  return bytes;
}

Bytes Array(const std::vector<uint8_t>& references)
{
  return Collection(0xA, references, references.size());
}

// keysThenValues: every key's reference, then every value's.
Bytes Dictionary(const std::vector<uint8_t>& keysThenValues)
{
  // The count is that of pairs, half the references: {1, 2, 3, 4, 5, 6} has count 3 and pairs key
  // 1 with value 4, 2 with 5 and 3 with 6.
  return Collection(0xD, keysThenValues, keysThenValues.size() / 2);
}

// A binary property list put together object by object, with two-byte
// offsets and one-byte references, each field of the trailer open to a test that
// breaks it.
struct SPlist
{
  // An object's position here is the number by which references and the top field name it.
  std::vector<Bytes> objects;
  uint64_t top = 0;
  unsigned offsetSize = 2;
  // Changes the trailer's claim alone, as the references inside the objects stay one byte wide.
  // offsetSize, by contrast, also sets the width in which the table is written.
  unsigned referenceSize = 1;
  // When set, replace what the objects give.
  uint64_t objectCount = 0;
  // Zero means unset for this field and for objectCount, so neither can be used to claim a real
  // zero.
  uint64_t tableStart = 0;
  // Added to the offset of the object of that index.
  std::function<uint64_t(size_t, uint64_t)> placeObject;

  // Returns the reference of the new object. It is one byte wide, so a list can address at most
  // 256 objects.
  uint8_t Add(Bytes object)
  {
    objects.push_back(std::move(object));
    return static_cast<uint8_t>(objects.size() - 1);
  }

  // Lays out the 8-byte header, the objects, the offset table and a 32-byte trailer: six zero
  // bytes, the two sizes, then object count, top object and table start in eight bytes each. A
  // lone Integer(1) takes bytes 8 to 16, so its table starts at 17.
  Bytes Build() const
  {
    Bytes bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (const Bytes& object : objects)
    {
      offsets.push_back(bytes.size());
      bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const uint64_t table = bytes.size();
    // placeObject alters the offset recorded in the table; the object's bytes stay where they were
    // written.
    for (size_t index = 0; index < offsets.size(); ++index)
      AppendBigEndian(bytes, placeObject ? placeObject(index, offsets[index]) : offsets[index], offsetSize);
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(offsetSize), static_cast<uint8_t>(referenceSize)});
    AppendBigEndian(bytes, objectCount != 0 ? objectCount : objects.size(), 8);
    AppendBigEndian(bytes, top, 8);
    AppendBigEndian(bytes, tableStart != 0 ? tableStart : table, 8);
    return bytes;
  }
};

CBinaryPropertyListReader::SResult Read(const SPlist& plist, SPropertyListValue& root)
{
  const Bytes bytes = plist.Build();
  return CBinaryPropertyListReader::Read(bytes.data(), bytes.size(), root);
}

const SPropertyListValue& Entry(const SPropertyListValue& dictionary, const std::string& key)
{
  for (const auto& [name, value] : dictionary.entries)
    if (name == key)
      return value;
  // Static, so that the returned reference stays valid. A missing key is recorded as a failure,
  // and the caller's comparison then runs on an empty value instead of ending the program.
  static const SPropertyListValue missing;
  ADD_FAILURE() << "no key " << key;
  return missing;
}
} // namespace

TEST(CBinaryPropertyListReader, ReadsEveryKindOfValue)
{
  SPlist plist;
  // Reserves index 0, which top names by default. The dictionary itself can be built only once the
  // references of its keys and values are known, so it replaces this placeholder further down.
  const uint8_t root = plist.Add({});
  std::vector<uint8_t> keys;
  std::vector<uint8_t> values;
  auto add = [&](const std::string& key, Bytes value) {
    keys.push_back(plist.Add(Ascii(key)));
    values.push_back(plist.Add(std::move(value)));
  };
  // Integers of 1, 2 and 4 bytes are unsigned: the single byte C8 must read as 200, not -56. Those
  // of 8 bytes are signed, which the negative entry checks.
  add("byte", Integer(200, 0));
  add("short", Integer(65535, 1));
  add("word", Integer(4000000000, 2));
  add("negative", Integer(-5, 3));
  add("wide", Integer(INT64_MIN, 4));
  add("single", {0x22, 0x3F, 0xC0, 0x00, 0x00});
  add("double", {0x23, 0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18});
  add("yes", {0x09});
  add("no", {0x08});
  // A date is an 8-byte double behind its own marker. The bits 41 C0 followed by zeros are 2 to
  // the power 29, which is the 536870912 expected below.
  add("date", {0x33, 0x41, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  add("data", Collection(0x4, Bytes(20, 0xAB), 20));
  // D83D DE00 is a surrogate pair for the single character U+1F600, so it must come out as one
  // four-byte UTF-8 sequence, not as two three-byte ones.
  add("utf16", Utf16({0x00E9, 0xD83D, 0xDE00, 0x0020}));
  add("long ascii string", Ascii(std::string(40, 'x')));
  const uint8_t one = plist.Add(Integer(1, 0));
  add("array", Array({one, one}));
  add("empty", Dictionary({}));
  // Two entries may share a value object.
  keys.push_back(plist.Add(Ascii("shared")));
  values.push_back(one);
  std::vector<uint8_t> references = keys;
  references.insert(references.end(), values.begin(), values.end());
  plist.objects[root] = Dictionary(references);

  SPropertyListValue value;
  const auto read = Read(plist, value);
  ASSERT_TRUE(read) << read.problem;
  ASSERT_EQ(value.kind, EKind::kDictionary);
  ASSERT_EQ(value.entries.size(), keys.size());
  // The entries keep the order of the file, so the first key added comes first.
  EXPECT_EQ(value.entries.front().first, "byte");
  EXPECT_EQ(Entry(value, "byte").integer, 200);
  EXPECT_EQ(Entry(value, "short").integer, 65535);
  EXPECT_EQ(Entry(value, "word").integer, 4000000000);
  EXPECT_EQ(Entry(value, "negative").integer, -5);
  EXPECT_EQ(Entry(value, "wide").integer, INT64_MIN);
  EXPECT_EQ(Entry(value, "single").real, 1.5);
  EXPECT_DOUBLE_EQ(Entry(value, "double").real, 3.141592653589793);
  EXPECT_EQ(Entry(value, "yes").kind, EKind::kBoolean);
  EXPECT_TRUE(Entry(value, "yes").boolean);
  EXPECT_FALSE(Entry(value, "no").boolean);
  EXPECT_EQ(Entry(value, "date").kind, EKind::kDate);
  EXPECT_EQ(Entry(value, "date").real, 536870912.0);
  EXPECT_EQ(Entry(value, "data").data, Bytes(20, 0xAB));
  EXPECT_EQ(Entry(value, "utf16").text, "\xC3\xA9\xF0\x9F\x98\x80 ");
  EXPECT_EQ(Entry(value, "long ascii string").text, std::string(40, 'x'));
  ASSERT_EQ(Entry(value, "array").items.size(), 2u);
  EXPECT_EQ(Entry(value, "array").items[1].integer, 1);
  EXPECT_EQ(Entry(value, "empty").kind, EKind::kDictionary);
  EXPECT_EQ(Entry(value, "shared").integer, 1);
}

TEST(CBinaryPropertyListReader, RefusesHostileFilesWithAReason)
{
  struct SCase
  {
    const char* what;
    // Fills an empty list. The first object a case adds is the top one unless the case moves top.
    std::function<void(SPlist&)> make;
    const char* reason;
  };
  // Several of these objects end too early although enough bytes follow in the file. A data marker
  // claiming 14 bytes with none supplied is still followed by 34 bytes of table and trailer, so
  // the bound has to be the end of the objects, not of the file. The negative count is eight 0xFF
  // bytes, which read as -1, and the integer past 64 bits has a 1 in its upper half, making 2 to
  // the power 64.
  const SCase cases[] = {
      {"offsets of 9 bytes", [](SPlist& p) { p.Add(Integer(1)); p.offsetSize = 9; }, "1 to 8"},
      {"references of 0 bytes", [](SPlist& p) { p.Add(Integer(1)); p.referenceSize = 0; }, "1 to 8"},
      {"the top object past the last", [](SPlist& p) { p.Add(Integer(1)); p.top = 1; }, "top"},
      {"a huge object count", [](SPlist& p) { p.Add(Integer(1)); p.objectCount = uint64_t{1} << 61; }, "does not fit"},
      {"the table past the trailer", [](SPlist& p) { p.Add(Integer(1)); p.tableStart = 1000; }, "does not fit"},
      {"an object inside the table",
       [](SPlist& p) {
         p.Add(Integer(1));
         // The integer starts at 8 and is 9 bytes long, so the moved offset is 17, exactly the
         // first byte of the table.
         p.placeObject = [](size_t, uint64_t offset) { return offset + 9; };
       },
       "outside"},
      {"an object in the header",
       [](SPlist& p) {
         p.Add(Integer(1));
         // Offset 2 lies within the 8-byte header, before the first place an object can start.
         p.placeObject = [](size_t, uint64_t) { return 2; };
       },
       "outside"},
      {"a reference past the last object", [](SPlist& p) { p.Add(Array({7})); }, "names object 7"},
      {"an array holding itself", [](SPlist& p) { p.Add(Array({0})); }, "contains itself"},
      {"arrays holding each other", [](SPlist& p) { p.Add(Array({1})); p.Add(Array({2, 0})); p.Add(Integer(1)); },
       "contains itself"},
      {"a depth bomb",
       [](SPlist& p) {
         // Builds 199 arrays, each holding the next, around one integer. Nothing repeats, so a
         // check for cycles would not stop it; a limit on depth has to.
         for (uint8_t index = 0; index < 200; ++index)
           p.Add(index < 199 ? Array({static_cast<uint8_t>(index + 1)}) : Integer(0));
       },
       "deeper"},
      {"shared references unfolding",
       [](SPlist& p) {
         // Each of 29 arrays names its successor twice, so 30 small objects stand for 2 to the
         // power 29 integers once unfolded. There is neither a cycle nor great depth here, so the
         // total number of values needs a limit of its own.
         for (uint8_t index = 0; index < 30; ++index)
           p.Add(index < 29 ? Array({static_cast<uint8_t>(index + 1), static_cast<uint8_t>(index + 1)}) : Integer(0));
       },
       "unfolds"},
      {"an array of 2^62 elements", [](SPlist& p) { p.Add(Collection(0xA, {0}, uint64_t{1} << 62)); }, "run past"},
      {"a negative count", [](SPlist& p) { p.Add(Collection(0x4, {}, ~uint64_t{0})); }, "negative"},
      {"a count that is no integer", [](SPlist& p) { p.Add({0x4F, 0x22, 0, 0, 0, 0}); }, "count"},
      {"data past the objects", [](SPlist& p) { p.Add(Marker(0x4, 14)); }, "runs past"},
      {"a UTF-16 string past the objects", [](SPlist& p) { p.Add(Marker(0x6, 1000)); }, "runs past"},
      {"an integer cut short", [](SPlist& p) { p.Add({0x13, 1, 2}); }, "runs past"},
      {"a non-ASCII byte in an ASCII string", [](SPlist& p) { p.Add(Ascii("caf\xE9")); }, "0xe9"},
      {"a lone high surrogate", [](SPlist& p) { p.Add(Utf16({0x41, 0xD800})); }, "lone high"},
      {"a lone low surrogate", [](SPlist& p) { p.Add(Utf16({0xDC00, 0x41})); }, "lone low"},
      {"an integer past 64 bits", [](SPlist& p) { p.Add({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}); },
       "64 bits"},
      {"an integer of 32 bytes", [](SPlist& p) { p.Add({0x15, 0}); }, "wider"},
      {"a key that is no string", [](SPlist& p) { p.Add(Dictionary({1, 1})); p.Add(Integer(3)); }, "not a string"},
      {"a repeated key", [](SPlist& p) { p.Add(Dictionary({1, 1, 2, 2})); p.Add(Ascii("k")); p.Add(Integer(3)); },
       "repeated"},
      {"a null", [](SPlist& p) { p.Add({0x00}); }, "marker 0x00"},
      {"a keyed archiver's reference", [](SPlist& p) { p.Add({0x80, 1}); }, "marker 0x80"},
      {"a set", [](SPlist& p) { p.Add({0xC0}); }, "marker 0xc0"},
  };
  for (const SCase& test : cases)
  {
    SPlist plist;
    test.make(plist);
    SPropertyListValue value;
    // Leftover text shows that a refusal resets the root to a default value rather than leaving it
    // half filled.
    value.text = "stale";
    const auto read = Read(plist, value);
    EXPECT_FALSE(read) << test.what;
    EXPECT_NE(read.problem.find(test.reason), std::string::npos) << test.what << ": " << read.problem;
    EXPECT_EQ(value, SPropertyListValue()) << test.what;
  }
  // The first text has the right header but is too short for a trailer. The second is long enough,
  // at 48 bytes, but its header ends in 01 instead of 00.
  for (const std::string& text : {std::string("bplist00"), std::string("bplist01") + std::string(40, '\0')})
  {
    SPropertyListValue value;
    EXPECT_FALSE(CBinaryPropertyListReader::Read(reinterpret_cast<const uint8_t*>(text.data()), text.size(), value));
  }
}

TEST(CBinaryPropertyListReader, PresetsReadAsTheFlatDictionaryOfAUnit)
{
  SPlist preset;
  // Objects 1 to 3 are the keys and 4 to 6 their values, so the order of the Add calls below must
  // match these numbers.
  preset.Add(Dictionary({1, 2, 3, 4, 5, 6}));
  preset.Add(Ascii("name"));
  preset.Add(Ascii(" "));
  preset.Add(Ascii("type"));
  // Binary strings do not pass through XML's line-end rule, so the raw carriage return must arrive
  // unchanged.
  preset.Add(Utf16({0x0D, 0x20AC}));
  preset.Add(Collection(0x4, {1, 2}, 2));
  preset.Add(Integer(1635083896, 2));
  const Bytes bytes = preset.Build();
  AU::CAUDictionary dictionary;
  const auto read =
      CAUPresetFile::FromPropertyList(reinterpret_cast<const char*>(bytes.data()), bytes.size(), dictionary);
  ASSERT_TRUE(read) << read.problem;
  EXPECT_EQ(*dictionary.GetText("name"), "\r\xE2\x82\xAC");
  EXPECT_EQ(*dictionary.GetData(" "), (AU::CAUDictionary::CData{1, 2}));
  EXPECT_EQ(*dictionary.GetNumber("type"), 1635083896);

  struct SCase
  {
    Bytes value;
    const char* reason;
  };
  // These are sound binary lists whose values a flat dictionary of texts, numbers and data does
  // not take. The last two are strings with a zero byte and a control character, the kind that
  // CanWrite refuses too, so a preset read from a binary file can also be written as XML.
  const SCase refused[] = {
      {{0x09}, "is a boolean"},
      {Array({}), "is an array"},
      {{0x23, 0, 0, 0, 0, 0, 0, 0, 0}, "is a real"},
      {Utf16({0x41, 0x00}), "cannot"},
      {Ascii("a\x01"), "cannot"},
  };
  for (const SCase& test : refused)
  {
    SPlist plist;
    plist.Add(Dictionary({1, 2}));
    plist.Add(Ascii("k"));
    plist.Add(test.value);
    const Bytes file = plist.Build();
    // On the first pass the dictionary also still holds the preset read above, so a refusal must
    // clear real entries as well as this one.
    dictionary.SetNumber("stale", 1);
    const auto result =
        CAUPresetFile::FromPropertyList(reinterpret_cast<const char*>(file.data()), file.size(), dictionary);
    EXPECT_FALSE(result) << test.reason;
    EXPECT_NE(result.problem.find(test.reason), std::string::npos) << result.problem;
    EXPECT_TRUE(dictionary.GetValues().empty());
  }
  // An empty array is a valid top object for the binary reader; the refusal concerns its kind,
  // since a preset has to be a dictionary.
  SPlist array;
  array.Add(Array({}));
  const Bytes file = array.Build();
  EXPECT_NE(CAUPresetFile::FromPropertyList(reinterpret_cast<const char*>(file.data()), file.size(), dictionary)
                .problem.find("not a dictionary"),
            std::string::npos);
}
