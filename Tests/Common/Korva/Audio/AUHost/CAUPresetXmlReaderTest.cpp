// The ".aupreset" XML road: texts read as every property-list reader reads
// them, and the writer's texts read back as written.
#include "Korva/Audio/AUHost/CAUPresetFile.h"
#include "Korva/Audio/AUHost/CAUPresetXmlReader.h"

#include <gtest/gtest.h>

#include <string>

using Korva::Audio::AUHost::CAUPresetFile;
using Korva::Audio::AUHost::CAUPresetXmlReader;

namespace {
std::string Plist(const std::string& entries)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// text as UTF-16 with its byte order mark.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Each character becomes one 16-bit unit whose high byte is zero, so 'A' gives 00 41 in
  // big-endian order and 41 00 in little-endian order. This holds for ASCII input alone; a byte of
  // a longer UTF-8 sequence would turn into a character of its own.
  for (const char c : ascii)
  {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}
} // namespace

TEST(CAUPresetXmlReader, KeysAndStringsReadAsWritten)
{
  struct SCase
  {
    const char* what;
    std::string entries;
    std::string key;
    std::string expected;
  };
  // XML turns a raw CR LF or a lone CR into one line feed, but leaves a character reference alone.
  // So "a\r\nb\rc" must read as "a\nb\nc" while "&#13;" stays a carriage return. The comment and
  // CDATA cases split one string into pieces that have to be joined in order and untrimmed: a
  // space on both sides of a comment gives two spaces.
  const SCase cases[] = {
      {"white space only", "<key> </key><string>\t\n </string>", " ", "\t\n "},
      {"an escaped carriage return", "<key>a&#13;b</key><string>&#13;</string>", "a\rb", "\r"},
      {"raw line breaks read as line feeds", "<key>k</key><string>a\r\nb\rc</string>", "k", "a\nb\nc"},
      {"a comment inside", "<key>k</key><string>left<!-- -->right</string>", "k", "leftright"},
      {"white space around a comment", "<key>k</key><string> <!-- c --> </string>", "k", "  "},
      {"a CDATA section", "<key>k</key><string>x<![CDATA[<y> & ]]>z</string>", "k", "x<y> & z"},
      {"an empty element", "<key></key><string/>", "", ""},
  };
  for (const SCase& test : cases)
  {
    AU::CAUDictionary dictionary;
    const std::string text = Plist(test.entries);
    const auto read = CAUPresetXmlReader::Read(text.data(), text.size(), dictionary);
    ASSERT_TRUE(read) << test.what << ": " << read.problem;
    // Fatal, because the pointer is dereferenced next; a key that was not found has to end the
    // test first.
    ASSERT_NE(dictionary.GetText(test.key), nullptr) << test.what;
    EXPECT_EQ(*dictionary.GetText(test.key), test.expected) << test.what;
  }
}

TEST(CAUPresetXmlReader, DistinctWhiteSpaceKeysAreNotRepeatedKeys)
{
  AU::CAUDictionary dictionary;
  // The keys are one space, two spaces and a tab, which would collide if the reader trimmed them.
  // Numbers and data differ: white space around the digits or the base64 text must not matter, so
  // " 2\n" is 2.
  const std::string text = Plist("<key> </key><integer>1</integer><key>  </key><integer> 2\n</integer>"
                                 "<key>\t</key><data>\n\tAAE=\n</data>");
  ASSERT_TRUE(CAUPresetXmlReader::Read(text.data(), text.size(), dictionary));
  EXPECT_EQ(*dictionary.GetNumber(" "), 1);
  EXPECT_EQ(*dictionary.GetNumber("  "), 2);
  EXPECT_EQ(*dictionary.GetData("\t"), (AU::CAUDictionary::CData{0, 1}));
  const std::string repeated = Plist("<key> </key><integer>1</integer><key> </key><integer>2</integer>");
  const auto refused = CAUPresetXmlReader::Read(repeated.data(), repeated.size(), dictionary);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.problem.find("repeated"), std::string::npos) << refused.problem;
}

TEST(CAUPresetXmlReader, ReadsUtf16FilesWithTheirByteOrderMark)
{
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict>"
                           "<key>name</key><string> A </string></dict></plist>";
  for (const bool bigEndian : {false, true})
  {
    AU::CAUDictionary dictionary;
    const std::string bytes = Utf16(text, bigEndian);
    const auto read = CAUPresetFile::FromPropertyList(bytes.data(), bytes.size(), dictionary);
    ASSERT_TRUE(read) << read.problem;
    EXPECT_EQ(*dictionary.GetText("name"), " A ");
  }
}

