#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/AddOns/Utf8Iterator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

// Runs a shell command over a temporary file holding bytes; the status and
// what the command printed.
struct CToolResult
{
  int status = -1;
  std::string output;
};

CToolResult RunOverBytes(const std::string& bytes, const std::string& command)
{
  CToolResult result;
  char path[] = "/tmp/korva-utf8-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    return result;
  FILE* file = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  const std::string line = command + " < " + path + " 2>/dev/null";
  if (FILE* pipe = popen(line.c_str(), "r"))
  {
    char chunk[256];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
      result.output.append(chunk, read);
    result.status = pclose(pipe);
  }
  std::remove(path);
  return result;
}

class Utf8ScriptTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  Utf8ScriptTest() : script(GetParam()) {}

  // Evaluates a script over one text, handed to it as the global "text".
  std::string Over(const std::string& text, const std::string& code)
  {
    script.engine.DiscardModule();
    std::string declaration = "string text = \"";
    for (const unsigned char c : text)
    {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      declaration += escaped;
    }
    declaration += "\";";
    EXPECT_TRUE(script.Declare(declaration)) << script.Messages();
    return script.Evaluate(code);
  }

  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, Utf8ScriptTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

// iconv's verdict on each text is the oracle of "isValid", "length" (the
// number of UTF-32 code units iconv makes of a valid text) and
// "replaceInvalid" (whose output iconv must accept).
TEST_P(Utf8ScriptTest, ChecksAndRepairsAgreeWithIconv)
{
  const std::string texts[] = {
      "",
      "plain ascii",
      "\xC3\xA9",         // é
      "\xE2\x82\xAC",     // €
      "\xF0\x9F\x8E\xB5", // U+1F3B5
      "\xEF\xBB\xBF",     // byte order mark
      "\xF4\x8F\xBF\xBF", // U+10FFFF
      "\x80",             // lone continuation byte
      "\xC3",             // cut short
      "\xC0\x80",         // overlong NUL
      "\xE0\x80\xAF",     // overlong "/"
      "\xED\xA0\x80",     // a surrogate
      "\xF4\x90\x80\x80", // above U+10FFFF
      "\xF5\x80\x80\x80", // no such lead byte
      "\xFF\xFE",         // never in UTF-8
      "a\xC3\xA9\x80z",   // valid, invalid, valid
      "\xE2\x82",         // three-byte sequence cut short
  };
  for (const std::string& text : texts)
  {
    const CToolResult iconv = RunOverBytes(text, "iconv -f UTF-8 -t UTF-32LE");
    const bool valid = iconv.status == 0;
    const std::string verdict = Over(text, R"(
      string length;
      try { length = "" + utf8::length(text); } catch { length = "raised"; }
      string repaired = utf8::replaceInvalid(text);
      return (utf8::isValid(text) ? "valid " : "invalid ") + length + " " + utf8::isValid(repaired);)");
    const std::string expected =
        (valid ? "valid " + std::to_string(iconv.output.size() / 4) : std::string("invalid raised")) + " true";
    EXPECT_EQ(verdict, expected) << "text of " << text.size() << " bytes";
    const std::string repaired = Over(text, "return utf8::replaceInvalid(text);");
    EXPECT_EQ(RunOverBytes(repaired, "iconv -f UTF-8 -t UTF-8").status, 0);
    if (valid)
    {
      EXPECT_EQ(repaired, text);
    }
  }
  // utfcpp replaces each invalid sequence with U+FFFD.
  EXPECT_EQ(Over("\x80", "return utf8::replaceInvalid(text);"), "\xEF\xBF\xBD");
}

TEST_P(Utf8ScriptTest, IteratorWalksCodePointsBothWays)
{
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";
  EXPECT_EQ(Over(text, R"(
    utf8::iterator it(text);
    string walk = it.next(); walk += "|" + it.next() + "@" + it.index();
    walk += "|" + it.next(); walk += "|" + it.next(); walk += "|" + it.next() + "@" + it.index();
    return walk;)"),
            "a|\xC3\xA9@1|\xE2\x82\xAC|\xF0\x9F\x8E\xB5|@-1");
  EXPECT_EQ(Over(text, R"(utf8::iterator it(text); string last = it.last(); return last + "|" + it.previous();)"),
            "\xF0\x9F\x8E\xB5|\xE2\x82\xAC");
  // An increment of 0 before the start returns nothing and stays there.
  EXPECT_EQ(Over(text, R"(utf8::iterator it(text); string none = it.next(0);
                         return "<" + none + ">" + it.index() + "|" + it.first() + it.index();)"),
            "<>-1|a0");
  // Backing off the first character puts the iterator before the start.
  EXPECT_EQ(Over(text, R"(utf8::iterator it(text); it.next(); string before = it.previous();
                         return "<" + before + ">" + it.index() + "|" + it.next();)"),
            "<>-1|a");
  // Steps of more than one character, and a copy keeping its offset.
  EXPECT_EQ(Over(text, R"(utf8::iterator it(text); string third = it.next(3); utf8::iterator copy(it);
                         return third + "|" + copy.next(0) + copy.index() + "|" + it.previous(2);)"),
            "\xE2\x82\xAC|\xE2\x82\xAC"
            "3|a");
  EXPECT_EQ(Over("", R"(utf8::iterator it(text); utf8::iterator none;
                       return "<" + it.first() + it.last() + it.next() + none.next() + ">" + utf8::length(text);)"),
            "<>0");
}

// Invalid text stops the walk without raising.
TEST_P(Utf8ScriptTest, IteratorStopsAtInvalidSequences)
{
  EXPECT_EQ(Over("a\x80z", R"(utf8::iterator it(text); string first = it.next(); string bad = it.next();
                             return first + "<" + bad + ">" + it.index();)"),
            "a<>1");
  EXPECT_EQ(Over("\xED\xA0\x80", R"(utf8::iterator it(text); return "<" + it.first() + it.last() + ">";)"), "<>");
}

} // namespace
} // namespace Korva::AngelScriptEngine
