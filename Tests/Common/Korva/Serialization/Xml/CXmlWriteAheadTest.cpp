#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/CXmlTree.h>
#include <Korva/Serialization/Xml/CXmlWriteAhead.h>
#include <Korva/Serialization/Xml/XmlCodec.h>
#include <Korva/Serialization/Serializers/ISerializable.h>

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Serialization {
namespace {

// One step of a model's SerializeTo, made up beforehand so that two
// documents are given exactly the same calls.
struct SStep
{
  enum EKind
  {
    kInt,
    kString,
    kDouble,
    kObject,
    kRemove,
    kRead,
    kClear,
  } kind;
  std::string name;
  std::string text;
  int number = 0;
  std::vector<SStep> nested;
};

std::vector<SStep> MakeSteps(std::mt19937& random, int depth)
{
  static const char* const kNames[] = {"a", "b", "c", "n1", "value", "1digit", "with space", "_x41_", "", "\xC3\xA9t\xC3\xA9"};
  static const char* const kTexts[] = {"plain", "", "q\"a&l<g>'", "\r\n\t", "\x01\x1F control", "  ", "\xEE\x80\x80"};
  std::vector<SStep> steps(random() % 12);
  for (SStep& step : steps)
  {
    const unsigned pick = random() % 100;
    step.kind = pick < 30   ? SStep::kInt
                : pick < 50 ? SStep::kString
                : pick < 60 ? SStep::kDouble
                : pick < 82 ? SStep::kObject
                : pick < 90 ? SStep::kRemove
                : pick < 98 ? SStep::kRead
                            : SStep::kClear;
    step.name = kNames[random() % std::size(kNames)];
    step.text = kTexts[random() % std::size(kTexts)];
    step.number = static_cast<int>(random() % 1000) - 500;
    if (step.kind == SStep::kObject && depth < 4)
      step.nested = MakeSteps(random, depth + 1);
  }
  return steps;
}

// Plays steps on a level and notes every result, reads included.
class CScriptedObject : public ISerializable
{
public:
  CScriptedObject(const std::vector<SStep>& steps, std::vector<std::string>& results)
      : m_steps(steps), m_results(results)
  {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    auto& level = dynamic_cast<CXmlBaseDataObject&>(stream);
    for (const SStep& step : m_steps)
    {
      const char* name = step.name.c_str();
      switch (step.kind)
      {
      case SStep::kInt: Note(level.WriteInt(name, step.number)); break;
      case SStep::kString: Note(level.WriteString(name, step.text.c_str())); break;
      case SStep::kDouble: Note(level.WriteDouble(name, step.number / 7.0)); break;
      case SStep::kObject: Note(level.WriteObject(name, CScriptedObject(step.nested, m_results))); break;
      case SStep::kRemove: Note(level.RemoveValue(name)); break;
      case SStep::kRead:
      {
        char* text = nullptr;
        const bool read = level.ReadString(name, text);
        m_results.push_back(read ? std::string(text) : std::string("<missing>"));
        delete[] text;
        break;
      }
      case SStep::kClear: level.Clear(); break;
      }
    }
    return true;
  }
  bool DeSerializeFrom(const IReadDataStream&) override { return false; }

private:
  void Note(bool result) const { m_results.push_back(result ? "ok" : "failed"); }

  const std::vector<SStep>& m_steps;
  std::vector<std::string>& m_results;
};

std::string Saved(const CXmlDataObject& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  const std::unique_ptr<char[]> owner(text);
  return text;
}

std::string SavedToFile(const CXmlDataObject& document, const std::string& path)
{
  EXPECT_TRUE(document.SaveToFile(path.c_str()));
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A document as made writes ahead; one that answered a read first holds
// nodes from the start. Both take the same random writes, rewrites,
// removals, reads and clears, at every depth: they give the same results
// and save the same texts, on one line and indented, before and after a
// read turns the first into nodes.
TEST(CXmlWriteAheadTest, WritesAheadExactlyAsIntoNodes)
{
  Korva::Testing::CTestFolder folder;
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round)
  {
    const std::vector<SStep> steps = MakeSteps(random, 0);
    std::vector<std::string> aheadResults;
    std::vector<std::string> nodeResults;
    CXmlDataObject ahead("Preset", 0);
    CXmlDataObject nodes("Preset", 0);
    EXPECT_FALSE(nodes.HasValue("none"));
    CScriptedObject(steps, aheadResults).SerializeTo(ahead);
    CScriptedObject(steps, nodeResults).SerializeTo(nodes);
    ASSERT_EQ(aheadResults, nodeResults) << round;
    const std::string text = Saved(nodes);
    ASSERT_EQ(Saved(ahead), text) << round;
    ASSERT_EQ(Saved(CXmlDataObject(ahead)), text) << round;
    if (round % 8 == 0)
    {
      ASSERT_EQ(SavedToFile(ahead, folder.Join("ahead.xml")), SavedToFile(nodes, folder.Join("nodes.xml")));
    }
    // A later read settles the document; what it saves does not change.
    EXPECT_FALSE(ahead.HasValue("none"));
    ASSERT_EQ(Saved(ahead), text) << round;
  }
}

// The look at a name that hashes it in the same pass: the verdict of the
// plain look, and the tree's hash when the name is kept as it is.
void ExpectNameLookAgrees(const std::string& name)
{
  uint32_t hash = 0;
  const bool asIs = XmlCodec::IsNameStoredAsIs(name, hash);
  ASSERT_EQ(asIs, XmlCodec::IsNameStoredAsIs(name)) << name;
  if (asIs)
  {
    ASSERT_EQ(hash, CXmlTree::HashOf(name)) << name;
  }
}

// The quick looks of the write road, a word at a time, against their plain
// meaning: every byte at every place of texts around a word long.
TEST(CXmlWriteAheadTest, QuickLooksAtValuesAgreeWithTheirMeaning)
{
  for (int byte = 0; byte < 256; ++byte)
    for (size_t length = 1; length <= 17; ++length)
      for (size_t at = 0; at < length; ++at)
      {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        const bool referenced = text.find_first_of("\"&'<>") != std::string::npos;
        ASSERT_EQ(CXmlPrinter::HoldsReferencedByte(text, true), referenced) << byte << " " << at;
        ASSERT_EQ(XmlCodec::IsTextStoredAndPrintedAsIs(text), XmlCodec::IsTextStoredAsIs(text) && !referenced)
            << byte << " " << at;
        ASSERT_NO_FATAL_FAILURE(ExpectNameLookAgrees(text));
      }
  // Escapes, which only the full look finds, at every place of names
  // around a word long.
  for (const std::string escape : {"_x41_", "_x4g_", "_X41_", "_x41", "__x5F_"})
    for (size_t before = 0; before <= 10; ++before)
      for (const std::string& end : {std::string(), std::string("b"), std::string("-9.z")})
        ASSERT_NO_FATAL_FAILURE(ExpectNameLookAgrees(std::string(before, 'a') + escape + end));
}

// The set of a level's names answers "written before" for every repeat, as
// the set grows, empties and is reused, past the size at which a cleared
// set gives its memory back. A hash of 0 stands for 1.
TEST(CXmlWriteAheadTest, NameSetFindsEveryRepeat)
{
  std::mt19937 random(5);
  CXmlWriteAhead::CHashSet names;
  for (const uint32_t count : {3u, 40u, 700u, 5000u, 30u})
  {
    std::set<uint32_t> oracle;
    for (uint32_t i = 0; i < 2 * count; ++i)
    {
      // Small values repeat often and crowd neighbouring buckets.
      const uint32_t hash = i % 3 == 0 ? static_cast<uint32_t>(random()) : random() % (2 * count);
      ASSERT_EQ(names.Insert(hash), oracle.insert(hash == 0 ? 1 : hash).second) << count << " " << i;
    }
    names.Clear();
  }
}

// Rewrite and removal in wide levels, once their sets have grown, at the
// root and in an object: as into nodes.
TEST(CXmlWriteAheadTest, WideLevelsWriteAheadAsIntoNodes)
{
  struct SWide : ISerializable
  {
    int count = 0;
    bool SerializeTo(IWriteDataStream& stream) const override
    {
      bool ok = true;
      for (int i = 0; i < count; ++i)
        ok = stream.WriteInt(("v" + std::to_string(i)).c_str(), i) && ok;
      return ok;
    }
    bool DeSerializeFrom(const IReadDataStream&) override { return false; }
  };
  for (const int rewritten : {0, 1, 450, 1999})
  {
    CXmlDataObject ahead("Preset", 0);
    CXmlDataObject nodes("Preset", 0);
    EXPECT_FALSE(nodes.HasValue("none"));
    SWide inner;
    inner.count = 600;
    SWide outer;
    outer.count = 2000;
    for (CXmlDataObject* document : {&ahead, &nodes})
    {
      ASSERT_TRUE(document->WriteObject("inner", inner));
      ASSERT_TRUE(outer.SerializeTo(*document));
      ASSERT_TRUE(document->WriteString(("v" + std::to_string(rewritten)).c_str(), "again"));
      ASSERT_TRUE(document->WriteInt("inner", 3));
    }
    ASSERT_EQ(Saved(ahead), Saved(nodes)) << rewritten;
  }
}

struct SManyValues : ISerializable
{
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    for (int i = 0; i < 300; ++i)
      stream.WriteInt(("v" + std::to_string(i)).c_str(), i);
    return true;
  }
  bool DeSerializeFrom(const IReadDataStream&) override { return false; }
};

// Readers that come at once to a document written ahead all find its
// values: one of them turns it into nodes while the others wait.
TEST(CXmlWriteAheadTest, ReadersAtOnceAllFindTheValues)
{
  for (int round = 0; round < 20; ++round)
  {
    CXmlDataObject document("Preset", 0);
    ASSERT_TRUE(document.WriteObject("group", SManyValues()));
    ASSERT_TRUE(document.WriteInt("top", 7));
    std::vector<std::thread> readers;
    std::vector<int> found(4, 0);
    for (int reader = 0; reader < 4; ++reader)
      readers.emplace_back([&document, &found, reader] {
        struct SReader : ISerializable
        {
          int* count;
          bool SerializeTo(IWriteDataStream&) const override { return false; }
          bool DeSerializeFrom(const IReadDataStream& stream) override
          {
            for (int i = 0; i < 300; ++i)
            {
              int value = -1;
              *count += stream.ReadInt(("v" + std::to_string(i)).c_str(), value) && value == i;
            }
            return true;
          }
        } object;
        object.count = &found[static_cast<size_t>(reader)];
        int top = 0;
        if (document.ReadObject("group", object) && document.ReadInt("top", top) && top == 7)
          ++found[static_cast<size_t>(reader)];
      });
    for (std::thread& reader : readers)
      reader.join();
    EXPECT_EQ(found, std::vector<int>(4, 301));
  }
}

} // namespace
} // namespace Korva::Serialization
