/*
 * Keeps one XML document as numbered nodes in chunks, joined by sibling links, with texts in an
 * arena and hash tables for long name lists. An element gets its attributes before its key is set,
 * is then linked under its parent, and is indexed last; a removal unlinks, unindexes and frees,
 * and then may compact the texts. Appending and removing methods call Settle before they touch the
 * nodes, while the Add and Graft helpers leave that out because Settle itself runs through them.
 * Loading copies a tinyxml2 document by recursion, and printing walks the same links, putting in
 * the text still written ahead.
 */
#include <Korva/Serialization/Xml/CXmlTree.h>

#include <Korva/Core/Locks/CScopedLock.h>
#include <Korva/Serialization/Xml/CXmlParser.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/XmlCodec.h>
#include <Korva/Serialization/Xml/XmlNameHash.h>

#include <tinyxml2.h>
#include <utf8.h>

#include <cassert>
#include <cstring>
#include <string>

namespace Korva::Serialization {
namespace {

using NodeId = CXmlTree::NodeId;

// Lists longer than this get a hash index; shorter ones are walked, which
// for a handful of names is quicker than hashing into a table.
constexpr int kIndexedListLength = 8;

// Dropped texts are stored anew once they pass this and outweigh the live
// ones, so a document rewritten again and again stays within about twice
// its size.
constexpr size_t kTolerableGarbage = 64 * 1024;

constexpr const char* kNameAttribute = "name";
// Without the enclosing angle brackets and question marks, which is how tinyxml2 holds a
// declaration's value, so this one and a loaded one are stored alike.
constexpr const char* kStandardDeclaration = "xml version=\"1.0\" encoding=\"UTF-8\"";

// Null counts as valid: there is nothing to check.
bool IsUtf8(const char* text)
{
  return text == nullptr || utf8::is_valid(text, text + std::strlen(text));
}

bool HoldsCarriageReturn(const char* value) { return std::strchr(value, '\r') != nullptr; }
// The first test keeps an empty value out. For a space and a line feed strspn gives 2 and the byte
// there is the NUL, so the answer is true; for " a" it gives 1 and finds the letter.
bool IsWhiteSpaceOnly(const char* value) { return value[0] != '\0' && value[std::strspn(value, " \t\n\r")] == '\0'; }

// What character references can put into an attribute's value or an
// element's text but a saved copy would not read back: a carriage return
// (saved raw, it reads as a line feed) and a text of white space only
// (dropped by the parser). Such values take the form the writer gives them,
// which reads the same and reloads the same.
std::string ReloadableAttributeValue(const char* value)
{
  // Decoding comes first so that encoding starts from the plain text; encoding the value as it
  // stands would encode a second time whatever is in encoded form already.
  return HoldsCarriageReturn(value) ? XmlCodec::EncodeText(XmlCodec::DecodeText(value)) : std::string(value);
}

std::string ReloadableText(const char* value)
{
  // An empty text passes unchanged, as does "a b"; a lone tab or a text with a carriage return
  // inside is rewritten.
  const bool rewrite = HoldsCarriageReturn(value) || IsWhiteSpaceOnly(value);
  return rewrite ? XmlCodec::EncodeElementText(XmlCodec::DecodeText(value)) : std::string(value);
}

// LoadChildren has dealt with elements and texts before it asks, so what is neither comment nor
// declaration is tinyxml2's remaining kind of markup.
CXmlTree::EKind KindOfMarkup(const tinyxml2::XMLNode& node)
{
  if (node.ToComment() != nullptr)
    return CXmlTree::EKind::kComment;
  if (node.ToDeclaration() != nullptr)
    return CXmlTree::EKind::kDeclaration;
  return CXmlTree::EKind::kUnknown;
}

} // namespace

CXmlTree::CXmlTree(EChildKey childKey) : m_childKey(childKey)
{
  // Makes the document node, so that Node(kDocument) is valid before anything has been loaded or
  // written.
  Clear();
}

// Hashes passed to the find and append methods must come from this same function: lookups compare
// hashes before names, so a different hash would hide a name that is there.
uint32_t CXmlTree::HashOf(std::string_view name)
{
  return XmlNameHash::Hash(name);
}

// ---------------------------------------------------------------------------
// Nodes

void CXmlTree::Clear()
{
  m_writeAhead.Stop();
  m_writingAhead.store(false, std::memory_order_release);
  m_chunks.clear();
  // Has to go back to 0 together with the chunks: NewNode adds a chunk when the count is a
  // multiple of 256, and the first node made afterwards must get number 0, which is kDocument.
  m_nodeCount = 0;
  m_tables.clear();
  m_freeTables.clear();
  // The free list runs through nodes in the chunks just released, so it must not outlive them.
  m_firstFree = kNoNode;
  m_texts.Clear();
  m_garbage = 0;
  m_byteOrderMark = false;
  (void)NewNode(EKind::kDocument, kNoNode);
}

void CXmlTree::Reset(std::string_view rootName)
{
  Clear();
  const NodeId declaration = NewNode(EKind::kDeclaration, kDocument);
  Node(declaration).value = StoreText(kStandardDeclaration);
  LinkChild(kDocument, declaration);
  const NodeId root = AddElement(kDocument, rootName);
  // A tree keyed by the "name" attribute skips this, so each value goes straight into nodes and
  // Settle returns at its first test.
  if (m_childKey == EChildKey::kElementName)
  {
    m_writeAhead.Start(root);
    // Set last, once the root is linked and the write-ahead text has been started on it.
    m_writingAhead.store(true, std::memory_order_release);
  }
}

// Takes a freed node before making a new one. The result knows its parent, but the parent does not
// list it until LinkChild or LinkAttribute is called.
NodeId CXmlTree::NewNode(EKind kind, NodeId parent)
{
  NodeId node = m_firstFree;
  if (node != kNoNode)
  {
    // For a free node, next is the link of the free list; it is read before the reset below wipes
    // it.
    m_firstFree = Node(node).next;
    Node(node) = SNode{};
  }
  else
  {
    // Numbers run on without gaps, so the chunks are full exactly when the count is a multiple of
    // 256: node 255 takes the last slot of the first chunk, and node 256 needs a second one.
    if (m_nodeCount % kNodesPerChunk == 0)
      m_chunks.push_back(std::make_unique_for_overwrite<SChunk>());
    node = m_nodeCount++;
    ::new (static_cast<void*>(SlotOf(node))) SNode;
  }
  Node(node).kind = kind;
  Node(node).parent = parent;
  return node;
}

// Gives back a node and, for an element, all below it, by recursion. It leaves the siblings and
// the parent alone, so the caller has to unlink the node first or, as RemoveChildren does, reset
// the whole list.
void CXmlTree::Free(NodeId node)
{
  if (Node(node).kind == EKind::kElement)
  {
    for (NodeId child = Node(node).firstChild; child != kNoNode;)
    {
      // Read before the call, because Free reuses next for the free list.
      const NodeId next = Node(child).next;
      Free(child);
      child = next;
    }
    for (NodeId attribute = Node(node).firstAttribute; attribute != kNoNode;)
    {
      const NodeId next = Node(attribute).next;
      Free(attribute);
      attribute = next;
    }
    DropTables(node);
  }
  // Counted before the reset, which wipes the sizes. The texts themselves stay in the arena until
  // it is compacted or cleared.
  Discard(Node(node));
  // The reset also sets the kind to kFree, by which Compact knows to pass this node over.
  Node(node) = SNode{};
  Node(node).next = m_firstFree;
  m_firstFree = node;
}

// Appends at the end and overwrites the child's old links, so the child must not be in a list at
// this point. Counts and indexes are left to IndexChild.
void CXmlTree::LinkChild(NodeId parent, NodeId child)
{
  SNode& container = Node(parent);
  Node(child).parent = parent;
  Node(child).previous = container.lastChild;
  Node(child).next = kNoNode;
  if (container.lastChild != kNoNode)
    Node(container.lastChild).next = child;
  else
    container.firstChild = child;
  container.lastChild = child;
}

void CXmlTree::LinkAttribute(NodeId element, NodeId attribute)
{
  SNode& owner = Node(element);
  Node(attribute).parent = element;
  Node(attribute).previous = owner.lastAttribute;
  Node(attribute).next = kNoNode;
  if (owner.lastAttribute != kNoNode)
    Node(owner.lastAttribute).next = attribute;
  else
    owner.firstAttribute = attribute;
  owner.lastAttribute = attribute;
}

// Takes the node out of its list but leaves its parent set: SettleWrittenAhead relies on that when
// it hands the unlinked child to LinkElement again.
void CXmlTree::Unlink(NodeId node)
{
  SNode& unlinked = Node(node);
  SNode& owner = Node(unlinked.parent);
  const bool attribute = unlinked.kind == EKind::kAttribute;
  // Attributes and children are separate lists of the same owner; the node's kind decides which
  // pair of ends to mend.
  NodeId& first = attribute ? owner.firstAttribute : owner.firstChild;
  NodeId& last = attribute ? owner.lastAttribute : owner.lastChild;
  if (unlinked.previous != kNoNode)
    Node(unlinked.previous).next = unlinked.next;
  else
    first = unlinked.next;
  if (unlinked.next != kNoNode)
    Node(unlinked.next).previous = unlinked.previous;
  else
    last = unlinked.previous;
  unlinked.previous = kNoNode;
  unlinked.next = kNoNode;
}

NodeId CXmlTree::GetRoot() const
{
  // The declaration and any comments may stand before the root, so the first child is not enough.
  for (NodeId node = Node(kDocument).firstChild; node != kNoNode; node = Node(node).next)
    if (Node(node).kind == EKind::kElement)
      return node;
  return kNoNode;
}

const char* CXmlTree::GetText(NodeId element) const
{
  const NodeId first = Node(element).firstChild;
  if (first == kNoNode)
    return nullptr;
  const SNode& node = Node(first);
  // The arena puts a NUL after each text, so data() can be handed out as a C string. A comment in
  // front of the text makes the result null.
  return node.kind == EKind::kText || node.kind == EKind::kCData ? node.value.data() : nullptr;
}

// ---------------------------------------------------------------------------
// Keys and indexes

std::string_view CXmlTree::KeyOf(NodeId node) const
{
  const SNode& keyed = Node(node);
  // The key is read through the attribute's number rather than kept as a view of its own, so it
  // stays right when Compact moves the value.
  return keyed.keyAttribute != kNoNode ? Node(keyed.keyAttribute).value : keyed.name;
}

// Must run once the attributes are in place and before IndexChild, which reads the hasKey and hash
// set here.
void CXmlTree::SetKey(NodeId element)
{
  SNode& node = Node(element);
  node.keyAttribute = kNoNode;
  node.hasKey = true;
  if (m_childKey == EChildKey::kNameAttribute)
  {
    node.keyAttribute = FindAttribute(element, kNameAttribute, HashOf(kNameAttribute));
    // In the typed layout an element without a "name" attribute has no key: it stays in the child
    // list, but is neither counted nor found by FindChild.
    node.hasKey = node.keyAttribute != kNoNode;
  }
  node.hash = node.hasKey ? HashOf(KeyOf(element)) : 0;
}

// Makes both indexes from the linked lists, in new tables or in those the element already has;
// UnindexChild uses the latter to start over.
void CXmlTree::BuildTables(NodeId element)
{
  STables* tables = TablesOf(element);
  if (tables == nullptr)
  {
    int32_t index = 0;
    if (!m_freeTables.empty())
    {
      index = m_freeTables.back();
      m_freeTables.pop_back();
    }
    else
    {
      index = static_cast<int32_t>(m_tables.size());
      // Growing the vector may move the tables of all elements, so nodes hold an index, and a
      // pointer from TablesOf must not be kept across this call.
      m_tables.emplace_back();
    }
    Node(element).tables = index;
    tables = &m_tables[static_cast<size_t>(index)];
  }
  *tables = STables();
  for (NodeId attribute = Node(element).firstAttribute; attribute != kNoNode; attribute = Node(attribute).next)
    tables->attributes.Insert(Node(attribute).hash, attribute);
  for (NodeId child = Node(element).firstChild; child != kNoNode; child = Node(child).next)
  {
    if (Node(child).kind != EKind::kElement || !Node(child).hasKey)
      continue;
    const std::string_view key = KeyOf(child);
    const uint32_t hash = Node(child).hash;
    // The walk is in document order, so the first child of a key gets into the table and later
    // equals just set the flag.
    if (tables->children.Find(hash, [&](NodeId other) { return KeyOf(other) == key; }) != kNoNode)
      tables->equalChildKeys = true;
    else
      tables->children.Insert(hash, child);
  }
}

void CXmlTree::DropTables(NodeId element)
{
  const int32_t tables = Node(element).tables;
  if (tables < 0)
    return;
  // The slot is emptied and handed on rather than erased, since erasing would shift the indexes
  // that other elements hold.
  m_tables[static_cast<size_t>(tables)] = STables();
  m_freeTables.push_back(tables);
  Node(element).tables = -1;
}

void CXmlTree::IndexWhenLong(NodeId element)
{
  const SNode& node = Node(element);
  // The ninth attribute or the ninth keyed child builds the tables, for both lists at once. They
  // stay when the lists shrink again, until the element is freed or the tree cleared.
  if (node.tables < 0 && (node.attributeCount > kIndexedListLength || node.keyedChildCount > kIndexedListLength))
    BuildTables(element);
}

// The names of an element's attributes are unique: tinyxml2 refuses a
// document with equal ones, and writers remove a name before adding it.
void CXmlTree::IndexAttribute(NodeId element, NodeId attribute)
{
  // The attribute must be linked by now: when this one makes the list long, BuildTables finds it
  // by walking the list, so it is not inserted a second time.
  ++Node(element).attributeCount;
  if (STables* tables = TablesOf(element))
    tables->attributes.Insert(Node(attribute).hash, attribute);
  else
    IndexWhenLong(element);
}

void CXmlTree::IndexChild(NodeId element, NodeId child)
{
  // The document node gets no index; its few children are walked.
  if (Node(element).kind != EKind::kElement || !Node(child).hasKey)
    return;
  ++Node(element).keyedChildCount;
  STables* tables = TablesOf(element);
  if (tables == nullptr)
  {
    IndexWhenLong(element);
    return;
  }
  const std::string_view key = KeyOf(child);
  const uint32_t hash = Node(child).hash;
  if (tables->children.Find(hash, [&](NodeId other) { return KeyOf(other) == key; }) != kNoNode)
    tables->equalChildKeys = true;
  else
    tables->children.Insert(hash, child);
}

void CXmlTree::UnindexAttribute(NodeId element, NodeId attribute)
{
  // Needs the attribute's hash, so it has to come before Free.
  --Node(element).attributeCount;
  if (STables* tables = TablesOf(element))
    tables->attributes.Erase(Node(attribute).hash, attribute);
}

// Called once the child is unlinked, or with its key dropped.
void CXmlTree::UnindexChild(NodeId element, NodeId child)
{
  if (Node(element).kind != EKind::kElement || !Node(child).hasKey)
    return;
  // Cleared before a possible rebuild, which then skips this child even while it is still linked,
  // as it is when Remove takes its key attribute away.
  Node(child).hasKey = false;
  --Node(element).keyedChildCount;
  STables* tables = TablesOf(element);
  if (tables == nullptr)
    return;
  // The table knows just the first of equal keys. With children a, a, b, erasing the first a would
  // leave the second unfindable, so the list is walked again; that also clears the flag once no
  // equals remain.
  if (tables->equalChildKeys)
    BuildTables(element);
  else
    tables->children.Erase(Node(child).hash, child);
}

NodeId CXmlTree::FindAttribute(NodeId element, std::string_view name, uint32_t hash) const
{
  if (const STables* tables = TablesOf(element))
    return tables->attributes.Find(hash, [&](NodeId other) { return Node(other).name == name; });
  for (NodeId attribute = Node(element).firstAttribute; attribute != kNoNode; attribute = Node(attribute).next)
  {
    const SNode& node = Node(attribute);
    // The hash is compared first, so most other names are passed over without comparing
    // characters.
    if (node.hash == hash && node.name == name)
      return attribute;
  }
  return kNoNode;
}

NodeId CXmlTree::FindChild(NodeId element, std::string_view key, uint32_t hash) const
{
  if (const STables* tables = TablesOf(element))
    return tables->children.Find(hash, [&](NodeId other) { return KeyOf(other) == key; });
  // Stops at the first match in document order, the same child the table would hold, so results do
  // not change when a list grows long enough to be indexed.
  for (NodeId child = Node(element).firstChild; child != kNoNode; child = Node(child).next)
  {
    const SNode& node = Node(child);
    if (node.kind == EKind::kElement && node.hasKey && node.hash == hash && KeyOf(child) == key)
      return child;
  }
  return kNoNode;
}

// ---------------------------------------------------------------------------
// Changes

std::string_view CXmlTree::StoreText(std::string_view text)
{
  return m_texts.Store(text);
}

void CXmlTree::AppendAttribute(NodeId element, std::string_view name, uint32_t hash, std::string_view value)
{
  // What was written ahead was written earlier, so it must become nodes first; otherwise this
  // attribute would land in front of it.
  Settle();
  AddAttribute(element, name, hash, value);
}

void CXmlTree::AddAttribute(NodeId element, std::string_view name, uint32_t hash, std::string_view value)
{
  const NodeId attribute = NewNode(EKind::kAttribute, element);
  // The reference stays good through the calls below, because chunks do not move when more are
  // added.
  SNode& node = Node(attribute);
  const auto [storedName, storedValue] = m_texts.StorePair(name, value);
  node.name = storedName;
  node.value = storedValue;
  node.hash = hash;
  node.hasKey = true;
  LinkAttribute(element, attribute);
  IndexAttribute(element, attribute);
}

NodeId CXmlTree::AppendElement(NodeId parent, std::string_view name)
{
  Settle();
  return AddElement(parent, name);
}

// Links the element while it has no attributes yet. A tree keyed by element names can find it at
// once; in the typed layout it gets no key here, which is why AppendKeyedElement goes another way.
NodeId CXmlTree::AddElement(NodeId parent, std::string_view name)
{
  const NodeId element = NewNode(EKind::kElement, parent);
  Node(element).name = StoreText(name);
  Node(element).depth = static_cast<uint16_t>(Node(parent).depth + 1);
  LinkElement(element);
  return element;
}

// The key comes first because IndexChild reads it, and linking comes before indexing because a
// table built at that moment is filled from the list.
void CXmlTree::LinkElement(NodeId element)
{
  const NodeId parent = Node(element).parent;
  SetKey(element);
  LinkChild(parent, element);
  IndexChild(parent, element);
}

NodeId CXmlTree::AppendKeyedElement(NodeId parent, std::string_view name, std::string_view key)
{
  Settle();
  const NodeId element = NewNode(EKind::kElement, parent);
  Node(element).name = StoreText(name);
  Node(element).depth = static_cast<uint16_t>(Node(parent).depth + 1);
  // Added before LinkElement, so that SetKey finds the attribute and takes its value as the key.
  AddAttribute(element, kNameAttribute, HashOf(kNameAttribute), key);
  LinkElement(element);
  return element;
}

NodeId CXmlTree::BeginElement(NodeId parent, std::string_view name)
{
  Settle();
  const NodeId element = NewNode(EKind::kElement, parent);
  Node(element).name = StoreText(name);
  Node(element).depth = static_cast<uint16_t>(Node(parent).depth + 1);
  return element;
}

void CXmlTree::FinishStartTag(NodeId element)
{
  Settle();
  // To be done once per element: a second call would link and count it again.
  LinkElement(element);
}

void CXmlTree::AppendContent(NodeId parent, EKind kind, std::string_view value)
{
  Settle();
  AddContent(parent, kind, value);
}

// Such nodes have no key, so linking is enough and the parent's counts and tables stay as they
// are.
void CXmlTree::AddContent(NodeId parent, EKind kind, std::string_view value)
{
  const NodeId node = NewNode(kind, parent);
  Node(node).value = StoreText(value);
  LinkChild(parent, node);
}

void CXmlTree::AppendText(NodeId element, std::string_view text)
{
  Settle();
  AddContent(element, EKind::kText, text);
}

// A removal may end in Compact, which moves the stored texts, so views and pointers from GetName,
// GetValue or GetText must not be used after it.
void CXmlTree::Remove(NodeId node)
{
  Settle();
  const NodeId parent = Node(node).parent;
  if (Node(node).kind == EKind::kAttribute)
  {
    // An element of the typed layout found by this attribute loses its key.
    const NodeId grandparent = Node(parent).parent;
    const bool rekey = Node(parent).keyAttribute == node;
    // Done while the element still has its old hash, under which the table holds it; SetKey below
    // overwrites that hash.
    if (rekey)
      UnindexChild(grandparent, parent);
    Unlink(node);
    UnindexAttribute(parent, node);
    Free(node);
    if (rekey)
    {
      SetKey(parent);
      IndexChild(grandparent, parent);
    }
  }
  else
  {
    Unlink(node);
    // UnindexChild still reads the node's hash and hasKey, so Free has to wait until after it.
    if (Node(node).kind == EKind::kElement)
      UnindexChild(parent, node);
    Free(node);
  }
  CompactWhenWasteful();
}

void CXmlTree::RemoveAttributes(NodeId element)
{
  Settle();
  // Going through Remove one at a time keeps the element's key, count and index right; the list's
  // new first attribute is fetched on each turn.
  while (Node(element).firstAttribute != kNoNode)
    Remove(Node(element).firstAttribute);
}

void CXmlTree::RemoveChildren(NodeId element)
{
  Settle();
  // The children are freed without unlinking each one, so the list ends, the count and the child
  // index are reset together afterwards. The attribute index is left in place.
  for (NodeId child = Node(element).firstChild; child != kNoNode;)
  {
    const NodeId next = Node(child).next;
    Free(child);
    child = next;
  }
  SNode& node = Node(element);
  node.firstChild = kNoNode;
  node.lastChild = kNoNode;
  node.keyedChildCount = 0;
  if (STables* tables = TablesOf(element))
  {
    tables->children.Clear();
    tables->equalChildKeys = false;
  }
  CompactWhenWasteful();
}

void CXmlTree::Discard(const SNode& node)
{
  // A null view was never stored. For a stored text the added 1 is its NUL, so an empty one still
  // counts one byte.
  if (node.name.data() != nullptr)
    m_garbage += node.name.size() + 1;
  if (node.value.data() != nullptr)
    m_garbage += node.value.size() + 1;
}

void CXmlTree::CompactWhenWasteful()
{
  // With 150 KiB stored and 100 KiB of it dropped, 50 KiB are live and the texts are stored anew;
  // with 300 KiB stored and the same 100 KiB dropped, 200 KiB are live and nothing happens.
  if (m_garbage > kTolerableGarbage && m_garbage > m_texts.GetStoredBytes() - m_garbage)
    Compact();
}

// Names and keys are found through node numbers and hashes, which stay: only
// the texts move.
void CXmlTree::Compact()
{
  CXmlTextArena texts;
  // Reserves just the live bytes, so the copies fit in one block.
  texts.Reserve(m_texts.GetStoredBytes() - m_garbage);
  // Goes by number rather than by links, so an element from BeginElement that is not linked yet
  // keeps its texts too.
  for (NodeId id = 0; id < m_nodeCount; ++id)
  {
    SNode& node = Node(id);
    if (node.kind == EKind::kFree)
      continue;
    if (node.name.data() != nullptr)
      node.name = texts.Store(node.name);
    if (node.value.data() != nullptr)
      node.value = texts.Store(node.value);
  }
  // The old arena must last until the loop is done, since the views being copied point into it.
  m_texts = std::move(texts);
  m_garbage = 0;
}

// ---------------------------------------------------------------------------
// Writing ahead

size_t CXmlTree::GetTextBytes() const
{
  if (!IsWritingAhead())
    return m_texts.GetStoredBytes();
  // Keeps another reader's Settle from moving text into nodes between the two sums, which could
  // count it twice or miss it.
  Core::CScopedLock lock(m_settling);
  return m_texts.GetStoredBytes() + m_writeAhead.GetTextBytes();
}

// Uses AddElement because AppendElement would settle the tree and so end the writing ahead. The
// tests run from left to right, so TakeName is asked just for the deepest open element.
CXmlTree::NodeId CXmlTree::WriteAheadElement(NodeId parent, std::string_view name, uint32_t hash)
{
  if (!IsWritingAhead() || !m_writeAhead.IsDeepest(parent) || !m_writeAhead.TakeName(hash))
    return kNoNode;
  // A node, so that a Settle while it is open finds it in place; its text
  // joins its parent's when it closes.
  const NodeId element = AddElement(parent, name);
  m_writeAhead.OpenChild(element);
  return element;
}

void CXmlTree::CloseWrittenAhead(NodeId element)
{
  // The first level is the root, which is not closed here: it stays open until the tree settles or
  // is cleared.
  if (!IsWritingAhead() || !m_writeAhead.IsDeepest(element) || m_writeAhead.GetDepth() < 2)
    return;
  const std::string_view name = Node(element).name;
  // Has to come before the node is freed. From here on the element exists as text in its parent's
  // level, and its node is given up.
  m_writeAhead.CloseDeepest(name);
  const NodeId parent = Node(element).parent;
  Unlink(element);
  UnindexChild(parent, element);
  // Discard, called in here, adds the name and its NUL to the garbage. When the arena then takes
  // the name back, the same amount comes off again: 5 added and 5 removed for "item". The view
  // stays readable, because Free does not touch the arena.
  Free(element);
  // Elements open one at a time, so the name is the last text stored.
  if (m_texts.DropLast(name))
    m_garbage -= name.size() + 1;
}

void CXmlTree::Settle()
{
  if (!IsWritingAhead())
    return;
  Core::CScopedLock lock(m_settling);
  // Asked again under the lock: a reader that waited here finds the work done by the one before
  // it. The lock gives the ordering, so a relaxed load is enough.
  if (!m_writingAhead.load(std::memory_order_relaxed))
    return;
  SettleWrittenAhead();
  m_writeAhead.Stop();
  // Cleared after the nodes are complete. The release pairs with the acquire in IsWritingAhead, so
  // a reader that sees false, and takes no lock, also sees the new nodes.
  m_writingAhead.store(false, std::memory_order_release);
}

// Each open element's text is read back by the parser (it is our own
// print, so it parses) and its nodes copied in before the open child.
void CXmlTree::SettleWrittenAhead()
{
  for (int index = 0; index < m_writeAhead.GetDepth(); ++index)
  {
    const CXmlWriteAhead::SLevel& level = m_writeAhead.GetLevel(index);
    if (level.attributes.IsEmpty() && level.children.IsEmpty())
      continue;
    const std::string_view name = Node(level.element).name;
    std::string text;
    // The 5 stands for the brackets and the slash of the start and end tags. A name of 4 bytes
    // with 10 bytes of attributes and 20 of children needs 8 + 10 + 20 + 5 = 43.
    text.reserve(2 * name.size() + level.attributes.GetSize() + level.children.GetSize() + 5);
    text.append("<").append(name).append(level.attributes.View()).append(">");
    text.append(level.children.View()).append("</").append(name).append(">");
    // Made by the constructor and not by Reset, so this tree does not write ahead, and the Settle
    // calls made while it is filled return at once.
    CXmlTree parsed(m_childKey);
    [[maybe_unused]] const bool loaded = CXmlParser::Parse(text, parsed).loaded;
    assert(loaded);
    const NodeId openChild =
        index + 1 < m_writeAhead.GetDepth() ? m_writeAhead.GetLevel(index + 1).element : kNoNode;
    if (openChild != kNoNode)
    {
      // The open child was begun after the text beside it. It is taken out, the written children
      // are appended, and LinkElement puts it back at the end: with a and b in text and c open,
      // the list becomes a, b, c.
      Unlink(openChild);
      UnindexChild(level.element, openChild);
    }
    // The parsed root is just a wrapper: its contents move to the element that is already there,
    // so node numbers held by callers stay valid.
    GraftAttributes(parsed, parsed.GetRoot(), level.element);
    GraftChildren(parsed, parsed.GetRoot(), level.element);
    if (openChild != kNoNode)
      LinkElement(openChild);
  }
}

// The attributes of from in source, appended to to.
void CXmlTree::GraftAttributes(const CXmlTree& source, NodeId from, NodeId to)
{
  // AddAttribute and not AppendAttribute: m_writingAhead is still set during a settle, so the
  // latter would enter Settle again from inside it.
  for (NodeId attribute = source.GetFirstAttribute(from); attribute != kNoNode; attribute = source.GetNext(attribute))
    AddAttribute(to, source.GetName(attribute), source.Node(attribute).hash, source.GetValue(attribute));
}

// The children of from in source, with all below them, appended to to.
void CXmlTree::GraftChildren(const CXmlTree& source, NodeId from, NodeId to)
{
  for (NodeId child = source.GetFirstChild(from); child != kNoNode; child = source.GetNext(child))
  {
    if (source.GetKind(child) != EKind::kElement)
    {
      AddContent(to, source.GetKind(child), source.GetValue(child));
      continue;
    }
    const NodeId element = NewNode(EKind::kElement, to);
    Node(element).name = StoreText(source.GetName(child));
    Node(element).depth = static_cast<uint16_t>(Node(to).depth + 1);
    // Attributes come before LinkElement, which may need one of them for the key; the children
    // follow by recursion.
    GraftAttributes(source, child, element);
    LinkElement(element);
    GraftChildren(source, child, element);
  }
}

// ---------------------------------------------------------------------------
// Loading

CXmlTree::ELoad CXmlTree::Load(const tinyxml2::XMLDocument& document, bool hasCharacterReferences)
{
  // Also ends any writing ahead, so the Settle inside AppendAttribute does nothing while loading.
  Clear();
  m_byteOrderMark = document.HasBOM();
  ELoad result = LoadChildren(document, kDocument, hasCharacterReferences);
  // A second element is refused in LoadChildren; a document with none at all is noticed here.
  if (result == ELoad::kLoaded && GetRoot() == kNoNode)
    result = ELoad::kNotOneElement;
  if (result != ELoad::kLoaded)
    Clear();
  return result;
}

// Works with LoadElement by mutual recursion and stops at the first failure. What was copied up to
// then is thrown away by Load.
CXmlTree::ELoad CXmlTree::LoadChildren(const tinyxml2::XMLNode& source, NodeId parent, bool hasCharacterReferences)
{
  const bool documentLevel = parent == kDocument;
  for (const tinyxml2::XMLNode* child = source.FirstChild(); child != nullptr; child = child->NextSibling())
  {
    // Only references make bytes that are not UTF-8 out of a UTF-8 text.
    if (hasCharacterReferences && !IsUtf8(child->Value()))
      return ELoad::kNotUtf8;
    if (child->ToElement() != nullptr)
    {
      if (documentLevel && GetRoot() != kNoNode)
        return ELoad::kNotOneElement;
      if (const ELoad result = LoadElement(*child, parent, hasCharacterReferences); result != ELoad::kLoaded)
        return result;
    }
    else if (const tinyxml2::XMLText* text = child->ToText())
    {
      // White space beside the root holds no value (the parser keeps it
      // only when references made it) and is dropped.
      if (documentLevel)
      {
        const char* value = text->Value();
        // A CDATA section is refused here even when it holds just white space; a plain text is
        // refused for its first other character.
        if (text->CData() || value[std::strspn(value, " \t\r\n")] != '\0')
          return ELoad::kNotOneElement;
        continue;
      }
      const NodeId node = NewNode(text->CData() ? EKind::kCData : EKind::kText, parent);
      // References are not expanded inside CDATA, so its text is stored as it is.
      Node(node).value =
          hasCharacterReferences && !text->CData() ? StoreText(ReloadableText(text->Value())) : StoreText(text->Value());
      LinkChild(parent, node);
    }
    else
    {
      const NodeId node = NewNode(KindOfMarkup(*child), parent);
      Node(node).value = StoreText(child->Value());
      LinkChild(parent, node);
    }
  }
  return ELoad::kLoaded;
}

CXmlTree::ELoad CXmlTree::LoadElement(const tinyxml2::XMLNode& source, NodeId parent, bool hasCharacterReferences)
{
  const tinyxml2::XMLElement& element = *source.ToElement();
  const NodeId node = NewNode(EKind::kElement, parent);
  Node(node).name = StoreText(element.Name());
  Node(node).depth = static_cast<uint16_t>(Node(parent).depth + 1);
  for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const std::string_view name = attribute->Name();
    if (!hasCharacterReferences)
    {
      AppendAttribute(node, name, HashOf(name), attribute->Value());
      continue;
    }
    // Returning here leaves a node that is not linked anywhere, which does no harm because Load
    // clears the tree on failure.
    if (!IsUtf8(attribute->Name()) || !IsUtf8(attribute->Value()))
      return ELoad::kNotUtf8;
    AppendAttribute(node, name, HashOf(name), ReloadableAttributeValue(attribute->Value()));
  }
  // After the attribute loop, as the key may be the value of one of them.
  SetKey(node);
  LinkChild(parent, node);
  IndexChild(parent, node);
  return LoadChildren(source, node, hasCharacterReferences);
}

