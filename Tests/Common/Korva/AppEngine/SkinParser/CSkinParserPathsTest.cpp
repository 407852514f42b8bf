// The image search of the skin parser over real files: state variants,
// their fallback to the plain image, and mask files.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "SkinParserTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::AppEngine {
namespace {

// Takes ownership of the array the parser returns and frees it with delete[]. A null result
// becomes the text "(null)", since a std::string must not be built from a null pointer, and so
// "nothing found" can be compared like any path.
std::string Found(char* path)
{
  const std::unique_ptr<char[]> owned(path);
  return owned != nullptr ? owned.get() : "(null)";
}

TEST(CSkinParserPaths, StateImagesFallBackToThePlainImageAndMasksToTheirVariant)
{
  const Korva::Testing::CTestFolder folder;
  CSkinParser parser(nullptr);
  parser.SetBaseFolder(folder.GetPath().c_str());
  Containers::CNamedAttributes attributes;
  attributes.SetValue("image", "k.png");
  // The parts are joined to name the attribute, "image_hover", and the suffix also goes before the
  // file's extension: "k.png" gives "k_hover.png".
  const CSkinParser::CNameParts hover{"image", "_hover"};
  EXPECT_EQ(Found(parser.FindImagePath(attributes, hover)), "(null)") << "no file yet";

  // Existence answers are cached per parser: each step uses a fresh one.
  Testing::WriteFile(folder.Join("k.png"), "png");
  CSkinParser second(nullptr);
  second.SetBaseFolder(folder.GetPath().c_str());
  // Only the plain file exists at this step, so the hover search settles for it.
  EXPECT_EQ(Found(second.FindImagePath(attributes, hover)), folder.Join("k.png"));
  Testing::WriteFile(folder.Join("k_hover.png"), "png");
  CSkinParser third(nullptr);
  third.SetBaseFolder(folder.GetPath().c_str());
  EXPECT_EQ(Found(third.FindImagePath(attributes, hover)), folder.Join("k_hover.png"));
  // A mask has no such fallback: "k.png" exists, but an image is no substitute for its mask, so
  // the answer is null.
  EXPECT_EQ(Found(third.FindImagePathWithSuffix(attributes, {"image"}, {"_mask"})), "(null)");
  Testing::WriteFile(folder.Join("k_mask.png"), "png");
  CSkinParser fourth(nullptr);
  fourth.SetBaseFolder(folder.GetPath().c_str());
  EXPECT_EQ(Found(fourth.FindImagePathWithSuffix(attributes, {"image"}, {"_mask"})), folder.Join("k_mask.png"));
  // The same parser can be kept from here on, because the remaining answers do not depend on a
  // file that appears later.
  attributes.SetValue("image_mask", "other.png");
  EXPECT_EQ(Found(fourth.FindImagePathWithSuffix(attributes, {"image"}, {"_mask"})), folder.Join("other.png"))
      << "an attribute naming the full variant wins, existing or not";
  // An absolute path is returned as it stands, without the base folder in front, whereas the
  // relative "other.png" above was joined to it.
  attributes.SetValue("image_hover", "/abs/h.png");
  EXPECT_EQ(Found(fourth.FindImagePath(attributes, hover)), "/abs/h.png");
  // No "image_pressed" attribute is set, so the name is derived from "image". No such file was
  // written either: this call builds the path without looking for it.
  EXPECT_EQ(Found(fourth.GetPathAttributeVariant(attributes, "image", "_pressed", "_pressed")),
            folder.Join("k_pressed.png"));

  Core::CCharString joined;
  // The range covers the null and "c": a null part adds nothing, and "d" lies beyond the range.
  CSkinParser::JoinParts({"a", nullptr, "c", "d"}, 1, 2, joined);
  EXPECT_STREQ(joined.GetString(), "c");
  // A range that reaches past the last part is cut off there. The result is "ab" and not "cab",
  // since each call replaces what the string held.
  CSkinParser::JoinParts({"a", "b"}, 0, 9, joined);
  EXPECT_STREQ(joined.GetString(), "ab");
  CSkinParser::JoinParts({"a", "b"}, 2, 1, joined);
  EXPECT_STREQ(joined.GetString(), "");
}

TEST(CSkinParserPaths, BuildTimeScriptsAreAvailableToTheirPassAndTheScopeEndsWithIt)
{
  const Korva::Testing::CTestFolder folder;
  Testing::WriteFile(folder.Join("build.as"), "string Greeting() { return \"hello\"; }\n");
  const std::string skin = folder.Join("skin.xml");
  Testing::WriteFile(skin, "<SKIN build_time_script_include='build.as'><VARIABLE id='g' script='Greeting()'/>"
                           "<TEMPLATE id='T'><E/></TEMPLATE><DEFINE><K base_type='E'/></DEFINE>"
                           "<E g='$g$'/></SKIN>");
  // Keeping the script engine between passes may not change what a pass produces, so both settings
  // have to give the same text.
  for (const bool keep : {false, true})
  {
    CoreUtilities::CMemMessageLog log;
    CSkinParserToXmlString parser(&log);
    parser.SetReportUnknownElements(false);
    parser.SetRootElementName("SKIN");
    parser.SetKeepBuildTimeScriptEngine(keep);
    // The second pass has to define everything anew. The parser's text grows over both passes,
    // which is why the expected document appears twice.
    for (int pass = 0; pass < 2; ++pass)
    {
      EXPECT_TRUE(parser.ParseFile(skin.c_str())) << keep << pass;
      EXPECT_EQ(parser.GetVariable("g"), nullptr) << "variables end with the pass";
      EXPECT_STREQ(parser.GetBaseFolder(), "");
    }
    const std::string text = parser.GetText();
    EXPECT_EQ(text, std::string("<SKIN build_time_script_include=\"build.as\">\n<E g=\"hello\">\n</E>\n</SKIN>\n") +
                        "<SKIN build_time_script_include=\"build.as\">\n<E g=\"hello\">\n</E>\n</SKIN>\n")
        << keep;
    EXPECT_EQ(log.GetMessageCount(0), 0) << keep;
  }
  // Replaces the skin with one whose include is an absolute path outside the test folder. The pass
  // must fail with a single error that names the include and its line.
  Testing::WriteFile(skin, "<SKIN build_time_script_include='/etc/hostname'/>");
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  parser.SetReportUnknownElements(false);
  EXPECT_FALSE(parser.ParseFile(skin.c_str()));
  EXPECT_EQ(Testing::MessagesOf(log),
            std::vector<std::string>{
                "E:Line 1:'/etc/hostname': not read, the file lies outside the skin's folder and the data folders"});
}
// A build-time script's problems name the skin file and the element's line,
// as the parser's own messages do: a script that does not compile, and one
// that the time limit stops.
TEST(CSkinParserPaths, BuildTimeScriptProblemsNameTheSkinFileAndLine)
{
  const Korva::Testing::CTestFolder folder;
  const std::string skin = folder.Join("skin.xml");
  Testing::WriteFile(skin, "<SKIN>\n<E/>\n<VARIABLE id='a' script='Nothing()'/>\n"
                           "<VARIABLE id='b' script='while (true) {} return \"\";'/>\n</SKIN>\n");
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  parser.SetRootElementName("SKIN");
  parser.SetReportUnknownElements(false);
  (void)parser.ParseFile(skin.c_str());
  const std::vector<std::string> messages = Testing::MessagesOf(log);
  // Searches for a piece of text in any message, so neither the order of the messages nor their
  // remaining wording matters.
  auto holds = [&](const std::string& text) {
    for (const std::string& message : messages)
      if (message.find(text) != std::string::npos)
        return true;
    return false;
  };
  // The text stops after the colon, which leaves open the position that follows the line number.
  EXPECT_TRUE(holds(skin + "(3:")) << ::testing::PrintToString(messages);
  EXPECT_TRUE(holds("Script stopped: it ran longer than its time limit of 2000 ms in " + skin + "(4:"))
      << ::testing::PrintToString(messages);
  EXPECT_FALSE(holds("_LocalScript_")) << ::testing::PrintToString(messages);
}
} // namespace
} // namespace Korva::AppEngine
