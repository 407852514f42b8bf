#pragma once

#include <Korva/Serialization/Xml/CXmlNameTable.h>
#include <Korva/Serialization/Xml/CXmlTextArena.h>
#include <Korva/Serialization/Xml/CXmlWriteAhead.h>
#include <Korva/System/Locks/CCriticalSection.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
} // namespace tinyxml2

namespace Korva::Serialization {

class CXmlPrinter;

// The nodes of one XML document as the XML data object holds them: the
// elements, attributes, texts, comments, declarations and other markup of a
// document tinyxml2 parsed, or of one written value by value.
//
// tinyxml2's own tree allocates every node and two texts per attribute, and
// finds an attribute or child by walking all of them, so building a level of
// n values costs n * n name comparisons. Here nodes sit in one array, texts
// in one arena, and each list of names longer than a few has a hash index
// (CXmlNameTable) kept up to date by every change, so writing or reading a
// value costs about the same in a level of ten or ten thousand. Reads never
// change the tree: const reads are safe from several threads at once.
//
// Saving streams the tree into CXmlPrinter with the calls tinyxml2's printer
// gets from its own tree, so the text is the one tinyxml2 would print.
//
// A child element is found by its name, or (the typed layout of the data
// object) by the value of its "name" attribute: the key of the tree, fixed
// when it is made. The first of equal keys is the one found.
//
// After Reset, a tree keyed by element names writes ahead (CXmlWriteAhead):
// attributes and child elements appended to the deepest open element stay
// printed text until something else is asked of the tree. Every change
// other than those appends first turns that text into nodes (Settle);
// reads of nodes must call Settle first (the data object's levels do), and
// a compact Print takes the text as it is.
//
// Threads: writers are alone with the tree. Readers may be several at once:
// the first to call Settle turns the text into nodes under m_settling, and
// the others wait for it; Print and GetTextBytes read the text under it.
class CXmlTree
{
public:
  using NodeId = int32_t;
  static constexpr NodeId kNoNode = -1;
  // The document node, parent of the declaration and the root element.
  static constexpr NodeId kDocument = 0;

  enum class EChildKey
  {
    kElementName,
    kNameAttribute,
  };

  enum class EKind : uint8_t
  {
    kDocument,
    kElement,
    kAttribute,
    kText,
    kCData,
    kComment,
    kDeclaration,
    kUnknown,
    kFree,
  };

  // The result of Load: what made a parsed document unusable, if anything.
  enum class ELoad
  {
    kLoaded,
    // Not exactly one element beside declarations, comments, processing
    // instructions, a document type and white space.
    kNotOneElement,
    // A name or value that references made into bytes that are not UTF-8.
    kNotUtf8,
  };

  explicit CXmlTree(EChildKey childKey);
  CXmlTree(const CXmlTree&) = delete;
  CXmlTree& operator=(const CXmlTree&) = delete;

  // A document with the standard declaration and an empty root element
  // named rootName (already a valid name).
  void Reset(std::string_view rootName);
  // Nothing at all, not even a root element.
  void Clear();
  // Takes over the parsed document (which stays as it was), with the values
  // that a saved copy would not read back given their reloadable form (see
  // CXmlDataObject::LoadFromString). hasCharacterReferences says whether the
  // text held "&#", the only way to such values; without, they are not
  // looked for. Anything but kLoaded leaves the tree cleared.
  ELoad Load(const tinyxml2::XMLDocument& document, bool hasCharacterReferences);
  // Writing ahead: an attribute of element (plainValue: the value holds no
  // byte printed as a reference), or a child element named name (whose hash
  // is given) holding what is written into it until CloseWrittenAhead. Each
  // refuses (false, kNoNode) when the tree does not write ahead, element is
  // not the deepest open one, the name may have been written there before,
  // or element holds maxAttributes; the caller then writes through the
  // nodes.
  bool WriteAheadAttribute(NodeId element, std::string_view name, uint32_t hash, std::string_view value,
                           bool plainValue, int maxAttributes)
  {
    return IsWritingAhead() && m_writeAhead.IsDeepest(element) &&
           m_writeAhead.AppendAttribute(name, hash, value, plainValue, maxAttributes);
  }
  NodeId WriteAheadElement(NodeId parent, std::string_view name, uint32_t hash);
  // Ends an element WriteAheadElement made; nothing when the tree has been
  // settled since (the element is a node like any other).
  void CloseWrittenAhead(NodeId element);
  // Turns what was written ahead into nodes; nothing when there is none.
  // Safe from several readers at once.
  void Settle();