// ---------------------------------------------------------------------------
// Printing: the calls tinyxml2's printer gets when it visits its own tree.

void CXmlTree::Print(CXmlPrinter& printer) const
{
  // With the flag clear there are just nodes to read, and no lock is taken. Otherwise the lock is
  // held for the whole print, so a Settle in another reader waits until it is done.
  if (!IsWritingAhead())
  {
    PrintDocument(printer);
    return;
  }
  Core::CScopedLock lock(m_settling);
  // Text written ahead is printed on one line; an indented print needs
  // the nodes (Settle).
  assert(printer.IsCompact() || !m_writingAhead.load(std::memory_order_relaxed));
  PrintDocument(printer);
}

void CXmlTree::PrintDocument(CXmlPrinter& printer) const
{
  if (m_byteOrderMark)
    printer.PushByteOrderMark();
  PrintChildren(printer, kDocument);
}

void CXmlTree::PrintChildren(CXmlPrinter& printer, NodeId parent) const
{
  for (NodeId child = Node(parent).firstChild; child != kNoNode; child = Node(child).next)
  {
    const SNode& node = Node(child);
    switch (node.kind)
    {
    case EKind::kElement:
      printer.OpenElement(node.name);
      for (NodeId attribute = node.firstAttribute; attribute != kNoNode; attribute = Node(attribute).next)
        printer.PushAttribute(Node(attribute).name, Node(attribute).value);
      // An open element written ahead holds no attribute node, and its
      // only child node is the open child, which comes after its text.
      if (const CXmlWriteAhead::SLevel* level = m_writeAhead.FindOpen(child, node.depth))
      {
        // Pushed while the start tag can still take attributes, that is before any content.
        printer.PushPrintedAttributes(level->attributes.View());
        printer.PushPrintedContent(level->children.View());
      }
      PrintChildren(printer, child);
      // Comes after the recursion, so that all children are printed inside the element.
      printer.CloseElement();
      break;
    case EKind::kText: printer.PushText(node.value, false); break;
    case EKind::kCData: printer.PushText(node.value, true); break;
    case EKind::kComment: printer.PushComment(node.value); break;
    case EKind::kDeclaration: printer.PushDeclaration(node.value); break;
    case EKind::kUnknown: printer.PushUnknown(node.value); break;
    // These kinds are not found in a child list: the document has no parent, attributes have a
    // list of their own, and freed nodes are on the free list.
    case EKind::kDocument:
    case EKind::kAttribute:
    case EKind::kFree: break;
    }
  }
}

} // namespace Korva::Serialization
