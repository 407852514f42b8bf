// A skin text through the parser and its pre-processor, printed by the
// re-emitting parser. Whatever the text, the pass ends within the parser's
// limits. When the pass succeeds, what it printed (without the template
// markers, which frame only the first part of a play) is one well-formed
// document, and printing that document again gives the same text: every
// directive ran, every value was escaped so that it reads back.

#include "FuzzCheck.h"

#include <Korva/AppEngine/SkinParser/CSkinParserToXmlString.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>

#include <tinyxml2.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {
using namespace Korva;

// A tenth of the parser's own budget: each input stays quick under the
// sanitizers, and the bound is checked all the same.
constexpr int kElementBudget = AppEngine::CSkinParser::kMaxExpandedElements / 10;

std::string WithoutTemplateMarkers(const std::string& text)
{
  std::istringstream lines(text);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line != "<_TEMPLATE_INSTANCE_>" && line != "</_TEMPLATE_INSTANCE_>")
      kept += line + "\n";
  return kept;
}

std::size_t CountStartTags(const std::string& text)
{
  std::size_t count = 0;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
    if (at + 1 < text.size() && text[at + 1] != '/')
      ++count;
  return count;
}

struct SPass
{
  bool result;
  std::string text;
};

SPass Print(const std::string& document)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinParserToXmlString printer(&log);
  printer.SetMaxExpandedElements(kElementBudget);
  const bool result = printer.ParseBuffer(document.c_str());
  return {result, printer.GetText()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string document(reinterpret_cast<const char*>(data), size);
  if (document.find('\0') != std::string::npos)
    return 0;
  const SPass first = Print(document);
  KORVA_FUZZ_CHECK(CountStartTags(first.text) <= static_cast<std::size_t>(kElementBudget));
  if (!first.result || first.text.empty())
    return 0;
  const std::string printed = WithoutTemplateMarkers(first.text);
  tinyxml2::XMLDocument reread;
  KORVA_FUZZ_CHECK(reread.Parse(printed.c_str()) == tinyxml2::XML_SUCCESS);
  // Control characters of XML 1.1 documents travel as private-use code
  // points (U+E0xx, bytes EE 80..83 ..), which a second print escapes once
  // more.
  if (printed.find('\xEE') != std::string::npos)
    return 0;
  const SPass second = Print(printed);
  KORVA_FUZZ_CHECK(second.result);
  KORVA_FUZZ_CHECK(second.text == printed);
  return 0;
}