  // Building a parsed document (CXmlParser) node by node, in document
  // order, onto a Clear() tree. BeginElement makes an element under parent
  // that is not linked yet: its attributes follow (AppendAttribute), then
  // FinishStartTag gives it its key and links it, as Load does.
  void SetByteOrderMark(bool present) { m_byteOrderMark = present; }
  NodeId BeginElement(NodeId parent, std::string_view name);
  void FinishStartTag(NodeId element);
  // A text, CDATA section, comment, declaration or other markup holding
  // value, appended to parent's children.
  void AppendContent(NodeId parent, EKind kind, std::string_view value);

  // The document as tinyxml2 prints it, on one line or indented as the
  // printer was made.
  void Print(CXmlPrinter& printer) const;

  NodeId GetRoot() const;
  EKind GetKind(NodeId node) const { return Node(node).kind; }
  // An element's or attribute's name.
  std::string_view GetName(NodeId node) const { return Node(node).name; }
  // The value of an attribute, text, comment, declaration or other markup.
  std::string_view GetValue(NodeId node) const { return Node(node).value; }
  NodeId GetParent(NodeId node) const { return Node(node).parent; }
  NodeId GetFirstChild(NodeId node) const { return Node(node).firstChild; }
  NodeId GetFirstAttribute(NodeId element) const { return Node(element).firstAttribute; }
  NodeId GetNext(NodeId node) const { return Node(node).next; }
  // 1 for the root element.
  int GetDepth(NodeId element) const { return Node(element).depth; }
  int GetAttributeCount(NodeId element) const { return Node(element).attributeCount; }
  // The first child's value when it is a text (or CDATA), else null; as
  // tinyxml2's GetText.
  const char* GetText(NodeId element) const;

  // The bytes the texts take, those of removed nodes not yet dropped and
  // those written ahead included.
  size_t GetTextBytes() const;

  static uint32_t HashOf(std::string_view name);
  // The attribute of element named name (whose hash is given), or kNoNode.
  NodeId FindAttribute(NodeId element, std::string_view name, uint32_t hash) const;
  // The first child element of element whose key is key, or kNoNode.
  NodeId FindChild(NodeId element, std::string_view key, uint32_t hash) const;

  // Appends an attribute named name (whose hash is given); element has none
  // of that name (attribute names are unique, as tinyxml2 has them).
  void AppendAttribute(NodeId element, std::string_view name, uint32_t hash, std::string_view value);
  NodeId AppendElement(NodeId parent, std::string_view name);
  // An element named name whose "name" attribute is key: the child of the
  // typed layout.
  NodeId AppendKeyedElement(NodeId parent, std::string_view name, std::string_view key);
  // Appends a text child, also an empty one (printed as an element with an
  // empty content, not as an empty element).
  void AppendText(NodeId element, std::string_view text);
  // Removes an attribute, or a child node with everything below it.
  void Remove(NodeId node);
  void RemoveAttributes(NodeId element);
  void RemoveChildren(NodeId element);

private:
  struct SNode
  {
    std::string_view name;
    std::string_view value;
    // Of the name the node is found by (an element's key, an attribute's
    // name).
    uint32_t hash = 0;
    EKind kind = EKind::kFree;
    bool hasKey = false;
    // An element whose key is the value of this attribute (the typed
    // layout), else kNoNode: the key is the name.
    NodeId keyAttribute = kNoNode;
    uint16_t depth = 0;
    NodeId parent = kNoNode;
    NodeId previous = kNoNode;
    NodeId next = kNoNode;
    NodeId firstChild = kNoNode;
    NodeId lastChild = kNoNode;
    NodeId firstAttribute = kNoNode;
    NodeId lastAttribute = kNoNode;
    int32_t attributeCount = 0;
    int32_t keyedChildCount = 0;
    // Index into m_tables, or -1 while the element's lists are short.
    int32_t tables = -1;
  };

  // The name indexes of one element with long lists. Attribute names are
  // unique; children of equal keys (loaded documents) are indexed by the
  // first, and the index is built again when one of them goes.
  struct STables
  {
    CXmlNameTable attributes;
    CXmlNameTable children;
    bool equalChildKeys = false;
  };

