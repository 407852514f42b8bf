// A synthetic skin of about 2,000 elements after expansion (templates with
// parameters and an inner-content placeholder, REPEAT, definitions, two
// included files) read by the skin parser, against a bare Xerces SAX2 pass
// over the expanded text, the least any reader of those elements must do.
// "SkinPass" dispatches every element to a command, as the second pass of a
// skin load does; "PrePass" runs the pre-processor with no vocabulary
// registered, as the model pre-pass sees most elements. Aim: within 3x.
#include "RatioReporter.h"

#include "Korva/AppEngine/SkinParser/CSkinParserToXmlString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <benchmark/benchmark.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {
using namespace Korva;
namespace X = XERCES_CPP_NAMESPACE;

class CSkinFiles
{
public:
  CSkinFiles()
  {
    char pattern[] = "/tmp/korva-skin-bench-XXXXXX";
    m_folder = mkdtemp(pattern);
    Write("knobs.xml", "<KNOBS><TEMPLATE id='Knob' size='32' color='#808080'>"
                       "<CELL><IMAGE_PARAM_KNOB param_id='p$i$' image='$_DIR_$knob_$size$.png' color='$color$'"
                       " width='$size$' height='$size$'/><TEXT text='Knob $i$'/></CELL></TEMPLATE></KNOBS>");
    Write("rows.xml", "<ROWS><TEMPLATE id='Row'><ROW spacing='4'><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE></ROWS>");
    Write("skin.xml",
          "<SKIN><INCLUDE file='knobs.xml'/><INCLUDE_ONCE file='rows.xml'/>"
          "<DEFINE><LABEL base_type='TEXT' font_size='11' color='#FFFFFF'/></DEFINE>"
          "<VARIABLE id='big' formula='16*3'/>"
          "<COLUMN><REPEAT count='77' index_name='r'><Row><LABEL text='Row $r$'/>"
          "<REPEAT count='8' index_name='c'><Knob i='$r$_$c$' size='$big$'/></REPEAT></Row></REPEAT>"
          "</COLUMN></SKIN>");
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParserToXmlString printer(&log);
    printer.SetReportUnknownElements(false);
    printer.ParseFile(SkinPath().c_str());
    // The template markers frame only the first part of a play; without
    // them the text is the document of the elements the commands receive.
    std::istringstream lines(printer.GetText());
    for (std::string line; std::getline(lines, line);)
      if (line != "<_TEMPLATE_INSTANCE_>" && line != "</_TEMPLATE_INSTANCE_>")
        m_expanded += line + "\n";
  }
  ~CSkinFiles() { std::filesystem::remove_all(m_folder); }
  std::string SkinPath() const { return m_folder + "/skin.xml"; }
  const std::string& Expanded() const { return m_expanded; }

private:
  void Write(const char* name, const char* text) { std::ofstream(m_folder + "/" + name) << text; }
  std::string m_folder;
  std::string m_expanded;
};

const CSkinFiles& Files()
{
  static const CSkinFiles files;
  return files;
}

class CCounter
{
public:
  bool Start(const Containers::IConstNamedAttributes& attributes)
  {
    count += attributes.GetValue("id") != nullptr ? 2 : 1;
    return true;
  }
  bool End() { return true; }
  long count = 0;
};

void RunSkinParser(benchmark::State& state, bool withVocabulary)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinParser parser(&log);
  parser.SetReportUnknownElements(false);
  CCounter counter;
  if (withVocabulary)
    for (const char* name : {"SKIN", "COLUMN", "ROW", "CELL", "IMAGE_PARAM_KNOB", "TEXT", "KNOBS", "ROWS"})
    {
      parser.AddStartElementHandler(
          name, new Core::TArgReturnCommand<CCounter, bool, const Containers::IConstNamedAttributes&>(
                    &counter, &CCounter::Start));
      parser.AddEndElementHandler(name, new Core::TReturnCommand<CCounter, bool>(&counter, &CCounter::End));
    }
  const std::string path = Files().SkinPath();
  for (auto _ : state)
  {
    if (!parser.ParseFile(path.c_str()))
      state.SkipWithError("the synthetic skin did not parse");
    benchmark::DoNotOptimize(counter.count);
  }
}

// Counts the elements and reads every attribute value, which any reader of
// a skin has to.
class CBareHandler : public X::DefaultHandler
{
public:
  void startElement(const XMLCh*, const XMLCh*, const XMLCh*, const X::Attributes& attributes) override
  {
    ++count;
    for (XMLSize_t index = 0; index < attributes.getLength(); ++index)
      benchmark::DoNotOptimize(attributes.getValue(index));
  }
  long count = 0;
};

void RunBareXerces(benchmark::State& state)
{
  const std::string& text = Files().Expanded();
  CBareHandler handler;
  for (auto _ : state)
  {
    const std::unique_ptr<X::SAX2XMLReader> reader(X::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    const X::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "");
    reader->parse(source);
    benchmark::DoNotOptimize(handler.count);
  }
  state.counters["elements"] = static_cast<double>(handler.count) / static_cast<double>(state.iterations());
}

void SkinPassKorva(benchmark::State& state)
{
  RunSkinParser(state, true);
}
void PrePassKorva(benchmark::State& state)
{
  RunSkinParser(state, false);
}
void SkinPassStd(benchmark::State& state)
{
  RunBareXerces(state);
}
void PrePassStd(benchmark::State& state)
{
  RunBareXerces(state);
}

BENCHMARK(SkinPassKorva)->Name("SkinPass2000/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkinPassStd)->Name("SkinPass2000/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrePassKorva)->Name("PrePass2000/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrePassStd)->Name("PrePass2000/Std")->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
  // The library is set up by the first skin parser.
  (void)Files();
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the skin parser's pass over the synthetic skin over a bare Xerces SAX2 pass over its expanded "
      "text; aim: below 3.");
}
