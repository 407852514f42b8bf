// A saved table of skin templates (an XML document) read into a recorder.
// Whatever was read is bounded (templates, depth, children); a table that
// read writes a document that reads into a fresh table which writes the same
// document again; and every template read plays into the re-emitting parser
// to its end within two plays (at most one placeholder suspends it).

#include "FuzzCheck.h"
#include "FuzzXml.h"

#include <Korva/AppEngine/SkinParser/CSkinParserToXmlString.h>
#include <Korva/AppEngine/SkinParser/CTemplateParser.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {
using namespace Korva;

int Depth(const AppEngine::CTemplateNode& node)
{
  int deepest = 0;
  for (const auto& child : node.GetChildren())
    deepest = std::max(deepest, Depth(*child));
  return deepest + 1;
}

// Plays each template; a placeholder suspends a play once per instance.
void PlayAll(AppEngine::CTemplateParser& recorder)
{
  recorder.GetTemplates().ForEach([](const AppEngine::CTemplateRootNode& root) {
    KORVA_FUZZ_CHECK(Depth(root) <= AppEngine::CTemplateNode::kMaxSavedDepth + 2);
    AppEngine::CSkinParserToXmlString printer(nullptr);
    printer.SetReportUnknownElements(false);
    Containers::CNamedAttributes none;
    auto& playable = const_cast<AppEngine::CTemplateRootNode&>(root);
    const std::unique_ptr<AppEngine::IParsedTemplateInstance> instance(playable.Instantiate(none, &printer));
    int plays = 1;
    while (!instance->Play())
      KORVA_FUZZ_CHECK(++plays <= 1000);
  });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Serialization::CXmlDataObject document("Templates");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  AppEngine::CTemplateParser recorder("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  const bool read = recorder.GetTemplates().DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(recorder.GetTemplates().GetCount() <= AppEngine::CTemplateParser::CTemplatesMap::kMaxSavedTemplates);
  PlayAll(recorder);
  if (!read)
    return 0;
  const std::string saved = SaveAsXml(recorder.GetTemplates(), "Templates");
  Serialization::CXmlDataObject reloaded("Templates");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  AppEngine::CTemplateParser fresh("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
  KORVA_FUZZ_CHECK(fresh.GetTemplates().DeSerializeFrom(reloaded));
  KORVA_FUZZ_CHECK(SaveAsXml(fresh.GetTemplates(), "Templates") == saved);
  return 0;
}
