// The pre-processor as a skin author sees it: a document in, what the
// element commands receive (printed by the re-emitting parser) and the
// messages out.
#include "SkinParserTestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/AppEngine/SkinParser/SkinSystemVariables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

namespace Korva::AppEngine {
namespace {
using Testing::Expand;
using Testing::ExpandFile;
using Testing::SExpansion;
using Testing::WriteFile;

// Each message starts with a letter for its kind, as in "E:", "W:" and "I:". The result is
// separate from the messages: a case can warn and still expect true.
struct SGolden
{
  const char* what;
  const char* document;
  const char* text;
  bool result;
  std::vector<std::string> messages;
};

// Messages are compared as a whole list in order, so an empty list demands silence. The checks are
// EXPECTs, so one failing case does not hide the later ones, and the what text tells which case
// failed.
void CheckGoldens(const std::vector<SGolden>& cases)
{
  for (const SGolden& c : cases)
  {
    const SExpansion expansion = Expand(c.document);
    EXPECT_EQ(expansion.text, c.text) << c.what;
    EXPECT_EQ(expansion.result, c.result) << c.what;
    EXPECT_EQ(expansion.messages, c.messages) << c.what;
  }
}

// Local variables end with their element, but a local one that takes the name of an existing
// variable overwrites it for good. In the last case G is g outside, becomes h inside P with a
// warning, and still reads h after P, while $L$ is left as plain text there.
TEST(PreprocessorDirectives, Variables)
{
  // The '$' that closes one reference may open the next: with A=1 and B=6 both $A$$B$ and $A$B$
  // give 16. An unknown name stays as written. Of the three definitions of A in the override case
  // only the second warns, because the third says override='true'. The word return inside a script
  // comment does not make the script a function body, so B is evaluated as an expression and gives
  // xy.
  CheckGoldens({
      {"value, formula, substitution", "<S><VARIABLE id='A' value='1'/><VARIABLE id='B' formula='2*3'/>"
                                       "<E v='x$A$y' w='$A$$B$' u='$C$' z='$A$B$'/></S>",
       "<S>\n<E v=\"x1y\" w=\"16\" u=\"$C$\" z=\"16\">\n</E>\n</S>\n", true, {}},
      {"17 digits and values past the int range", "<S><VARIABLE id='t' formula='1/3'/><VARIABLE id='big' formula='2^40'/>"
                                                  "<E t='$t$' big='$big$'/></S>",
       "<S>\n<E t=\"0.33333333333333331\" big=\"1099511627776\">\n</E>\n</S>\n", true, {}},
      {"a replaced value is not scanned again", "<S><VARIABLE id='A' value='$A$'/><E v='$A$'/></S>",
       "<S>\n<E v=\"$A$\">\n</E>\n</S>\n", true, {}},
      {"override", "<S><VARIABLE id='A' value='1'/><VARIABLE id='A' value='2'/><VARIABLE id='A' value='3' override='true'/>"
                   "<E v='$A$'/></S>",
       "<S>\n<E v=\"3\">\n</E>\n</S>\n", true,
       {"W:A variable already in use. New definition will overwrite previous one."}},
      {"errors", "<S><VARIABLE value='1'/><VARIABLE id='A' formula='1+'/><VARIABLE id='N' formula='log(0)'/></S>",
       "<S>\n</S>\n", false,
       {"E:mandatory id for VARIABLE attribute empty or missing", "E:A:'1+' is an invalid formula.",
        "E:N:'log(0)' does not give a finite number."}},
      {"script wins over formula and value", "<S><VARIABLE id='A' script='\"sc\" + \"ript\"' formula='1' value='v'/>"
                                             "<E v='$A$'/></S>",
       "<S>\n<E v=\"script\">\n</E>\n</S>\n", true, {}},
      {"a script is a function body only when it holds a return statement",
       "<S><VARIABLE id='A' script='\"no returns\"'/><VARIABLE id='B' script='/* return */ \"x\" + \"y\";'/>"
       "<VARIABLE id='C' script='string t = \"z\"; if (t.length() > 0) return t; return \"\";'/>"
       "<E a='$A$' b='$B$' c='$C$'/></S>",
       "<S>\n<E a=\"no returns\" b=\"xy\" c=\"z\">\n</E>\n</S>\n", true, {}},
      {"local variables end with their enclosing element",
       "<S><VARIABLE id='G' value='g'/><P><LOCAL_VARIABLE id='L' value='l'/><LOCAL_VARIABLE id='G' value='h'/>"
       "<E v='$L$$G$'/></P><E v='$L$$G$'/></S>",
       "<S>\n<P>\n<E v=\"lh\">\n</E>\n</P>\n<E v=\"$L$h\">\n</E>\n</S>\n", true,
       {"W:G variable already in use. New definition will overwrite previous one."}},
  });
}

// A list has one field more than it has separators: 'a;;b;' gives a, empty, b, empty, hence four
// elements. The index counts from start while index_seq_number counts from 0, so start='5' pairs 5
// with 0.
TEST(PreprocessorDirectives, Repeat)
{
  // In the nested case x is computed anew in each outer turn, 0*10 and then 1*10, and is gone
  // after the loop, where $x$ stays unreplaced. A count of 0 or below is valid input and gives no
  // message.
  CheckGoldens({
      {"count and start", "<S><REPEAT count='3' start='5'><E i='$index$' s='$index_seq_number$'/></REPEAT></S>",
       "<S>\n<E i=\"5\" s=\"0\">\n</E>\n<E i=\"6\" s=\"1\">\n</E>\n<E i=\"7\" s=\"2\">\n</E>\n</S>\n", true, {}},
      {"index list with empty fields", "<S><REPEAT index_list='a;;b;' index_name='k'><E k='$k$'/></REPEAT></S>",
       "<S>\n<E k=\"a\">\n</E>\n<E k=\"\">\n</E>\n<E k=\"b\">\n</E>\n<E k=\"\">\n</E>\n</S>\n", true, {}},
      {"nothing for a count of 0 or below", "<S><REPEAT count='-2'><E/></REPEAT><REPEAT count='0'><E/></REPEAT></S>",
       "<S>\n</S>\n", true, {}},
      {"nested, with a local variable per iteration",
       "<S><REPEAT count='2' index_name='i'><LOCAL_VARIABLE id='x' formula='$i$*10'/>"
       "<REPEAT count='2' index_name='j'><E v='$x$+$j$'/></REPEAT></REPEAT><E v='$x$'/></S>",
       "<S>\n<E v=\"0+0\">\n</E>\n<E v=\"0+1\">\n</E>\n<E v=\"10+0\">\n</E>\n<E v=\"10+1\">\n</E>\n<E v=\"$x$\">\n</E>\n</S>\n",
       true, {}},
      {"list overrides count", "<S><REPEAT count='5' index_list='z'><E v='$index$'/></REPEAT></S>",
       "<S>\n<E v=\"z\">\n</E>\n</S>\n", true, {"W:REPEAT: index_list attribute overrides count attribute"}},
  });
}

// A count is evaluated as a formula and must be finite and fit an int before it is converted,
// because converting a double outside the int range is undefined in C++. 10^300 is finite as a
// double and still refused. A refused count repeats nothing and makes the result false, while the
// enclosing element is printed.
TEST(PreprocessorDirectives, HostileCountsGiveMessagesNotUndefinedConversions)
{
  CheckGoldens({
      {"huge integer text", "<S><REPEAT count='99999999999'><E/></REPEAT></S>", "<S>\n</S>\n", false,
       {"E:Line 1:'99999999999' is outside the integer range."}},
      {"infinite formula", "<S><REPEAT count='1/0'><E/></REPEAT></S>", "<S>\n</S>\n", false,
       {"E:Line 1:'1/0' does not give a finite number in the integer range."}},
      {"huge formula", "<S><REPEAT count='10^300'><E/></REPEAT></S>", "<S>\n</S>\n", false,
       {"E:Line 1:'10^300' does not give a finite number in the integer range."}},
      {"invalid formula", "<S><REPEAT count='x+'><E/></REPEAT></S>", "<S>\n</S>\n", false,
       {"E:Line 1:'x+' is an invalid formula."}},
  });
  // A count that fits an int but exceeds the limit is cut, not refused: 200000 gives 100000 turns.
  // The result is false all the same, so the caller learns that the output is incomplete.
  const SExpansion capped = Expand("<S><REPEAT count='200000'><E/></REPEAT></S>");
  EXPECT_FALSE(capped.result);
  EXPECT_EQ(capped.messages.at(0), "E:Line 1:'200000': REPEAT count above the limit of 100000, repeated 100000 times");

  // Seventy definitions, D0 based on D1 up to D69 based on D70, exceed the limit of 64 links. From
  // D0 the 64th link arrives at D64, the name in the message.
  std::string chain = "<S><DEFINE>";
  for (int link = 0; link < 70; ++link)
    chain += "<D" + std::to_string(link) + " base_type='D" + std::to_string(link + 1) + "'/>";
  chain += "</DEFINE><D0/><AFTER/></S>";
  const SExpansion longChain = Expand(chain);
  EXPECT_FALSE(longChain.result);
  // Exactly one message is expected: AFTER, which follows the chain, must not add another.
  EXPECT_EQ(longChain.messages, std::vector<std::string>{"E:Line 1:'D64': definitions chain more than 64 links; the "
                                                         "rest of the document is skipped"});
}

// An element's own attributes come first and win, then each definition on the chain adds what is
// still lacking. BIG takes base_type and size 9 from its own definition and only the image from
// KNOB, so it is printed as IMAGE but keeps base_type="KNOB".
TEST(PreprocessorDirectives, Definitions)
{
  // In the cycle case the definition that would close the loop is refused and the earlier one
  // stays, so A still becomes B. That refusal is logged as an error but leaves the result true,
  // unlike a reserved name, which makes it false. After UNDEFINE, K is printed under its own name
  // again.
  CheckGoldens({
      {"defaults fill what the element lacks, chains resolve",
       "<S><DEFINE><KNOB base_type='IMAGE' image='k.png' size='2'/><BIG base_type='KNOB' size='9'/></DEFINE>"
       "<KNOB size='3'/><BIG/></S>",
       "<S>\n<IMAGE size=\"3\" base_type=\"IMAGE\" image=\"k.png\">\n</IMAGE>\n"
       "<IMAGE base_type=\"KNOB\" size=\"9\" image=\"k.png\">\n</IMAGE>\n</S>\n",
       true, {}},
      {"redefinition and undefinition",
       "<S><DEFINE><K base_type='A'/></DEFINE><DEFINE><K base_type='B'/></DEFINE><K/><UNDEFINE><K/></UNDEFINE><K/></S>",
       "<S>\n<B base_type=\"B\">\n</B>\n<K>\n</K>\n</S>\n", true,
       {"W:K: this element has already been defined. The new definition overrides the previous one."}},
      {"reserved names", "<S><DEFINE><VARIABLE base_type='A'/></DEFINE></S>", "<S>\n</S>\n", false,
       {"E:VARIABLE: you cannot redefine reserved elements. Please choose another name for your definition"}},
      {"a cycle is refused", "<S><DEFINE><A base_type='B'/><B base_type='A'/></DEFINE><A/></S>",
       "<S>\n<B base_type=\"B\">\n</B>\n</S>\n", true,
       {"E:B: base_type 'A' leads back to this element through the definitions of its base types; the definition is "
        "refused."}},
  });
}

TEST(PreprocessorDirectives, IncludesStayInsideTheSkinFoldersAndStopOnSelfInclusion)
{
  const Korva::Testing::CTestFolder folder;
  const std::string skin = folder.Join("skin.xml");
  WriteFile(folder.Join("part.xml"), "<P><E from='$_FILE_$'/></P>");
  WriteFile(folder.Join("self.xml"), "<P><INCLUDE file='self.xml'/></P>");
  // The part is expected twice from three includes: the second INCLUDE_ONCE adds nothing, while a
  // plain INCLUDE reads the file again. The content attribute holds XML text itself instead of a
  // file name.
  WriteFile(skin, "<S><INCLUDE_ONCE file='part.xml'/><INCLUDE_ONCE file='part.xml'/><INCLUDE file='part.xml'/>"
                  "<INCLUDE file='gone.xml' ignore_missing='true'/><INCLUDE content='&lt;Q&gt;&lt;E/&gt;&lt;/Q&gt;'/>"
                  "<E after='$_FILE_$'/></S>");
  const SExpansion good = ExpandFile(skin);
  EXPECT_TRUE(good.result);
  // $_FILE_$ names the file being read, so it is the part's path inside the part and must be the
  // skin's path again after the includes.
  const std::string part = "<P>\n<E from=\"" + folder.Join("part.xml") + "\">\n</E>\n</P>\n";
  EXPECT_EQ(good.text, "<S>\n" + part + part + "<Q>\n<E>\n</E>\n</Q>\n<E after=\"" + skin + "\">\n</E>\n</S>\n");
  EXPECT_TRUE(good.messages.empty());

  // Three different refusals: an absolute path outside, a relative path that climbs out, and a
  // file inside the folder that does not exist and lacks ignore_missing.
  WriteFile(skin, "<S><INCLUDE file='/etc/hostname'/><INCLUDE file='../escape.xml'/><INCLUDE file='gone.xml'/></S>");
  const SExpansion refused = ExpandFile(skin);
  EXPECT_FALSE(refused.result);
  // Paths are resolved before they are judged, so '../escape.xml' is reported under the parent of
  // the test folder, which the substr call works out by cutting at the last slash.
  EXPECT_EQ(refused.messages,
            (std::vector<std::string>{
                "E:Line 1:'/etc/hostname': not read, the file lies outside the skin's folder and the data folders",
                "E:Line 1:'" + folder.GetPath().substr(0, folder.GetPath().rfind('/')) +
                    "/escape.xml': not read, the file lies outside the skin's folder and the data folders",
                "E:" + folder.Join("gone.xml") + ": file does not exist"}));

  WriteFile(folder.Join("broken.xml"), "<P>\n<A>\n</B>\n</P>");
  WriteFile(skin, "<S>\n<INCLUDE file='broken.xml'/>\n<E after='$_FILE_$'/>\n</S>");
  const SExpansion broken = ExpandFile(skin);
  EXPECT_FALSE(broken.result);
  ASSERT_FALSE(broken.messages.empty());
  // Only the start of the message is compared, as rfind with position 0 tests a prefix; the
  // wording after it is left free.
  EXPECT_EQ(broken.messages[0].rfind("E:Fatal error line 3: ", 0), 0u) << broken.messages[0];
  EXPECT_NE(broken.messages[0].find("(broken.xml)"), std::string::npos) << "the included file, relative to the skin's";
  EXPECT_NE(broken.text.find("<E after=\"" + skin + "\">"), std::string::npos) << "the including file reads on";

  // A file that includes itself, at once or through another, is said once
  // and stops the pass: each level of the cycle would have said its own
  // errors (a skin file's root, reserved, at every level), and a file that
  // includes itself twice would meet the depth limit at every branch.
  WriteFile(folder.Join("other.xml"), "<P><INCLUDE file='through.xml'/></P>");
  WriteFile(folder.Join("through.xml"), "<P><INCLUDE file='other.xml'/></P>");
  WriteFile(folder.Join("twice.xml"), "<P><INCLUDE file='twice.xml'/><INCLUDE file='twice.xml'/><E/></P>");
  // In each case the file named in the message is the one the pass started with, as it is the
  // first to be entered again: through.xml reads other.xml, which asks for through.xml.
  for (const char* name : {"self.xml", "through.xml", "twice.xml"})
  {
    const SExpansion cycle = ExpandFile(folder.Join(name));
    EXPECT_FALSE(cycle.result) << name;
    EXPECT_EQ(cycle.messages, std::vector<std::string>{"E:" + folder.Join(name) +
                                                       ": the file includes itself, directly or through the files it "
                                                       "includes; the rest of the document is skipped"})
        << name;
  }
  // The E after the two includes must not appear, which shows that the whole pass stops and not
  // just the inner include.
  const SExpansion twice = ExpandFile(folder.Join("twice.xml"));
  EXPECT_EQ(twice.text.find("<E>"), std::string::npos);
}

TEST(PreprocessorDirectives, PredefinedVariablesMatchPrintf)
{
  Containers::CNamedAttributes variables;
  SetPredefinedSkinVariables(variables);
  // DBL_MAX printed with %f has 309 digits, a point and 6 decimals, 316 characters in all, so 400
  // bytes hold it with its terminator.
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", DBL_MAX);
  EXPECT_STREQ(variables.GetValue("_PARAM_MAX_"), expected);
  EXPECT_EQ(std::strlen(variables.GetValue("_PARAM_MAX_")), 316u);
  // This is 2^53, the limit up to which a double holds every whole number exactly.
  EXPECT_STREQ(variables.GetValue("_PARAM_MAX_INT_"), "9007199254740992");
  char third[40];
  // Seventeen significant digits are enough to get the same double back when the text is read
  // again, so formula results must not be printed with fewer.
  std::snprintf(third, sizeof third, "%.17g", 1.0 / 3.0);
  const SExpansion expansion = Expand("<S><VARIABLE id='t' formula='1/3'/><E t='$t$'/></S>");
  EXPECT_NE(expansion.text.find(third), std::string::npos);
}
} // namespace
} // namespace Korva::AppEngine
