// The skin parser's element pipeline over Xerces: what reaches the element
// commands, root checks, errors with their lines, and the limits on hostile
// documents.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "SkinParserTestSupport.h"
#include "Common/Korva/CoreUtilities/DecimalCommaLocale.h"
#include "Support/TestFolder.h"

#include "Korva/Core/Events/TCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>

namespace Korva::AppEngine {
namespace {
using Testing::Expand;
using Testing::ExpandFile;
using Testing::SExpansion;
using Testing::WriteFile;

// Counts the starts and ends of one element name through real commands.
class CCountingCommands
{
public:
  bool Start(const Containers::IConstNamedAttributes& attributes)
  {
    // Counted before the attribute is looked at, so a start that fails is counted as well.
    ++starts;
    const char* fail = attributes.GetValue("fail");
    // The mere presence of the attribute makes the command fail, whatever its value.
    return fail == nullptr;
  }
  bool End()
  {
    ++ends;
    return true;
  }
  int starts = 0;
  int ends = 0;
};

// The commands are created with new and handed to the parser. They keep a pointer to the counter,
// which therefore has to exist for as long as the parser may run them.
void Register(CSkinParser& parser, const char* name, CCountingCommands& counter)
{
  parser.AddStartElementHandler(
      name, new Core::TArgReturnCommand<CCountingCommands, bool, const Containers::IConstNamedAttributes&>(
                &counter, &CCountingCommands::Start));
  parser.AddEndElementHandler(name,
                              new Core::TReturnCommand<CCountingCommands, bool>(&counter, &CCountingCommands::End));
}

TEST(CSkinParser, ElementsReachTheirCommandsInDocumentOrderAndTextIsIgnored)
{
  const SExpansion expansion = Expand("<SKIN a=\"1\">text<!-- c --><A b='x'/><?pi x?><B><C/></B></SKIN>");
  EXPECT_TRUE(expansion.result);
  // The text, the comment and the processing instruction are gone, while an empty element such as
  // C still comes out as a start and an end.
  EXPECT_EQ(expansion.text, "<SKIN a=\"1\">\n<A b=\"x\">\n</A>\n<B>\n<C>\n</C>\n</B>\n</SKIN>\n");
  EXPECT_TRUE(expansion.messages.empty());
}

TEST(CSkinParser, UnknownTagsAreReportedWhenAskedAndFailingCommandsFailThePass)
{
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  CCountingCommands counter;
  Register(parser, "W", counter);
  // The first W fails, yet the second is still delivered: a failing command makes the result false
  // but does not end the pass.
  EXPECT_FALSE(parser.ParseBuffer("<FOO><W fail='1'/><W/></FOO>"));
  EXPECT_EQ(counter.starts, 2);
  EXPECT_EQ(counter.ends, 2) << "the end of a failed start still comes";
  // FOO has no command and is only mentioned; W has one and is not.
  EXPECT_EQ(Testing::MessagesOf(log), std::vector<std::string>{"I:Skipping 'FOO': unknown tag"});
  // The marker the parser puts around a template's play is its own: a skin
  // that uses its templates is told nothing about it.
  log.Clear();
  // X is reported once for each of the two uses of T and not for the definition. The result is
  // still true, so unknown tags alone do not fail a pass.
  EXPECT_TRUE(parser.ParseBuffer("<FOO><TEMPLATE id='T'><X/></TEMPLATE><T/><T/></FOO>"));
  EXPECT_EQ(Testing::MessagesOf(log),
            (std::vector<std::string>{"I:Skipping 'FOO': unknown tag", "I:Skipping 'X': unknown tag",
                                      "I:Skipping 'X': unknown tag"}));
  EXPECT_FALSE(parser.ParseBuffer(nullptr));
  parser.ResetElementHandlers();
  // The same failing attribute does no harm now, because no command is left to look at it.
  EXPECT_TRUE(parser.ParseBuffer("<FOO><W fail='1'/></FOO>"));
  EXPECT_EQ(counter.starts, 2) << "commands are gone after a reset";
}

TEST(CSkinParser, TheRootNameIsCheckedAndReserved)
{
  struct SCase
  {
    const char* root;
    const char* document;
    bool result;
    // Null means that the document must be read without any message.
    const char* message;
  };
  // The second case shows that the root's name is refused at any depth, here two levels down. The
  // third shows that an empty root name accepts any root.
  const SCase cases[] = {
      {"SKIN", "<MODEL/>", false, "E:Invalid file: root element must be 'SKIN'"},
      {"SKIN", "<SKIN><A><SKIN/></A></SKIN>", false, "E:Invalid file: 'SKIN' is reserved for root element"},
      {"", "<MODEL/>", true, nullptr},
      {"SKIN", "<SKIN/>", true, nullptr},
  };
  for (const SCase& c : cases)
  {
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    // No commands are registered, so without this every element would add an unknown-tag message
    // to the one expected.
    parser.SetReportUnknownElements(false);
    parser.SetRootElementName(c.root);
    EXPECT_EQ(parser.ParseBuffer(c.document), c.result) << c.document;
    const auto messages = Testing::MessagesOf(log);
    if (c.message != nullptr)
      EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.document;
    else
      EXPECT_TRUE(messages.empty()) << c.document;
  }
}

// The line of the first message, and xmllint's for the same file.
int LineOfMessage(const std::string& message)
{
  std::smatch match;
  // The first match counts; -1 stands for a message without a line number.
  return std::regex_search(message, match, std::regex("line ([0-9]+):")) ? std::stoi(match[1]) : -1;
}

int XmllintLine(const std::string& path)
{
  // The redirection is needed because xmllint writes its errors to the standard error stream,
  // while popen reads only standard output. The quotes keep a path with spaces in one piece.
  const std::string command = "xmllint --noout '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return -2;
  char buffer[512];
  std::string output;
  // fgets returns at most 511 characters at a time; joining the pieces before the search keeps a
  // long line from hiding its number.
  while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  pclose(pipe);
  std::smatch match;
  // Takes the first number between two colons, which belongs to the first error listed, to match
  // the first message of the parser.
  return std::regex_search(output, match, std::regex(":([0-9]+): ")) ? std::stoi(match[1]) : -1;
}

TEST(CSkinParser, MalformedFilesReportTheLinesXmllintReports)
{
  const char* const documents[] = {
      "<SKIN>\n<A>\n</B>\n</SKIN>\n",                  // mismatched end tag
      "<SKIN>\n\n<A b=c/>\n</SKIN>\n",                 // unquoted value
      "<SKIN>\n<A b='1' b='2'/>\n</SKIN>\n",           // duplicate attribute
      "<SKIN>\n<A>\n<B x='&undefined;'/>\n</A></SKIN>", // undefined entity
      "<SKIN>\n<A/>\n</SKIN>\n<MORE/>\n",              // content after the root
      "<SKIN>\n<A\n",                                  // truncated
  };
  const Korva::Testing::CTestFolder folder;
  int index = 0;
  for (const char* document : documents)
  {
    // Each document gets a file of its own, bad0.xml, bad1.xml and so on; the check for "(bad"
    // below relies on that prefix.
    const std::string path = folder.Join("bad" + std::to_string(index++) + ".xml");
    WriteFile(path, document);
    const SExpansion expansion = ExpandFile(path);
    EXPECT_FALSE(expansion.result) << document;
    ASSERT_FALSE(expansion.messages.empty()) << document;
    // A search backwards from position 0 can only match at the start, so this requires the message
    // to begin with the text.
    EXPECT_EQ(expansion.messages[0].rfind("E:Fatal error line ", 0), 0u) << expansion.messages[0];
    EXPECT_NE(expansion.messages[0].find("(bad"), std::string::npos) << "names the file: " << expansion.messages[0];
    // The expected line is asked of xmllint at run time instead of being written down, so the test
    // needs that tool on the machine.
    EXPECT_EQ(LineOfMessage(expansion.messages[0]), XmllintLine(path)) << document << expansion.messages[0];
  }
}

TEST(CSkinParser, AMissingFileIsReported)
{
  const SExpansion expansion = ExpandFile("/nonexistent/skin.xml");
  EXPECT_FALSE(expansion.result);
  EXPECT_EQ(expansion.messages, std::vector<std::string>{"E:/nonexistent/skin.xml: file does not exist"});
}

TEST(CSkinParser, ExternalEntitiesAreNeverReadAndEntityExpansionIsCapped)
{
  const Korva::Testing::CTestFolder folder;
  const std::string secret = folder.Join("secret.txt");
  // The file really exists and can be read, so its text staying out of the result is not due to a
  // missing file.
  WriteFile(secret, "SECRET");
  // The body uses net before leak although leak is declared first; the warnings below follow the
  // order of use.
  const std::string document = "<!DOCTYPE SKIN [<!ENTITY leak SYSTEM 'file://" + secret +
                               "'><!ENTITY net SYSTEM 'http://127.0.0.1:9/x'>]>"
                               "<SKIN><B>&net;&leak;</B><A v='after'/></SKIN>";
  const SExpansion expansion = Expand(document);
  EXPECT_EQ(expansion.text.find("SECRET"), std::string::npos) << expansion.text;
  EXPECT_TRUE(expansion.result) << "the document reads on without them";
  EXPECT_EQ(expansion.messages, (std::vector<std::string>{"W:Line 1: the external entity 'http://127.0.0.1:9/x' is not read",
                                                          "W:Line 1: the external entity 'file://" + secret + "' is not read"}));
  EXPECT_NE(expansion.text.find("after"), std::string::npos);

  std::string laughs = "<!DOCTYPE SKIN [<!ENTITY l0 'ha'>";
  // Each level refers ten times to the one below, so l9 stands for a billion copies of "ha", about
  // two gigabytes. The parser has to stop at its count of expansions, long before that.
  for (int level = 1; level <= 9; ++level)
    laughs += "<!ENTITY l" + std::to_string(level) + " '" + std::string() + [&] {
      std::string ten;
      for (int i = 0; i < 10; ++i)
        ten += "&l" + std::to_string(level - 1) + ";";
      return ten;
    }() + "'>";
  laughs += "]><SKIN><A v='&l9;'/></SKIN>";
  const SExpansion bomb = Expand(laughs);
  EXPECT_FALSE(bomb.result);
  // The expanded value must not reach the commands, not even in part: the output stays tiny.
  EXPECT_LT(bomb.text.size(), 1000u);
  ASSERT_FALSE(bomb.messages.empty());
  EXPECT_NE(bomb.messages[0].find("more than '10000' entity expansions"), std::string::npos) << bomb.messages[0];
}

// A document that would cost the host's memory and its GUI thread's time
// (a huge file, a huge attribute, variables that double each other) is
// refused with an error that names the file; what included it reads on, or
// the pass stops.
TEST(CSkinParser, DocumentsAndAttributesBeyondTheirSizeAreRefusedNamingTheFile)
{
  const Korva::Testing::CTestFolder folder;
  const std::string big = folder.Join("big.xml");
  // The markup around the filler, six bytes before and three after, makes the file 9 bytes larger
  // than the limit, which is the 9 added in the expected message.
  WriteFile(big, "<P a='" + std::string(CSkinParser::kMaxDocumentBytes, 'x') + "'/>");
  const std::string skin = folder.Join("skin.xml");
  WriteFile(skin, "<S><INCLUDE file='big.xml'/><E after='1'/></S>");
  const SExpansion tooBig = ExpandFile(skin);
  // The pass goes on after the refused include but still counts as failed.
  EXPECT_FALSE(tooBig.result);
  EXPECT_EQ(tooBig.messages, std::vector<std::string>{"E:" + big + ": the document has " +
                                                      std::to_string(CSkinParser::kMaxDocumentBytes + 9) +
                                                      " bytes, more than the 8388608 a skin document may have; "
                                                      "not read"});
  EXPECT_NE(tooBig.text.find("<E after=\"1\">"), std::string::npos) << "the including file reads on";

  const std::string tooLong = "<S>\n<E a='" + std::string(CSkinParser::kMaxAttributeBytes + 1, 'x') + "'/><F/></S>";
  // Each variable is twice the one before: v10 has 1,024,000 bytes and still fits, v11 would have
  // 2,048,000 and is refused. Unchecked, forty steps would ask for about a million gigabytes.
  std::string doubling = "<S>\n<VARIABLE id='v0' value='" + std::string(1000, 'x') + "'/>";
  for (int step = 1; step <= 40; ++step)
    doubling += "<VARIABLE id='v" + std::to_string(step) + "' value='$v" + std::to_string(step - 1) + "$$v" +
                std::to_string(step - 1) + "$'/>";
  doubling += "<F/></S>";
  // Here the variable fits, and so does the attribute as written, with 300,000 bytes of
  // references. The second substitution already passes the limit, so the length has to be checked
  // while the value grows and not only when it is complete.
  std::string references = "<S>\n<VARIABLE id='v' value='" + std::string(1000000, 'x') + "'/><E a='";
  for (int reference = 0; reference < 100000; ++reference)
    references += "$v$";
  references += "'/><F/></S>";
  const struct
  {
    const char* what;
    std::string document;
    std::string message;
  } cases[] = {
      {"an attribute read", tooLong, "the attribute 'a' of 'E'"},
      {"an attribute substituted", doubling, "the attribute 'value' of 'VARIABLE'"},
      {"an attribute of many substitutions", references, "the attribute 'a' of 'E'"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    WriteFile(skin, c.document);
    const auto start = std::chrono::steady_clock::now();
    const SExpansion refused = ExpandFile(skin);
    // A generous bound: it only has to tell an early refusal from working through the full
    // expansion.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(refused.messages, std::vector<std::string>{"E:" + skin + ": line 2: " + c.message +
                                                         " is longer than the 1048576 bytes "
                                                         "an attribute may have; the rest of the document is skipped"});
    // F follows the refused element in each document, so its absence shows that the rest was
    // skipped, unlike after a refused include.
    EXPECT_EQ(refused.text.find("<F>"), std::string::npos) << "the pass stops";
  }
}

class CSkinParserInGermanLocale : public Korva::Testing::CDecimalCommaLocaleTest
{
};

TEST_F(CSkinParserInGermanLocale, NumbersUseTheDecimalPoint)
{
  // The count is a formula too: 0.5*4 gives two rounds, and with the start at 1 the index runs
  // over 1 and 2. A third is written with 17 significant digits, enough to read the same double
  // back.
  const SExpansion expansion = Expand("<S><VARIABLE id='x' formula='1/4'/><VARIABLE id='y' formula='1/3'/>"
                                      "<REPEAT count='0.5*4' start='1'><A i='$index$' x='$x$' y='$y$'/></REPEAT></S>");
  EXPECT_TRUE(expansion.result);
  EXPECT_EQ(expansion.text, "<S>\n<A i=\"1\" x=\"0.25\" y=\"0.33333333333333331\">\n</A>\n"
                            "<A i=\"2\" x=\"0.25\" y=\"0.33333333333333331\">\n</A>\n</S>\n");
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("d", "0.5");
  double value = 0;
  // Read with a decimal comma, "0.5" would end at the point and give 0, so the exact 0.5 shows
  // that the locale has no say here.
  EXPECT_TRUE(parser.ReadDoubleOrFormula(attributes, "d", value));
  EXPECT_EQ(value, 0.5);
}
} // namespace
} // namespace Korva::AppEngine
