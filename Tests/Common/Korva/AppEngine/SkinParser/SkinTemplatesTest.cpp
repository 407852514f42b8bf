// Templates as golden fixtures: definitions, parameters, the inner-content
// placeholder and its resumable play, nesting with REPEAT, recursion bounds,
// content recording and its replay.
#include "SkinParserTestSupport.h"

#include "Korva/AppEngine/SkinParser/CTemplateParser.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace Korva::AppEngine {
namespace {
using Testing::Expand;
using Testing::SExpansion;

// One document with everything its expansion must yield. The text, the result and the messages are
// compared whole, so an extra message or a changed line break fails the case; what is printed only
// to name the failing case.
struct SGolden
{
  const char* what;
  const char* document;
  const char* text;
  bool result;
  std::vector<std::string> messages;
};

// Each case runs in its own parser and log through Expand, so a template defined by one case is
// unknown to the next.
TEST(SkinTemplates, Goldens)
{
  // In the printed text _TEMPLATE_INSTANCE_ encloses what an instance plays before it first stops.
  // With a placeholder it therefore closes early: in the Box case it ends inside FRAME, CHILD
  // follows, and the rest of the body (the end of FRAME, then AFTER) comes without a marker. In
  // the REPEAT case r=0 makes a Row with count 0, an empty instance, and r=1 makes one Cell with
  // c=0, hence the id r0. After TEMPLATE_UNLOAD the name T is an ordinary element again and is
  // printed as such.
  const SGolden cases[] = {
      {"parameters, defaults, a parameter hides a variable",
       "<S><VARIABLE id='p' value='var'/><TEMPLATE id='T' p='def' q='dq'><E p='$p$' q='$q$'/></TEMPLATE>"
       "<T/><T p='given'/></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n<E p=\"def\" q=\"dq\">\n</E>\n</_TEMPLATE_INSTANCE_>\n"
       "<_TEMPLATE_INSTANCE_>\n<E p=\"given\" q=\"dq\">\n</E>\n</_TEMPLATE_INSTANCE_>\n</S>\n",
       true, {}},
      {"inner content at depth, resumed at the instance's end",
       "<S><TEMPLATE id='Box'><FRAME><TEMPLATE_INNER_CONTENT/></FRAME><AFTER/></TEMPLATE>"
       "<Box><CHILD/></Box></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n<FRAME>\n</_TEMPLATE_INSTANCE_>\n<CHILD>\n</CHILD>\n</FRAME>\n<AFTER>\n</AFTER>\n"
       "</S>\n",
       true, {}},
      {"no placeholder: the children follow the body",
       "<S><TEMPLATE id='T'><B/></TEMPLATE><T><CHILD/></T></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n<B>\n</B>\n</_TEMPLATE_INSTANCE_>\n<CHILD>\n</CHILD>\n</S>\n", true, {}},
      {"nested templates and REPEAT inside a body",
       "<S><TEMPLATE id='Row' n='0'><REPEAT count='$n$' index_name='c'><Cell id='r$c$'/></REPEAT></TEMPLATE>"
       "<TEMPLATE id='Cell'><C id='$id$'/></TEMPLATE><REPEAT count='2' index_name='r'><Row n='$r$'/></REPEAT></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n</_TEMPLATE_INSTANCE_>\n<_TEMPLATE_INSTANCE_>\n<_TEMPLATE_INSTANCE_>\n"
       "<C id=\"r0\">\n</C>\n</_TEMPLATE_INSTANCE_>\n</_TEMPLATE_INSTANCE_>\n</S>\n",
       true, {}},
      {"errors: missing id, duplicate id, second placeholder",
       "<S><TEMPLATE><X/></TEMPLATE><TEMPLATE id='T'><A/></TEMPLATE><TEMPLATE id='T'><B/></TEMPLATE>"
       "<TEMPLATE id='U'><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T/><U/></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n<A>\n</A>\n</_TEMPLATE_INSTANCE_>\n<_TEMPLATE_INSTANCE_>\n</_TEMPLATE_INSTANCE_>\n"
       "<TEMPLATE_INNER_CONTENT>\n</TEMPLATE_INNER_CONTENT>\n</S>\n",
       false,
       {"E:id attribute missing in template definition.", "E:'T': template already defined.",
        "W:TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"}},
      {"unload, and unload from within itself",
       "<S><TEMPLATE id='T'><TEMPLATE_UNLOAD template_id='T'/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T/>"
       "<TEMPLATE_UNLOAD template_id='T'/><T/></S>",
       "<S>\n<_TEMPLATE_INSTANCE_>\n</_TEMPLATE_INSTANCE_>\n<T>\n</T>\n</S>\n", true,
       {"W:Line 1:'T: TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself."}},
  };
  for (const SGolden& c : cases)
  {
    const SExpansion expansion = Expand(c.document);
    // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
    EXPECT_EQ(expansion.text, c.text) << c.what;
    EXPECT_EQ(expansion.result, c.result) << c.what;
    EXPECT_EQ(expansion.messages, c.messages) << c.what;
  }
}

// T instantiates itself before its own end, so every instance is still live when the next one
// starts. The limit is reported as a warning, yet the parse returns false, unlike the ignored
// unload among the goldens, which also warns but returns true.
TEST(SkinTemplates, RecursionStopsAt128LiveInstances)
{
  const SExpansion expansion = Expand("<S><TEMPLATE id='T'><E/><T/></TEMPLATE><T/></S>");
  EXPECT_FALSE(expansion.result);
  EXPECT_EQ(expansion.messages,
            std::vector<std::string>{"W:Recursion detected: 'T has been recursively instantiated more than 128 times."});
  std::size_t count = 0;
  // Each instance prints its E before it nests, so the number of start tags is the number of
  // instances that were allowed. End tags are not counted, because "</E>" does not contain "<E>".
  for (std::size_t at = expansion.text.find("<E>"); at != std::string::npos; at = expansion.text.find("<E>", at + 1))
    ++count;
  EXPECT_EQ(count, 128u);
}

TEST(SkinTemplates, SelfGrowingDocumentsStopAtTheLimits)
{
  // Each level doubles: without the element budget this would not end.
  std::string bomb = "<S><TEMPLATE id='L0'><E/></TEMPLATE>";
  // L1 holds two L0, L2 two L1 and so on, so L30 stands for 2^30, over a thousand million, E
  // elements from 31 short definitions. No template is live more than once at a time here, so the
  // recursion limit of 128 cannot be what ends the pass.
  for (int level = 1; level <= 30; ++level)
    bomb += "<TEMPLATE id='L" + std::to_string(level) + "'><L" + std::to_string(level - 1) + "/><L" +
            std::to_string(level - 1) + "/></TEMPLATE>";
  bomb += "<L30/></S>";
  const SExpansion expansion = Expand(bomb);
  EXPECT_FALSE(expansion.result);
  ASSERT_FALSE(expansion.messages.empty());
  // Only the last message is checked, and only for the part that names the limit, so the wording
  // around it may change.
  EXPECT_NE(expansion.messages.back().find("expands to more than 1000000 elements"), std::string::npos);

  // Many templates each instantiating the next: the open-element bound
  // protects the stack long before the per-template count would.
  std::string chain = "<S>";
  // Each level opens one X around the next instance, so 3000 levels would leave 3000 X elements
  // open at once. All the templates differ, so each has a single live instance. C3000 is never
  // defined, but the pass stops before it gets there.
  for (int level = 0; level < 3000; ++level)
    chain += "<TEMPLATE id='C" + std::to_string(level) + "'><X><C" + std::to_string(level + 1) + "/></X></TEMPLATE>";
  chain += "<C0/></S>";
  const SExpansion deep = Expand(chain);
  EXPECT_FALSE(deep.result);
  ASSERT_FALSE(deep.messages.empty());
  EXPECT_NE(deep.messages.back().find("nest more than 1000 deep"), std::string::npos) << deep.messages.back();
}

// Records the content of RECORD and replays it into a re-emitting parser.
class CRecordingHandler
{
public:
  // The handler keeps a reference, so the parser has to outlive it. Start and End are bound to the
  // two ends of the same element and share the state of one recording.
  explicit CRecordingHandler(CSkinParser& parser) : m_parser(parser) {}
  bool Start(const Containers::IConstNamedAttributes&)
  {
    // The handler passes its own address as the cookie; End expects the same pointer back from
    // StopRecording.
    m_parser.StartRecording(this);
    return true;
  }
  bool End()
  {
    void* cookie = nullptr;
    // StopRecording hands over a raw pointer, and reset makes this handler its owner. The
    // recording can thus be replayed after ParseBuffer has returned.
    recorded.reset(m_parser.StopRecording(&cookie));
    cookieCameBack = cookie == this;
    return true;
  }
  // Null until End has run, which is why the test asserts on it before instantiating.
  std::unique_ptr<IParsedTemplate> recorded;
  bool cookieCameBack = false;

private:
  CSkinParser& m_parser;
};

// What is recorded is the expanded content, not the source. The printer used for the replay knows
// neither the variable c nor the template Dot, so fill="red" and the instance marker can only come
// from the recording.
TEST(SkinTemplates, RecordedContentIsExpandedAndReplaysAsXmlText)
{
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  parser.SetReportUnknownElements(false);
  CRecordingHandler handler(parser);
  parser.AddStartElementHandler(
      "RECORD", new Core::TArgReturnCommand<CRecordingHandler, bool, const Containers::IConstNamedAttributes&>(
                    &handler, &CRecordingHandler::Start));
  parser.AddEndElementHandler("RECORD",
                              new Core::TReturnCommand<CRecordingHandler, bool>(&handler, &CRecordingHandler::End));
  // The two escapes in rect check the way through decoding and printing: &lt; is read as a plain
  // character and escaped again, and the tab written as &#x9; comes back as &#x09;.
  ASSERT_TRUE(parser.ParseBuffer("<S><VARIABLE id='c' value='red'/><TEMPLATE id='Dot'><circle fill='$f$'/></TEMPLATE>"
                                 "<RECORD><svg><Dot f='$c$'/><rect v='x&lt;y' ctl='a&#x9;b'/></svg></RECORD></S>"));
  ASSERT_NE(handler.recorded, nullptr);
  EXPECT_TRUE(handler.cookieCameBack);

  CoreUtilities::CMemMessageLog replayLog;
  CSkinParserToXmlString printer(&replayLog);
  printer.SetReportUnknownElements(false);
  // The replay gets no parameters, so no value in the printed text can stem from this call.
  Containers::CNamedAttributes none;
  // Declared after the printer and the recording it plays from, so the instance is destroyed
  // before both.
  const std::unique_ptr<IParsedTemplateInstance> instance(handler.recorded->Instantiate(none, &printer));
  EXPECT_TRUE(instance->Play());
  EXPECT_STREQ(printer.GetText(), "<svg>\n<_TEMPLATE_INSTANCE_>\n<circle fill=\"red\">\n</circle>\n"
                                  "</_TEMPLATE_INSTANCE_>\n<rect v=\"x&lt;y\" ctl=\"a&#x09;b\">\n</rect>\n</svg>\n");
}

// Drives CTemplateParser by hand, without a skin parser around it. The calls follow document
// order: StartTemplate with the id and the parameter defaults, then balanced element starts and
// ends, then EndTemplate, after which the test looks the template up.
TEST(SkinTemplates, CopiesAreDeepAndStartWithNoLiveInstance)
{
  CTemplateParser recorder("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  Containers::CNamedAttributes id;
  id.SetValue("id", "T");
  id.SetValue("p", "1");
  ASSERT_TRUE(recorder.StartTemplate(id));
  Containers::CNamedAttributes none;
  recorder.StartElement("A", none);
  recorder.StartElement("TEMPLATE_INNER_CONTENT", none);
  recorder.EndElement("TEMPLATE_INNER_CONTENT");
  recorder.EndElement("A");
  recorder.EndTemplate();
  CSkinParserToXmlString printer(nullptr);
  // This instance is kept alive across the copy, so the source counts one live instance at the
  // moment its templates are copied.
  std::unique_ptr<IParsedTemplateInstance> live(
      recorder.GetTemplates().Find("T")->Instantiate(none, &printer));
  CTemplateParser copy("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  copy.CopyFrom(recorder);
  IParsedTemplate* copied = copy.GetTemplates().Find("T");
  ASSERT_NE(copied, nullptr);
  // The count belongs to the template object and is not copied. A copy that took over the 1 would
  // count an instance that nobody would ever release from it.
  EXPECT_EQ(copied->GetInstanceCount(), 0);
  EXPECT_EQ(recorder.GetTemplates().Find("T")->GetInstanceCount(), 1);
  // The live instance is released before Clear empties the table it was made from. With the source
  // gone, the plays below can only succeed if the copy has its own elements.
  live.reset();
  recorder.Clear();
  const std::unique_ptr<IParsedTemplateInstance> instance(copied->Instantiate(none, &printer));
  // False here means that the play stopped at the placeholder, not that it failed. The first call
  // prints the start of A, and the second resumes behind the placeholder and prints its end.
  EXPECT_FALSE(instance->Play()) << "suspended at the copied placeholder";
  EXPECT_TRUE(instance->Play());
  EXPECT_STREQ(printer.GetText(), "<A>\n</A>\n");
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Writes a table as XML text, so that two tables can be compared as strings. The checks are EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
std::string Saved(const CTemplateParser::CTemplatesMap& table)
{
  Serialization::CXmlDataObject document("Templates");
  EXPECT_TRUE(table.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // Takes over the buffer that SaveToString allocated; it is freed on return, after the result
  // string has been built from it.
  const std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

TEST(SkinTemplates, ASavedTableReadsBackAndPlaysTheSame)
{
  CSkinParser parser(nullptr);
  parser.SetReportUnknownElements(false);
  std::unique_ptr<CSkinParseScope> scope;
  // The scope of a pass ends with it: a command copies the templates first.
  class CSnapshot
  {
  public:
    CSnapshot(CSkinParser& parser, std::unique_ptr<CSkinParseScope>& scope) : m_parser(parser), m_scope(scope) {}
    bool Take(const Containers::IConstNamedAttributes&)
    {
      // The snapshot is owned by the test's scope pointer, not by this local class, and remains
      // there once the parse is over.
      m_scope.reset(m_parser.CreateScopeSnapshot(4));
      return true;
    }

  private:
    CSkinParser& m_parser;
    std::unique_ptr<CSkinParseScope>& m_scope;
  } snapshot(parser, scope);
  parser.AddStartElementHandler(
      "SNAP", new Core::TArgReturnCommand<CSnapshot, bool, const Containers::IConstNamedAttributes&>(
                  &snapshot, &CSnapshot::Take));
  // SNAP comes after both definitions, because the snapshot is taken while the pass runs and can
  // hold only what has been defined by then.
  ASSERT_TRUE(parser.ParseBuffer("<S><TEMPLATE id='Box' c='red'><F c='$c$' q='&quot;'><TEMPLATE_INNER_CONTENT/></F>"
                                 "<A/></TEMPLATE><TEMPLATE id='Dot'><D/></TEMPLATE><SNAP/></S>"));
  ASSERT_NE(scope, nullptr);
  const std::string saved = Saved(scope->templates.GetTemplates());
  // The seed of the table's fuzz target, written by this writer on request.
  if (const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS"))
    std::ofstream(std::string(corpus) + "/TemplateTable/seed-two-templates", std::ios::binary) << saved;

  Serialization::CXmlDataObject document("Templates");
  ASSERT_TRUE(document.LoadFromString(saved.c_str(), saved.size()));
  CTemplateParser read("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  ASSERT_TRUE(read.GetTemplates().DeSerializeFrom(document));
  // Saving the table that was read must give the identical text, so a name, value or order that
  // reading lost or changed would show up here.
  EXPECT_EQ(Saved(read.GetTemplates()), saved);
  IParsedTemplate* box = read.GetTemplates().Find("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetInstanceCount(), 0);
  CSkinParserToXmlString printer(nullptr);
  printer.SetReportUnknownElements(false);
  Containers::CNamedAttributes parameters;
  // Overrides the default c='red' from the definition. The printed blue shows that $c$ was saved
  // as a reference to the parameter and not as its value.
  parameters.SetValue("c", "blue");
  const std::unique_ptr<IParsedTemplateInstance> instance(box->Instantiate(parameters, &printer));
  EXPECT_FALSE(instance->Play()) << "the placeholder survived";
  EXPECT_TRUE(instance->Play());
  // The text of both plays together: F opens in the first, while its end and A follow in the
  // second. The quote in q is escaped once, not twice, after going through the saved text.
  EXPECT_STREQ(printer.GetText(), "<F c=\"blue\" q=\"&quot;\">\n</F>\n<A>\n</A>\n");

  CTemplateParser again("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  // An object that nothing was written to must be refused rather than read as an empty table.
  Serialization::CXmlDataObject missing("Templates");
  EXPECT_FALSE(again.GetTemplates().DeSerializeFrom(missing)) << "no itemsCount";
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Expands a text at each X, as the model's SCRIPT element does its script.
class CExpander
{
public:
  explicit CExpander(CSkinParser& parser) : m_parser(parser) {}
  bool Start(const Containers::IConstNamedAttributes&)
  {
    // ExpandText returns an array that the caller has to free. The string stored below is a copy,
    // so it outlives this buffer.
    const std::unique_ptr<char[]> text(m_parser.ExpandText("$p$-$index$-$v$-$outer$"));
    texts.emplace_back(text.get());
    return true;
  }
  std::vector<std::string> texts;

private:
  CSkinParser& m_parser;
};

// The three texts come from the X elements in play order. Inside T the two repeats give index 0
// and 1, p is the given P instead of def, and v is found among the variables. The last X stands
// outside any template, so only v is replaced. A name that is not found stays in the text with its
// dollar signs.
TEST(SkinTemplates, ExpandTextSeesTheInnermostTemplateAndItsRepeatsThenTheVariables)
{
  CSkinParser parser(nullptr);
  parser.SetReportUnknownElements(false);
  CExpander expander(parser);
  parser.AddStartElementHandler("X", new Core::TArgReturnCommand<CExpander, bool, const Containers::IConstNamedAttributes&>(
                                         &expander, &CExpander::Start));
  ASSERT_TRUE(parser.ParseBuffer("<S><VARIABLE id='v' value='1'/><TEMPLATE id='T' p='def'>"
                                 "<REPEAT count='2'><X/></REPEAT></TEMPLATE>"
                                 "<TEMPLATE id='Outer' outer='o'><T p='P'/></TEMPLATE><Outer/><X/></S>"));
  EXPECT_EQ(expander.texts, (std::vector<std::string>{"P-0-1-$outer$", "P-1-1-$outer$", "$p$-$index$-1-$outer$"}))
      << "the outer template's parameters stop at the inner one's marker";
}
} // namespace
} // namespace Korva::AppEngine
