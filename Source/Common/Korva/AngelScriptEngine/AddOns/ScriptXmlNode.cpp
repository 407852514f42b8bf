/*
 * Turns XML text into a tree of script nodes and back, with a tinyxml2 document as the step
 * between. Reading checks the character rules, parses, then copies the root element and its
 * descendants into reference-counted nodes; writing rebuilds a document from the nodes, checking
 * names and texts on the way, and prints it to a string or a file. Both directions need an active
 * script context, since the engine and its string type id are taken from it. RegisterXmlNode must
 * have run on that engine first, because node creation looks up the array type it stores there.
 */
#include "Korva/AngelScriptEngine/AddOns/ScriptXmlNode.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/AngelScriptEngine/ScriptUserDataKeys.h"
#include "Korva/Serialization/Xml/XmlCharacterRules.h"
#include "Korva/System/Files/WholeFiles.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>
#include <utf8.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

// What a conversion needs from the engine, looked up once and passed down the recursion;
// dictionary values are stored and fetched by type id.
struct CTypeIds
{
  asIScriptEngine* engine = nullptr;
  int stringTypeId = 0;
};

// The engine of the running script and its string type; no engine without
// an active context.
CTypeIds ActiveTypeIds()
{
  CTypeIds ids;
  if (asIScriptContext* context = asGetActiveContext())
  {
    ids.engine = context->GetEngine();
    ids.stringTypeId = ids.engine->GetTypeIdByDecl("string");
  }
  return ids;
}

// Reading ---------------------------------------------------------------

ScriptXmlNode* XmlElementToNode(const tinyxml2::XMLNode& node, const CTypeIds& ids)
{
  ScriptXmlNode* result = ScriptXmlNode::Create(ids.engine);
  if (result == nullptr)
    return nullptr;
  if (node.Value() != nullptr)
    result->name = node.Value();
  if (node.ToComment() != nullptr)
  {
    result->type = ScriptXmlNode::kXmlComment;
    return result;
  }
  // CDATA sections are text nodes to tinyxml2 as well; the node keeps their characters but not
  // that they were CDATA, so they are written back as escaped text.
  if (node.ToText() != nullptr)
  {
    result->type = ScriptXmlNode::kXmlText;
    return result;
  }
  result->type = ScriptXmlNode::kXmlElement;
  const tinyxml2::XMLElement* element = node.ToElement();
  if (element == nullptr)
    return result; // a declaration or unknown markup keeps only its value
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    std::string value = attribute->Value();
    result->attributes->Set(attribute->Name(), &value, ids.stringTypeId);
  }
  for (const tinyxml2::XMLNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling())
  {
    ScriptXmlNode* converted = XmlElementToNode(*child, ids);
    if (converted == nullptr)
      continue;
    result->childNodes->InsertLast(&converted);
    // InsertLast takes a reference of its own for the stored handle; dropping the one from
    // creation leaves the array as the sole owner.
    converted->Release();
  }
  return result;
}

ScriptXmlNode* NodeOfDocument(tinyxml2::XMLDocument& document)
{
  const CTypeIds ids = ActiveTypeIds();
  if (ids.engine == nullptr)
    return nullptr;
  // Comments and declarations outside the root element do not become part of the tree.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  return root != nullptr ? XmlElementToNode(*root, ids) : nullptr;
}

// Writing ---------------------------------------------------------------

// The Char production of XML 1.0, over valid UTF-8.
bool IsXmlText(std::string_view text)
{
  // utf8::next throws on malformed input, so validity is settled first. Below, a tab (0x9) passes,
  // while 0x1 and 0xFFFE do not.
  if (!utf8::is_valid(text.begin(), text.end()))
    return false;
  for (auto position = text.begin(); position != text.end();)
  {
    const std::uint32_t c = utf8::next(position, text.end());
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed)
      return false;
  }
  return true;
}

// A name as tinyxml2 reads one back.
bool IsXmlName(std::string_view name)
{
  // The test goes byte by byte: tinyxml2 accepts bytes from 128 up as name characters, so UTF-8
  // names pass; "a1" is a name, "1a" is not. The unsigned cast keeps those bytes from turning
  // negative.
  if (name.empty() || !IsXmlText(name) || !tinyxml2::XMLUtil::IsNameStartChar(static_cast<unsigned char>(name[0])))
    return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return tinyxml2::XMLUtil::IsNameChar(static_cast<unsigned char>(c)); });
}

// "--" may not stand inside a comment, nor "-" at its end.
bool IsXmlComment(std::string_view text)
{
  return IsXmlText(text) && text.find("--") == std::string_view::npos && (text.empty() || text.back() != '-');
}