TEST(CAUPresetXmlReader, RefusesWithAReasonAndLeavesNothing)
{
  struct SCase
  {
    std::string text;
    // A fragment the reported problem must contain, so that a text refused for some other cause
    // still fails the test.
    const char* reason;
  };
  const SCase cases[] = {
      {"<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<plist><dict><key>k</key><string>&b;</string></dict></plist>",
       "entities"},
      {Plist("<key>k</key><string>a<b/></string>"), "holds a <b>"},
      {Plist("<key>k</key><real>1.5</real>"), "<real>"},
      {Plist("<key>k</key>"), "has no value"},
      {Plist("<key>k</key><integer>1x</integer>"), "integer"},
      {"<plist><array/></plist>", "not a dictionary"},
      {"<plist/>", "no dictionary"},
      {"<plist><dict><key>k</key><string>&bogus;</string></dict></plist>", "line 1"},
      {Plist("<key>k</key><string>\xC3(</string>"), "line 2"},
  };
  for (const SCase& test : cases)
  {
    AU::CAUDictionary dictionary;
    // An entry put in beforehand shows that a refused read empties the dictionary instead of
    // leaving old values in it.
    dictionary.SetNumber("stale", 1);
    const auto read = CAUPresetXmlReader::Read(test.text.data(), test.text.size(), dictionary);
    EXPECT_FALSE(read) << test.text;
    EXPECT_NE(read.problem.find(test.reason), std::string::npos) << test.text << ": " << read.problem;
    EXPECT_TRUE(dictionary.GetValues().empty()) << test.text;
  }
}

TEST(CAUPresetFile, WrittenTextsReadBackAsTheyWere)
{
  AU::CAUDictionary dictionary;
  dictionary.SetText(" ", "\t");
  dictionary.SetText("  ", "");
  dictionary.SetText("cr\r", "a\r\nb\r");
  dictionary.SetText("markup", "<a href=\"x\">&amp; ]]> 'q'</a>");
  dictionary.SetText("unicode", "\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80");
  // The magnitude of INT64_MIN does not fit a signed 64-bit integer, so reading the digits first
  // and negating afterwards would overflow.
  dictionary.SetNumber("", INT64_MIN);
  dictionary.SetData("data", {0, 0xFF, 0x80});
  const std::string written = CAUPresetFile::ToPropertyList(dictionary);
  // A carriage return has to be written as a reference, since a raw one would be read back as a
  // line feed: "a\r\nb\r" would return as "a\nb\n".
  EXPECT_NE(written.find("&#13;"), std::string::npos);
  EXPECT_EQ(written.find('\r'), std::string::npos);
  AU::CAUDictionary again;
  const auto read = CAUPresetFile::FromPropertyList(written.data(), written.size(), again);
  ASSERT_TRUE(read) << read.problem;
  EXPECT_EQ(again, dictionary);

  AU::CAUDictionary empty;
  const std::string none = CAUPresetFile::ToPropertyList(empty);
  // The target still holds the entries of the first round, so finding it empty shows that a
  // successful read replaces the contents rather than adding to them.
  EXPECT_TRUE(CAUPresetFile::FromPropertyList(none.data(), none.size(), again));
  EXPECT_TRUE(again.GetValues().empty());
}

TEST(CAUPresetFile, TextsNoXmlPropertyListCanHoldAreNotWritten)
{
  // The first text needs its length, because a plain literal would end at the zero byte and leave
  // a writable "a". After it come control characters that XML 1.0 excludes, the noncharacter
  // U+FFFE, a byte that occurs nowhere in UTF-8, and a two-byte sequence without its second byte.
  const std::string unwritable[] = {std::string("a\0b", 3), "\x01", "\x1F", "\xEF\xBF\xBE", "\xFF", "\xC3"};
  for (const std::string& text : unwritable)
  {
    AU::CAUDictionary asText;
    asText.SetText("k", text);
    AU::CAUDictionary asKey;
    asKey.SetNumber(text, 1);
    std::string problem;
    EXPECT_FALSE(CAUPresetFile::CanWrite(asText, &problem));
    EXPECT_NE(problem.find("\"k\""), std::string::npos) << problem;
    EXPECT_FALSE(CAUPresetFile::CanWrite(asKey));
  }
  AU::CAUDictionary fine;
  // These sit at the edges of what XML 1.0 allows: the three control characters it admits, U+FFFD
  // just below the excluded U+FFFE, and U+10FFFF, the last code point.
  fine.SetText("k", "\t\n\r \xEF\xBF\xBD \xF4\x8F\xBF\xBF");
  EXPECT_TRUE(CAUPresetFile::CanWrite(fine));
}
