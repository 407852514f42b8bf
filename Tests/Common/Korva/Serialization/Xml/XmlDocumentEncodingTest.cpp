#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "XmlLint.h"

#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Xml/XmlDocumentEncoding.h>

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <utf8.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

using Testing::ReadText;
using Testing::RunOnTemporaryFile;

constexpr const char* kNoValue = "<refused>";

// utf8 as UTF-16 bytes, little or big end first, behind a byte order mark
// when asked for.
std::string Utf16(const std::string& utf8, bool littleEnd, bool mark)
{
  std::u16string units;
  if (mark)
    units.push_back(u'\xFEFF');
  utf8::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(units));
  std::string bytes;
  for (const char16_t unit : units)
  {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += littleEnd ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

std::string Preset(const std::string& encoding, const std::string& name)
{
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n<Preset name=\"" + name + "\"/>\r\n";
}

// What libxml2 reads as the preset's name, or kNoValue when it refuses the
// document.
std::string NameLibxml2Reads(const std::string& document)
{
  int status = 0;
  std::string name =
      RunOnTemporaryFile(document, "xmllint --xpath 'string(/Preset/@name)' ", " 2>/dev/null", status);
  // xmllint ends what it prints with a line feed.
  if (name.ends_with('\n'))
    name.pop_back();
  return status == 0 ? name : kNoValue;
}

// What the file loader reads as the preset's name (kNoValue when it
// refuses), with the reason it gave.
std::string NameWeRead(const std::string& document, std::string& error)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/made-elsewhere.preset";
  std::ofstream(path, std::ios::binary) << document;
  CXmlDataObject loaded("Root", 0);
  const bool read = loaded.LoadFromFile(path.c_str());
  error = loaded.GetLoadError();
  return read ? ReadText(loaded, "name") : kNoValue;
}

// Files saved by editors and tools on other machines read as libxml2 reads
// them, or are refused where it refuses them.
TEST(XmlDocumentEncodingTest, FilesInOtherEncodingsReadAsLibxml2ReadsThem)
{
  const std::string cafe = "caf\xC3\xA9";
  struct SCase
  {
    const char* what;
    std::string document;
  };
  const std::vector<SCase> cases = {
      {"UTF-8 with CRLF", Preset("UTF-8", cafe)},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + Preset("UTF-8", cafe)},
      {"CR-only line ends", "<?xml version=\"1.0\"?>\r<Preset\rname=\"a b\"\r/>\r"},
      {"UTF-16LE with a mark", Utf16(Preset("UTF-16", cafe), true, true)},
      {"UTF-16BE with a mark", Utf16(Preset("UTF-16", cafe), false, true)},
      {"UTF-16LE without a mark", Utf16(Preset("UTF-16", cafe), true, false)},
      {"UTF-16 mark over a UTF-8 label", Utf16(Preset("UTF-8", cafe), true, true)},
      {"ISO-8859-1", Preset("ISO-8859-1", "caf\xE9")},
      {"lower-case latin1", Preset("latin1", "caf\xE9")},
      {"windows-1252", Preset("windows-1252", "\x80 caf\xE9")},
      {"Shift_JIS", Preset("Shift_JIS", "\x83\x65")},
      {"Latin-1 declared UTF-8", Preset("UTF-8", "caf\xE9")},
      {"Latin-1 declared US-ASCII", Preset("US-ASCII", "caf\xE9")},
      {"an unknown encoding", Preset("x-unknown-encoding", "a")},
      // 8-bit text labelled with a 32-bit encoding (or EBCDIC) is refused:
      // read as what it says, every character would be another.
      {"ASCII labelled UCS-4", Preset("UCS-4", "a")},
      {"ASCII labelled UCS-4BE", Preset("UCS-4BE", "a")},
      {"ASCII labelled UCS-4LE", Preset("UCS-4LE", "a")},
      {"ASCII labelled UCS4", Preset("UCS4", "a")},
      {"ASCII labelled ISO-10646", Preset("ISO-10646", "a")},
      {"ASCII labelled WCHAR_T", Preset("WCHAR_T", "a")},
      {"ASCII labelled UTF-32", Preset("UTF-32", "a")},
      {"ASCII labelled EBCDIC", Preset("EBCDIC-US", "a")},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::string ours = NameWeRead(c.document, error);
    EXPECT_EQ(NameLibxml2Reads(c.document), ours);
    EXPECT_EQ(ours == kNoValue, !error.empty()) << error;
  }
}