// Builds tinyxml2 nodes inside one document, which owns them even while they are unlinked, so the
// writer itself deletes nothing. A null result has two meanings, and m_failed tells them apart: a
// node of unknown type is left out, while a failure stops the whole walk.
class CXmlWriter
{
public:
  CXmlWriter(tinyxml2::XMLDocument& document, int stringTypeId, bool sortAttributes)
      : m_document(document), m_stringTypeId(stringTypeId), m_sortAttributes(sortAttributes)
  {}

  // The converted node, or null when there is none. A node that cannot be
  // written as XML that reads back (a name that is no XML name, a text with
  // characters XML forbids, a comment holding "--", a tree too deep) makes
  // the whole write fail.
  tinyxml2::XMLNode* XmlNodeToElement(const ScriptXmlNode& node, int depth)
  {
    // The root is at depth 1, so 100 is the last depth allowed. Every kind of node counts: a text
    // inside 100 nested elements is at depth 101 and fails the write.
    if (depth > kMaxXmlNodeDepth)
      return Fail();
    switch (node.type)
    {
    case ScriptXmlNode::kXmlText:
      return IsXmlText(node.name) ? m_document.NewText(node.name.c_str()) : Fail();
    case ScriptXmlNode::kXmlComment:
      return IsXmlComment(node.name) ? m_document.NewComment(node.name.c_str()) : Fail();
    case ScriptXmlNode::kXmlElement:
      return ElementOf(node, depth);
    default:
      return nullptr;
    }
  }

  bool Failed() const { return m_failed; }

private:
  tinyxml2::XMLNode* Fail()
  {
    m_failed = true;
    return nullptr;
  }

  tinyxml2::XMLNode* ElementOf(const ScriptXmlNode& node, int depth)
  {
    if (!IsXmlName(node.name))
      return Fail();
    tinyxml2::XMLElement* element = m_document.NewElement(node.name.c_str());
    if (node.attributes != nullptr && !WriteAttributes(*node.attributes, *element))
      return Fail();
    if (node.childNodes == nullptr)
      return element;
    for (asUINT index = 0; index < node.childNodes->GetSize(); ++index)
    {
      // At gives the address of the slot and the slot holds a handle, hence the double pointer;
      // the handle itself may be null.
      const auto* child = *static_cast<ScriptXmlNode* const*>(node.childNodes->At(index));
      if (child == nullptr)
        continue;
      tinyxml2::XMLNode* converted = XmlNodeToElement(*child, depth + 1);
      // Tested before the pointer, since null alone could also be a child that was left out.
      if (m_failed)
        return nullptr;
      if (converted != nullptr)
        element->InsertEndChild(converted);
    }
    return element;
  }

  // Entries with an empty key, and entries whose value is not a string, are
  // left out.
  bool WriteAttributes(const CScriptDictionary& attributes, tinyxml2::XMLElement& element)
  {
    std::vector<std::string> keys;
    for (auto entry = attributes.begin(); entry != attributes.end(); ++entry)
      keys.push_back(entry.GetKey());
    // Sorting gives the same output for the same entries, whatever order the dictionary yields
    // them in. The order is by byte value, so "B" comes before "a".
    if (m_sortAttributes)
      std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys)
    {
      std::string value;
      if (key.empty() || !attributes.Get(key, &value, m_stringTypeId))
        continue;
      if (!IsXmlName(key) || !IsXmlText(value))
        return false;
      element.SetAttribute(key.c_str(), value.c_str());
    }
    return true;
  }

  tinyxml2::XMLDocument& m_document;
  int m_stringTypeId;
  bool m_sortAttributes;
  bool m_failed = false;
};

// The document of a tree: the XML declaration, then the converted root.
bool BuildDocument(const ScriptXmlNode& xml, bool sortAttributes, tinyxml2::XMLDocument& document)
{
  const CTypeIds ids = ActiveTypeIds();
  if (ids.engine == nullptr)
    return false;
  CXmlWriter writer(document, ids.stringTypeId, sortAttributes);
  tinyxml2::XMLNode* root = writer.XmlNodeToElement(xml, 1);
  if (root == nullptr || writer.Failed())
  {
    if (root != nullptr)
      document.DeleteNode(root);
    return false;
  }
  document.InsertFirstChild(document.NewDeclaration());
  document.InsertEndChild(root);
  return true;
}

// Generic form of the factory, which takes it in both forms.
void CreateGeneric(asIScriptGeneric* generic)
{
  // The generic call carries its engine, so the factory needs no active context; the count of 1
  // from Create passes to the script.
  ScriptXmlNode* node = ScriptXmlNode::Create(generic->GetEngine());
  generic->SetReturnAddress(node);
}

} // namespace

