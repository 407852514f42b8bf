#pragma once

#include <Korva/Serialization/Xml/CXmlBaseDataObject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Korva::Serialization {

// Owns the XML document of a data object; constructed before the level that
// borrows its root element.
class CXmlDocHolder
{
protected:
  explicit CXmlDocHolder(int layout);
  ~CXmlDocHolder();

  std::unique_ptr<CXmlTree> m_document;
};

// A data stream over a whole XML document: its level is the root element.
// The root's name is never checked on reading. CXmlParser reads the texts
// loaded and CXmlPrinter prints the texts saved as tinyxml2 would; the
// document in between is a CXmlTree.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
  // A document holding the XML declaration and an empty root element.
  explicit CXmlDataObject(const char* rootName = "Root", int layout = 0);
  // Copies other's document (through its text), layout, context and flag.
  CXmlDataObject(const CXmlDataObject& other);
  CXmlDataObject& operator=(const CXmlDataObject&) = delete;
  ~CXmlDataObject() override;

  // The whole document on one line, in a new[] text.
  bool SaveToString(char*& text) const;
  // Replaces the document with the parsed text. Fails for text that is not
  // UTF-8, holds a NUL, breaks the character rules of XML that the parser
  // lets pass (KeepsXmlCharacterRules), does not parse, is not exactly one
  // element (text or a second element beside the root), has an element with
  // more than kMaxAttributesPerElement attributes, or more attributes in wide elements
  // than a document of its size may hold (the parse would take too long);
  // the object then has no level and every operation fails until the next
  // successful load.
  bool LoadFromString(const char* text, uint64_t length);
  // Why the last load failed ("" after a successful one), with the byte
  // offset of the fault where the document did not parse.
  const std::string& GetLoadError() const { return m_loadError; }
  // The root element's name ("" without a document).
  std::string_view GetRootName() const;
  // Whether text passes the checks made before it is parsed: no NUL, UTF-8,
  // the character rules and the attribute limits.
  static bool IsAcceptedText(std::string_view text);
  // The most a file load reads unless told otherwise.
  static constexpr uint64_t kDefaultMaxFileBytes = uint64_t(256) << 20;
  // Loads the regular file at path as LoadFromString does, once its text is
  // brought to UTF-8 from the encoding it is in (XmlDocumentEncoding). Fails,
  // with the reason in GetLoadError, for a missing or unreadable file, a
  // folder or device in place of a file, a file of more than maxBytes, which
  // is not read, and an encoding that is not read. Throws nothing.
  bool LoadFromFile(const char* path, uint64_t maxBytes = kDefaultMaxFileBytes);
  // Indented, one element per line. The file is replaced only when the
  // whole document was written and synced: on failure it stays as it was,
  // and problem, when given, receives why (the system's words: "Permission
  // denied", "No space left on device").
  bool SaveToFile(const char* path, std::string* problem = nullptr) const;

private:
  std::string m_loadError;
};

} // namespace Korva::Serialization
