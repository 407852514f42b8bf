// A level copied by a reader that cannot interpret it and written back: the
// XML element comes back with the same attributes and children, names that
// the document had to escape and texts with control characters included,
// from an XML level as from a memory one or an undo snapshot; other levels
// are not copied.
#include "Korva/Serialization/DataObjects/LevelCopy.h"

#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Support/CanonicalXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace Korva::Serialization {
namespace {

// What the copied level holds: typed values, names the XML form escapes, a
// text with control characters, bytes, and an object in an object.
class CStoredCell : public virtual ISerialize
{
public:
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    bool ok = stream.WriteString("pluginName", "Synth \"One\" & <Two>");
    ok = stream.WriteInt("pluginID", -1234) && ok;
    ok = stream.WriteDouble("p0", 0.1) && ok;
    ok = stream.WriteBool("savedState", true) && ok;
    ok = stream.WriteString("1st key", "line\r\nnext\x01") && ok;
    ok = stream.WriteString("a_x41_b", "kept") && ok;
    const char bytes[] = {0, 1, 2, static_cast<char>(0xFF)};
    ok = stream.WriteData("chunk", bytes, sizeof(bytes)) && ok;
    ok = stream.WriteObject("plugin1234", m_inner) && ok;
    return ok;
  }

private:
  class CInner : public virtual ISerialize
  {
  public:
    bool SerializeTo(IWriteDataStream& stream) const override
    {
      return stream.WriteInt("version", 2) && stream.WriteObject("deeper", m_deepest);
    }

  private:
    class CDeepest : public virtual ISerialize
    {
    public:
      bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteString("x y", ""); }
    };
    CDeepest m_deepest;
  };
  CInner m_inner;
};

// Copies the level it is given.
class CCopier : public virtual IDeSerialize
{
public:
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    copied = CopyLevel(stream, copy);
    return copied;
  }

  CMemDataObject copy;
  bool copied = false;
};

std::string SavedText(const CXmlDataObject& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  const std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

// The document holding the cell as "obj8", and its text.
std::string DocumentWith(const ISerialize& cell, int layout = 0)
{
  CXmlDataObject document("Preset", layout);
  EXPECT_TRUE(document.WriteObject("obj8", cell));
  return SavedText(document);
}

TEST(LevelCopyTest, AnXmlLevelWrittenBackGivesTheSameElement)
{
  const std::string original = DocumentWith(CStoredCell());
  CXmlDataObject read("Preset");
  ASSERT_TRUE(read.LoadFromString(original.c_str(), original.size()));
  CCopier copier;
  ASSERT_TRUE(read.ReadObject("obj8", copier));
  ASSERT_TRUE(copier.copied);

  const std::string again = DocumentWith(CMemDataObjectWriter(copier.copy));
  EXPECT_EQ(Korva::Testing::CanonicalXmlElement(again, "obj8"), Korva::Testing::CanonicalXmlElement(original, "obj8"));

  // Each value reads back under the name the writer gave it (a copy that
  // kept the escaped names would compare equal above, and lose these).
  CXmlDataObject back("Preset");
  ASSERT_TRUE(back.LoadFromString(again.c_str(), again.size()));
  Testing::CFunctionDeSerializer cell([](const IReadDataStream& level) {
    int id = 0;
    EXPECT_TRUE(level.ReadInt("pluginID", id));
    EXPECT_EQ(id, -1234);
    EXPECT_EQ(Testing::ReadText(level, "1st key"), "line\r\nnext\x01");
    EXPECT_EQ(Testing::ReadText(level, "a_x41_b"), "kept");
    void* bytes = nullptr;
    uint64_t size = 0;
    EXPECT_TRUE(level.ReadData("chunk", bytes, size));
    delete[] static_cast<char*>(bytes);
    EXPECT_EQ(size, 4u);
    int version = 0;
    Testing::CFunctionDeSerializer inner([&version](const IReadDataStream& nested) { return nested.ReadInt("version", version); });
    EXPECT_TRUE(level.ReadObject("plugin1234", inner));
    EXPECT_EQ(version, 2);
    return true;
  });
  EXPECT_TRUE(back.ReadObject("obj8", cell));
}

// A memory data object's level and an undo snapshot's, typed values and all.
TEST(LevelCopyTest, MemoryLevelsAreCopiedAndOtherXmlLayoutsAreNot)
{
  CMemDataObject memory;
  CIncrementalMemDataObject snapshot(nullptr);
  for (IReadWriteDataStream* stream : std::initializer_list<IReadWriteDataStream*>{&memory, &snapshot})
  {
    ASSERT_TRUE(stream->WriteObject("obj8", CStoredCell()));
    CCopier copier;
    ASSERT_TRUE(stream->ReadObject("obj8", copier));
    EXPECT_TRUE(copier.copied);
    int id = 0;
    EXPECT_TRUE(copier.copy.ReadInt("pluginID", id)) << "typed";
    EXPECT_EQ(Korva::Testing::CanonicalXmlElement(DocumentWith(CMemDataObjectWriter(copier.copy)), "obj8"),
              Korva::Testing::CanonicalXmlElement(DocumentWith(CStoredCell()), "obj8"));
  }

  // The text-element layouts cannot tell a value from an object.
  for (int layout : {1, 2})
  {
    SCOPED_TRACE(layout);
    const std::string text = DocumentWith(CStoredCell(), layout);
    CXmlDataObject read("Preset", layout);
    ASSERT_TRUE(read.LoadFromString(text.c_str(), text.size()));
    CCopier copier;
    (void)read.ReadObject("obj8", copier);
    EXPECT_FALSE(copier.copied);
    EXPECT_EQ(copier.copy.GetCount(), 0);
  }
}

} // namespace
} // namespace Korva::Serialization
