// The XML data object reading any document: it accepts exactly the texts
// that tinyxml2 parses, that pass the data object's checks and that the tree
// takes over from tinyxml2's document (CXmlTree::Load, the reader our own
// parser replaced), and holds the same tree; a refused text comes with a
// reason. What it accepts saves to a
// document that keeps the character rules of XML, loads again and saves to
// the same text. That text is the one tinyxml2 prints from its own tree of
// the document, once the values that references made unreadable take their
// reloadable form, and a copy of the object saves alike. Every attribute and
// text the document loaded, at every level, is read by its name from the
// document and from the reloaded copy, and both reads agree; each text read
// is written to a new document, which reads it back the same and saves it
// as a document holding nodes from the start does.

#include "FuzzCheck.h"

#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Xml/XmlCharacterRules.h>
#include <Korva/Serialization/Xml/XmlCodec.h>

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Korva::Serialization::CXmlBaseDataObject;
using Korva::Serialization::CXmlDataObject;
using Korva::Serialization::CXmlTree;
using Korva::Serialization::IReadDataStream;
namespace XmlCodec = Korva::Serialization::XmlCodec;

std::string Save(const CXmlDataObject& document)
{
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::unique_ptr<char[]> owner(text);
  return std::string(text);
}

std::string ReadOrMissing(const IReadDataStream& level, const char* name)
{
  char* text = nullptr;
  if (!level.ReadString(name, text))
    return "<missing>";
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

// Whether the name a value is stored under is how the stream finds it: names
// that the codec would escape, and escapes of names, are reached by other
// names, which a plain read of the stored name does not find.
bool IsReachable(const char* storedName)
{
  return storedName != nullptr && storedName[0] != '\0' && XmlCodec::EncodeName(storedName) == storedName;
}

// Reads level by level along two documents, taking the names from the
// elements of the first.
class CLevelComparer : public Korva::Serialization::IDeSerialize
{
public:
  CLevelComparer(const IReadDataStream& original, int layout) : m_original(original), m_layout(layout) {}

  // Called with the reloaded copy's level of the same name.
  bool DeSerializeFrom(const IReadDataStream& reloaded) override
  {
    const auto* level = dynamic_cast<const CXmlBaseDataObject*>(&m_original);
    KORVA_FUZZ_CHECK(level != nullptr && level->GetTree() != nullptr && level->GetElement() != CXmlTree::kNoNode);
    const CXmlTree& tree = *level->GetTree();
    const CXmlTree::NodeId element = level->GetElement();
    if (m_layout == 0)
      for (CXmlTree::NodeId a = tree.GetFirstAttribute(element); a != CXmlTree::kNoNode; a = tree.GetNext(a))
        CompareValue(reloaded, std::string(tree.GetName(a)).c_str(), true);
    for (CXmlTree::NodeId child = tree.GetFirstChild(element); child != CXmlTree::kNoNode; child = tree.GetNext(child))
    {
      if (tree.GetKind(child) != CXmlTree::EKind::kElement)
        continue;
      if (m_layout == 2)
      {
        const CXmlTree::NodeId stored = tree.FindAttribute(child, "name", CXmlTree::HashOf("name"));
        const std::string name =
            stored != CXmlTree::kNoNode ? XmlCodec::DecodeText(tree.GetValue(stored)) : std::string();
        if (!name.empty() && name.find('\0') == std::string::npos)
          CompareChild(reloaded, name.c_str(), false);
      }
      else if (const std::string name(tree.GetName(child)); IsReachable(name.c_str()))
        CompareChild(reloaded, name.c_str(), m_layout == 1);
    }
    return true;
  }

  // A value that read from the original must read alike from the copy, and
  // from a new document it was written to.
  void CompareValue(const IReadDataStream& reloaded, const char* name, bool mustRead)
  {
    if (!IsReachable(name) && m_layout != 2)
      return;
    const std::string original = ReadOrMissing(m_original, name);
    KORVA_FUZZ_CHECK(original == ReadOrMissing(reloaded, name));
    KORVA_FUZZ_CHECK(!mustRead || original != "<missing>");
    if (original == "<missing>")
      return;
    CXmlDataObject written("Root", m_layout);
    KORVA_FUZZ_CHECK(written.WriteString(name, original.c_str()));
    const std::string saved = Save(written);
    // Written ahead as text or into nodes (a read first made them), the
    // value saves to the same bytes.
    CXmlDataObject intoNodes("Root", m_layout);
    KORVA_FUZZ_CHECK(!intoNodes.HasValue("\x01"));
    KORVA_FUZZ_CHECK(intoNodes.WriteString(name, original.c_str()));
    KORVA_FUZZ_CHECK(Save(intoNodes) == saved);
    KORVA_FUZZ_CHECK(Korva::Serialization::KeepsXmlCharacterRules(saved));
    CXmlDataObject loaded("Root", m_layout);
    KORVA_FUZZ_CHECK(loaded.LoadFromString(saved.c_str(), saved.size()));
    KORVA_FUZZ_CHECK(ReadOrMissing(loaded, name) == original);
  }

private:
  void CompareChild(const IReadDataStream& reloaded, const char* name, bool holdsText)
  {
    // A child is a value, an object or both (layout 1 and 2 read a value
    // from a child whose text is the value).
    if (holdsText || m_layout == 2)
      CompareValue(reloaded, name, false);
    struct CNested : Korva::Serialization::IDeSerialize
    {
      CNested(const IReadDataStream& copy, const char* name, int layout) : m_copy(copy), m_name(name), m_layout(layout)
      {}
      bool DeSerializeFrom(const IReadDataStream& original) override
      {
        CLevelComparer comparer(original, m_layout);
        KORVA_FUZZ_CHECK(m_copy.ReadObject(m_name, comparer));
        return true;
      }
      const IReadDataStream& m_copy;
      const char* m_name;
      int m_layout;
    } nested(reloaded, name, m_layout);
    m_original.ReadObject(name, nested);
  }

  const IReadDataStream& m_original;
  int m_layout;
};

// The oracle's form of a loaded document: what references made of a value
// that a saved copy would not read back (a carriage return, an element's
// text of white space only) in the writer's form, and white space beside
// the root dropped.
bool HoldsCarriageReturn(const char* value) { return std::strchr(value, '\r') != nullptr; }
bool IsWhiteSpaceOnly(const char* value) { return value[0] != '\0' && value[std::strspn(value, " \t\n\r")] == '\0'; }

void KeepValuesAsRead(tinyxml2::XMLNode& node)
{
  if (tinyxml2::XMLElement* element = node.ToElement())
  {
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
      if (HoldsCarriageReturn(attribute->Value()))
        element->SetAttribute(attribute->Name(),
                              XmlCodec::EncodeText(XmlCodec::DecodeText(attribute->Value())).c_str());
  }
  else if (tinyxml2::XMLText* text = node.ToText(); text != nullptr && !text->CData())
  {
    if (HoldsCarriageReturn(text->Value()) || IsWhiteSpaceOnly(text->Value()))
      text->SetValue(XmlCodec::EncodeElementText(XmlCodec::DecodeText(text->Value())).c_str());
  }
  for (tinyxml2::XMLNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling())
    KeepValuesAsRead(*child);
}

std::string PrintedByTinyXml(const char* text, size_t size)
{
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  KORVA_FUZZ_CHECK(document.Parse(text, size) == tinyxml2::XML_SUCCESS);
  KORVA_FUZZ_CHECK(document.FirstChildElement() != nullptr);
  KeepValuesAsRead(*document.FirstChildElement());
  for (tinyxml2::XMLNode* node = document.FirstChild(); node != nullptr;)
  {
    tinyxml2::XMLNode* next = node->NextSibling();
    if (node->ToText() != nullptr)
      document.DeleteChild(node);
    node = next;
  }
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// What tinyxml2 makes of text, taken over by the tree as the data object
// once did: false when it is refused, else the document printed on one
// line.
bool LoadedThroughTinyXml(std::string_view text, int layout, std::string& printed)
{
  if (!CXmlDataObject::IsAcceptedText(text))
    return false;
  tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
  if (parsed.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    return false;
  CXmlTree tree(CXmlBaseDataObject::ChildKeyOf(layout));
  if (tree.Load(parsed, text.find("&#") != std::string_view::npos) != CXmlTree::ELoad::kLoaded)
    return false;
  Korva::Serialization::CXmlPrinter printer(true, text.size());
  tree.Print(printer);
  printed = std::string(printer.GetText());
  return true;
}

} // namespace

// The first byte picks the layout (0, 1 or 2); the rest is the document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const int layout = data[0] % 3;
  const char* text = reinterpret_cast<const char*>(data + 1);
  CXmlDataObject document("Root", layout);
  std::string reference;
  const bool referenceLoaded = LoadedThroughTinyXml({text, size - 1}, layout, reference);
  const bool loaded = document.LoadFromString(text, size - 1);
  KORVA_FUZZ_CHECK(loaded == referenceLoaded);
  KORVA_FUZZ_CHECK(loaded == document.GetLoadError().empty());
  if (!loaded)
    return 0;
  const std::string saved = Save(document);
  if (saved != reference)
    std::fprintf(stderr, "ours:     %s\ntinyxml2: %s\n", saved.c_str(), reference.c_str());
  KORVA_FUZZ_CHECK(saved == reference);
  KORVA_FUZZ_CHECK(saved == PrintedByTinyXml(text, size - 1));
  KORVA_FUZZ_CHECK(Korva::Serialization::KeepsXmlCharacterRules(saved));
  CXmlDataObject reloaded("Root", layout);
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  KORVA_FUZZ_CHECK(Save(reloaded) == saved);
  const CXmlDataObject copy(document);
  KORVA_FUZZ_CHECK(Save(copy) == saved);
  CLevelComparer comparer(document, layout);
  comparer.DeSerializeFrom(reloaded);
  return 0;
}