// Where libxml2 2.9 refuses or guesses, what the user meant is read: a
// UTF-8 file labelled UTF-16 (as tools that declare a string's encoding
// write it) loaded before and still does, and a UTF-8 mark decides over a
// declaration that names another encoding.
TEST(XmlDocumentEncodingTest, MislabelledUtf8FilesReadAsUtf8)
{
  std::string error;
  EXPECT_EQ("caf\xC3\xA9", NameWeRead(Preset("UTF-16", "caf\xC3\xA9"), error)) << error;
  EXPECT_EQ("caf\xC3\xA9", NameWeRead("\xEF\xBB\xBF" + Preset("ISO-8859-1", "caf\xC3\xA9"), error)) << error;
}

TEST(XmlDocumentEncodingTest, RefusalsSayWhatIsWrongAndWhere)
{
  std::string error;
  NameWeRead(Preset("x-unknown-encoding", "a"), error);
  EXPECT_EQ("the document's encoding \"x-unknown-encoding\" is not one this program reads", error);
  // Only an encoding's name reaches the converter: not the suffixes its
  // lookup also reads (which would drop or change text), nor a path.
  for (const char* name : {"ISO-8859-1//IGNORE", "ISO-8859-1//TRANSLIT", "../../tmp/x", " latin1"})
  {
    EXPECT_EQ(kNoValue, NameWeRead(Preset(name, "caf\xE9"), error)) << name;
    EXPECT_EQ(std::string("the document's encoding \"") + name + "\" is not one this program reads", error);
  }
  NameWeRead(Preset("UTF-8", "caf\xE9"), error);
  EXPECT_EQ("text that is not UTF-8 at byte 57", error);
  NameWeRead(Preset("UCS-4", "a"), error);
  EXPECT_EQ("the document says it is UCS-4 text, but it is written in 8-bit text, as its declaration is", error);
  NameWeRead(Preset("US-ASCII", "caf\xE9"), error);
  EXPECT_EQ("the document is not the US-ASCII text it says it is (at byte 60)", error);
  // A refused conversion leaves the text to the caller as it was.
  std::string document = Preset("x-unknown-encoding", "a");
  const std::string before = document;
  EXPECT_FALSE(XmlDocumentEncoding::ConvertToUtf8(document, error));
  EXPECT_EQ(before, document);
}

// A document read from another encoding is saved as UTF-8 and says so: its
// copy must not name the encoding it came in.
TEST(XmlDocumentEncodingTest, AConvertedDocumentIsSavedAsTheUtf8ItHolds)
{
  for (const std::string& document :
       {Preset("ISO-8859-1", "caf\xE9"), Utf16(Preset("UTF-16", "caf\xC3\xA9"), false, true)})
  {
    std::string converted = document;
    std::string error;
    ASSERT_TRUE(XmlDocumentEncoding::ConvertToUtf8(converted, error)) << error;
    EXPECT_EQ("UTF-8", XmlDocumentEncoding::DeclaredEncoding(converted));

    Korva::Testing::CTestFolder folder;
    const std::string path = folder.GetPath() + "/made-elsewhere.preset";
    std::ofstream(path, std::ios::binary) << document;
    CXmlDataObject loaded("Root", 0);
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str())) << loaded.GetLoadError();
    const std::string resaved = folder.GetPath() + "/resaved.preset";
    ASSERT_TRUE(loaded.SaveToFile(resaved.c_str()));
    std::ifstream file(resaved, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ("caf\xC3\xA9", NameLibxml2Reads(saved));
    EXPECT_EQ("", Testing::XmlLintProblems(saved));
  }
}

} // namespace
} // namespace Korva::Serialization
