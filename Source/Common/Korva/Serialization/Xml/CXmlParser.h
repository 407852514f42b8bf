#pragma once

#include <Korva/Serialization/Xml/CXmlTree.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::Serialization {

// Reads the text of an XML document into a CXmlTree in one pass, with the
// verdict and the values tinyxml2 (processing entities, keeping white space)
// gives the same text, and the rules CXmlTree::Load adds: exactly one
// element beside declarations, comments, other markup and white space, and
// values that references made unreadable in a saved copy given their
// reloadable form. Saved presets and states load as they always have; the
// XML data object's fuzz target holds the two readers to the same trees.
//
// tinyxml2 parses into a tree of its own that is then copied, resolves each
// value when first asked, and checks every attribute against all before it
// in its element (n * n / 2 name comparisons for n attributes); here each
// value is resolved once, straight into the tree, and an attribute name is
// looked up in the element's index.
//
// The text must hold no NUL; the caller checks beforehand what tinyxml2
// lets pass but the data object refuses (KeepsXmlCharacterRules, UTF-8, the
// attribute limits). Like tinyxml2's, this parser:
//   - skips white space before a document's byte order mark and after "<";
//   - resolves the five predefined entities and character references in
//     texts and attribute values, and reads "\r\n", "\n\r" and a lone "\r"
//     as "\n" in them and in comments, CDATA, declarations and other markup;
//   - drops white space between markup, and keeps it around a text;
//   - takes declarations only before any other node of the document;
//   - ends the document at an end tag outside every element;
//   - nests elements at most 98 deep, 99 for an empty-element tag.
class CXmlParser
{
public:
  // Why a text was refused, and where.
  struct SResult
  {
    bool loaded = false;
    // The byte offset of the markup or text at fault.
    size_t offset = 0;
    // What is wrong there, in a few words (empty when loaded).
    std::string_view reason;
  };

  // Replaces tree's content with the document in text; a refused text leaves
  // the tree cleared.
  [[nodiscard]] static SResult Parse(std::string_view text, CXmlTree& tree);

private:
  using NodeId = CXmlTree::NodeId;

  // An attribute of the start tag being read, as it stands in the text.
  struct SAttribute
  {
    std::string_view name;
    std::string_view value;
  };
  // An element whose end tag has not come yet.
  struct SOpenElement
  {
    NodeId element;
    std::string_view name;
  };

  CXmlParser(std::string_view text, CXmlTree& tree);

  bool ParseDocument();
  bool ParseMarkup(const char*& p);
  bool ParseTag(const char*& p);
  bool ParseAttributes(const char*& p, bool& emptyElement);
  bool ParseText(const char* start, const char*& p);
  // The node of markup between open (at p) and close, with its newlines
  // read as "\n".
  bool ParseDelimited(const char*& p, std::string_view open, std::string_view close, CXmlTree::EKind kind);
  bool StoreElement(std::string_view name, bool emptyElement);
  bool AppendDocumentLevelText(std::string_view value, CXmlTree::EKind kind);
  bool HasRepeatedAttribute() const;
  bool FinishDocument();
  bool Fail(const char* at, std::string_view reason);

  NodeId Parent() const { return m_open.empty() ? CXmlTree::kDocument : m_open.back().element; }
  // raw as the document means it (references resolved when entities is
  // set, newlines normalized) in m_scratch or raw itself; false for a
  // reference that does not stand for a character.
  bool Resolve(std::string_view raw, bool entities, std::string_view& value, bool& hasCharacterReference);
  // What a value that references made holds, in the form that reads back
  // from a saved copy; false when it is not UTF-8.
  bool MakeReloadable(std::string_view& value, bool elementText);

  std::string_view m_text;
  const char* m_end;
  CXmlTree& m_tree;
  std::vector<SAttribute> m_attributes;
  std::vector<SOpenElement> m_open;
  std::string m_scratch;
  std::string m_reloadable;
  // Whether every node of the document so far is a declaration (tinyxml2
  // counts the white-space texts that the tree drops).
  bool m_onlyDeclarations = true;
  bool m_hasRoot = false;
  // An end tag outside every element was read: tinyxml2 reads no further.
  bool m_ended = false;
  SResult m_result;
};

} // namespace Korva::Serialization
