#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptPermissions.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace AngelScript {
class CScriptArray;
class CScriptDictionary;
} // namespace AngelScript

namespace Korva::AngelScriptEngine {

// The script type "XmlNode": one node of a script-side XML tree, read from
// and written to XML through tinyxml2. An element has a name, attributes (a
// "dictionary" of strings) and child nodes (an "array<XmlNode@>"); a comment
// or a text node keeps its text in "name".
//
// The fields are registered as script properties, so the layout is plain.
// The count is atomic, so a node may travel to a script thread inside a
// message; the tree itself is not locked. Nodes take no part in garbage
// collection: a node that is its own descendant is never freed (and is
// refused by the writers).
struct ScriptXmlNode
{
  enum EType : std::int32_t
  {
    kXmlElement = 0,
    kXmlComment = 1,
    kXmlText = 2
  };

  // A new element node with an empty name, no attributes and no children,
  // count 1, made in the engine (null without one).
  static ScriptXmlNode* Create(AngelScript::asIScriptEngine* engine);

  void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  std::int32_t type = kXmlElement;
  std::string name;
  AngelScript::CScriptDictionary* attributes = nullptr;
  AngelScript::CScriptArray* childNodes = nullptr;
  std::atomic<std::int32_t> refCount{1};
};

// Limits of the writers: a tree deeper than the parser reads back (tinyxml2
// refuses documents nested deeper than its element depth) is not written, so
// that everything written parses again; this also ends the walk of a node
// that is its own descendant.
inline constexpr int kMaxXmlNodeDepth = 100;
// "XmlParseFile" reads files of up to this size; larger ones give no tree.
inline constexpr std::size_t kMaxXmlFileSize = 64u << 20;

// Registers "XmlNodeType", "XmlNode", "XmlParse" and "XmlWrite" in the
// engine's current namespace, and with file access also "XmlParseFile" and
// "XmlWriteFile".
void RegisterXmlNode(AngelScript::asIScriptEngine* engine, const CScriptPermissions& permissions = {});

// The script functions, for the registration and for tests that run them
// inside a script context.
ScriptXmlNode* XmlParse(const std::string& text);
ScriptXmlNode* XmlParseFile(const std::string& path);
bool XmlWrite(const ScriptXmlNode& xml, std::string& text, bool sortAttributes);
bool XmlWriteFile(const ScriptXmlNode& xml, const std::string& path, bool sortAttributes);

} // namespace Korva::AngelScriptEngine