  // Nodes live in chunks that never move, so the tree grows without
  // copying what it holds. A chunk's storage is left as it comes: each node
  // is constructed when it is first handed out (clearing a whole chunk at
  // once cost a tenth of writing a document).
  static constexpr int kChunkBits = 8;
  static constexpr int kNodesPerChunk = 1 << kChunkBits;
  struct SChunk
  {
    alignas(SNode) std::byte storage[sizeof(SNode) * kNodesPerChunk];
  };
  static_assert(std::is_trivially_destructible_v<SNode>, "chunks never destroy their nodes");
  // Where node sits in its chunk, constructed or not.
  std::byte* SlotOf(NodeId node) const
  {
    const auto index = static_cast<uint32_t>(node);
    return m_chunks[index >> kChunkBits]->storage + sizeof(SNode) * (index & (kNodesPerChunk - 1));
  }
  SNode& Node(NodeId node) { return *std::launder(reinterpret_cast<SNode*>(SlotOf(node))); }
  const SNode& Node(NodeId node) const { return *std::launder(reinterpret_cast<const SNode*>(SlotOf(node))); }
  NodeId NewNode(EKind kind, NodeId parent);
  // The changes without Settle, for Settle itself and the writers that
  // settled already.
  void AddAttribute(NodeId element, std::string_view name, uint32_t hash, std::string_view value);
  NodeId AddElement(NodeId parent, std::string_view name);
  void AddContent(NodeId parent, EKind kind, std::string_view value);
  void LinkElement(NodeId element);
  bool IsWritingAhead() const { return m_writingAhead.load(std::memory_order_acquire); }
  void SettleWrittenAhead();
  void GraftAttributes(const CXmlTree& source, NodeId from, NodeId to);
  void GraftChildren(const CXmlTree& source, NodeId from, NodeId to);
  void LinkChild(NodeId parent, NodeId child);
  void LinkAttribute(NodeId element, NodeId attribute);
  void Unlink(NodeId node);
  void Free(NodeId node);
  std::string_view KeyOf(NodeId node) const;
  void SetKey(NodeId element);
  void IndexAttribute(NodeId element, NodeId attribute);
  void IndexChild(NodeId element, NodeId child);
  void UnindexAttribute(NodeId element, NodeId attribute);
  void UnindexChild(NodeId element, NodeId child);
  STables* TablesOf(NodeId element)
  {
    const int32_t tables = Node(element).tables;
    return tables >= 0 ? &m_tables[static_cast<size_t>(tables)] : nullptr;
  }
  const STables* TablesOf(NodeId element) const
  {
    const int32_t tables = Node(element).tables;
    return tables >= 0 ? &m_tables[static_cast<size_t>(tables)] : nullptr;
  }
  // Gives element its indexes once one of its lists has grown long.
  void IndexWhenLong(NodeId element);
  void BuildTables(NodeId element);
  void DropTables(NodeId element);
  std::string_view StoreText(std::string_view text);
  // Counts the texts of a removed node as garbage and stores the live texts
  // anew once garbage outweighs them.
  void Discard(const SNode& node);
  void CompactWhenWasteful();
  void Compact();

  ELoad LoadChildren(const tinyxml2::XMLNode& source, NodeId parent, bool hasCharacterReferences);
  ELoad LoadElement(const tinyxml2::XMLNode& source, NodeId parent, bool hasCharacterReferences);
  void PrintDocument(CXmlPrinter& printer) const;
  void PrintChildren(CXmlPrinter& printer, NodeId parent) const;

  EChildKey m_childKey;
  // Nodes 0 to m_nodeCount - 1 are constructed.
  std::vector<std::unique_ptr<SChunk>> m_chunks;
  NodeId m_nodeCount = 0;
  NodeId m_firstFree = kNoNode;
  std::vector<STables> m_tables;
  std::vector<int32_t> m_freeTables;
  CXmlTextArena m_texts;
  size_t m_garbage = 0;
  bool m_byteOrderMark = false;
  // Set from Reset until the tree settles. The write-ahead text is changed
  // by writers (alone with the tree) and by Settle, and read by Print and
  // GetTextBytes, under m_settling while m_writingAhead is set.
  std::atomic<bool> m_writingAhead = false;
  CXmlWriteAhead m_writeAhead;
  mutable System::CCriticalSection m_settling;
};

} // namespace Korva::Serialization