ScriptXmlNode* ScriptXmlNode::Create(asIScriptEngine* engine)
{
  auto* arrayType =
    engine != nullptr ? static_cast<asITypeInfo*>(engine->GetUserData(kXmlNodeArrayTypeUserData)) : nullptr;
  if (arrayType == nullptr)
    return nullptr;
  auto* node = new ScriptXmlNode();
  node->attributes = CScriptDictionary::Create(engine);
  node->childNodes = CScriptArray::Create(arrayType);
  return node;
}

void ScriptXmlNode::Release()
{
  // fetch_sub gives the count before the subtraction, so 1 means the last reference. Releasing
  // childNodes can then free the children in turn, down the tree.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  if (attributes != nullptr)
    attributes->Release();
  if (childNodes != nullptr)
    childNodes->Release();
  delete this;
}

ScriptXmlNode* XmlParse(const std::string& text)
{
  // The parser takes documents that break XML's character rules and may
  // then read them wrong; such texts are refused before it sees them.
  if (!Serialization::KeepsXmlCharacterRules(text.c_str()))
    return nullptr;
  // Entities are decoded and the spaces around a text are kept, but nothing except whitespace
  // between two tags yields no node.
  tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
    return nullptr;
  return NodeOfDocument(document);
}

ScriptXmlNode* XmlParseFile(const std::string& path)
{
  std::vector<unsigned char> bytes;
  if (!System::ReadWholeFile(path.c_str(), bytes, kMaxXmlFileSize))
    return nullptr;
  return XmlParse(std::string(bytes.begin(), bytes.end()));
}

bool XmlWrite(const ScriptXmlNode& xml, std::string& text, bool sortAttributes)
{
  tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
  if (!BuildDocument(xml, sortAttributes, document))
    return false;
  tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
  document.Print(&printer);
  // Assigned only on success; a refused tree leaves the caller's text as it was.
  text = printer.CStr();
  return true;
}

bool XmlWriteFile(const ScriptXmlNode& xml, const std::string& path, bool sortAttributes)
{
  tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
  if (!BuildDocument(xml, sortAttributes, document))
    return false;
  // The document is complete before the file is opened, so a refused tree leaves an existing file
  // untouched. Unlike the output of XmlWrite this form is indented; the whitespace added between
  // elements is dropped again on reading.
  return document.SaveFile(path.c_str(), /*compact=*/false) == tinyxml2::XML_SUCCESS;
}

void RegisterXmlNode(asIScriptEngine* engine, const CScriptPermissions& permissions)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  engine->RegisterEnum("XmlNodeType");
  engine->RegisterEnumValue("XmlNodeType", "kXmlElement", ScriptXmlNode::kXmlElement);
  engine->RegisterEnumValue("XmlNodeType", "kXmlComment", ScriptXmlNode::kXmlComment);
  engine->RegisterEnumValue("XmlNodeType", "kXmlText", ScriptXmlNode::kXmlText);
  // The type has to exist before "array<XmlNode@>" can be named in a declaration, and the string,
  // dictionary and array types must already be registered when the properties follow.
  engine->RegisterObjectType("XmlNode", 0, asOBJ_REF);
  script.Behaviour("XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()",
                   SScriptCall{asFUNCTION(CreateGeneric), asCALL_GENERIC});
  script.Behaviour("XmlNode", asBEHAVE_ADDREF, "void f()", MethodCall<&ScriptXmlNode::AddRef>(form));
  script.Behaviour("XmlNode", asBEHAVE_RELEASE, "void f()", MethodCall<&ScriptXmlNode::Release>(form));
  engine->RegisterObjectProperty("XmlNode", "XmlNodeType type", asOFFSET(ScriptXmlNode, type));
  engine->RegisterObjectProperty("XmlNode", "string name", asOFFSET(ScriptXmlNode, name));
  // The & says that the member is a pointer to the object, so scripts work on the contents of the
  // dictionary and the array while the pointers stay the same.
  engine->RegisterObjectProperty("XmlNode", "dictionary& attributes", asOFFSET(ScriptXmlNode, attributes));
  engine->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes", asOFFSET(ScriptXmlNode, childNodes));
  engine->SetUserData(engine->GetTypeInfoByDecl("array<XmlNode@>"), kXmlNodeArrayTypeUserData);
  if (permissions.files)
    script.Global("XmlNode@ XmlParseFile(const string& file)", GlobalCall<&XmlParseFile>(form));
  script.Global("XmlNode@ XmlParse(const string& str)", GlobalCall<&XmlParse>(form));
  if (permissions.files)
    script.Global("bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
                  GlobalCall<&XmlWriteFile>(form));
  script.Global("bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)",
                GlobalCall<&XmlWrite>(form));
}

} // namespace Korva::AngelScriptEngine
