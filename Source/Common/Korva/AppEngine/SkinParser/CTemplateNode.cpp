/*
 * Builds, copies, plays and saves the trees of recorded elements that make up a template. A
 * recorder links nodes through AddChild; CreateInstance and Instantiate then make the instance
 * objects that replay a tree into a handler. How far a play has got is kept in the instance, not
 * in the nodes. Write and Read carry a tree through a stream, recursing by way of CNodeObject,
 * which passes the depth along.
 */
#include "Korva/AppEngine/SkinParser/CTemplateNode.h"

#include "Korva/AppEngine/SkinParser/CParsedTemplateNodeInstance.h"
#include "Korva/Serialization/DataObjects/CNamedAttributesSerializer.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::AppEngine {

CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes, bool contentNode)
    : m_name(name != nullptr ? name : ""), m_attributes(attributes), m_contentNode(contentNode)
{
}

CTemplateNode::~CTemplateNode() = default;

CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                           IParserElementHandler* handler) const
{
  // A placeholder is handed back unplayed, so the caller sees it as suspended straight away; that
  // is how a play stops where the inner content goes.
  if (m_contentNode)
    return new CParsedTemplateContentNodeInstance(handler, *this);
  auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
  // A finished instance is freed here by its unique_ptr; only a suspended one outlives the call.
  if (instance->Play(parameters))
    return nullptr;
  return instance.release();
}

// The reference stays good while more children are added, because the vector moves only pointers;
// CTemplateParser keeps such addresses on its stack of open nodes.
CTemplateNode& CTemplateNode::AddChild(std::unique_ptr<CTemplateNode> child)
{
  m_children.push_back(std::move(child));
  return *m_children.back();
}

void CTemplateNode::TakeChildrenFrom(CTemplateNode& other)
{
  for (auto& child : other.m_children)
    m_children.push_back(std::move(child));
  // The moved-from entries are null by now and must not stay, as children are dereferenced without
  // a check.
  other.m_children.clear();
}

void CTemplateNode::CopyChildrenFrom(const CTemplateNode& other)
{
  // Recursion is bounded by the document depth the parser accepts.
  for (const auto& child : other.m_children)
  {
    auto copy = std::make_unique<CTemplateNode>(child->m_name.c_str(), child->m_attributes, child->m_contentNode);
    copy->CopyChildrenFrom(*child);
    m_children.push_back(std::move(copy));
  }
}

CTemplateRootNode::CTemplateRootNode(const char* name, const Containers::IConstNamedAttributes& defaults)
    : CTemplateNode(name, defaults, false)
{
}

CTemplateRootNode::~CTemplateRootNode() = default;

IParsedTemplateInstance* CTemplateRootNode::Instantiate(const Containers::IConstNamedAttributes& attributes,
                                                       IParserElementHandler* handler)
{
  ++m_instanceCount;
  return new CParsedTemplateRootNodeInstance(handler, *this, attributes);
}

std::unique_ptr<CTemplateRootNode> CTemplateRootNode::Clone() const
{
  auto copy = std::make_unique<CTemplateRootNode>(GetName().c_str(), GetAttributes());
  copy->CopyChildrenFrom(*this);
  return copy;
}
} // namespace Korva::AppEngine

// Saved form -------------------------------------------------------------

namespace Korva::AppEngine {
namespace {
std::string ChildKey(std::size_t index)
{
  return "child" + std::to_string(index);
}

// A node as a stream object, written or read at a depth.
class CNodeObject : public virtual Serialization::ISerializable
{
public:
  CNodeObject(CTemplateNode& node, int depth) : m_node(node), m_depth(depth) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_node.Write(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return m_node.Read(stream, m_depth); }

private:
  CTemplateNode& m_node;
  int m_depth;
};
} // namespace

bool CTemplateNode::Write(Serialization::IWriteDataStream& stream) const
{
  Containers::CNamedAttributes attributes(m_attributes);
  const Serialization::CSerializableNamedAttributes attributesObject(attributes);
  bool written = stream.WriteString("name", m_name.c_str());
  // The write stands left of && so that it runs even after an earlier failure; swapped round, the
  // first failure would skip the later fields.
  written = stream.WriteBool("contentNode", m_contentNode) && written;
  written = stream.WriteObject("attributes", attributesObject) && written;
  written = stream.WriteInt("childrenCount", static_cast<int>(m_children.size())) && written;
  for (std::size_t index = 0; index < m_children.size(); ++index)
  {
    const CNodeObject child(*m_children[index], 0);
    written = stream.WriteObject(ChildKey(index).c_str(), child) && written;
  }
  return written;
}

bool CTemplateNode::Read(const Serialization::IReadDataStream& stream, int depth)
{
  // The root is read at depth 0 and each child one deeper, so a node at depth 256 is still read
  // and one at 257 is refused.
  if (depth > kMaxSavedDepth)
    return false;
  char* name = nullptr;
  const bool nameRead = stream.ReadString("name", name);
  const std::unique_ptr<char[]> ownedName(name);
  bool contentNode = false;
  const bool contentRead = stream.ReadBool("contentNode", contentNode);
  Containers::CNamedAttributes attributes;
  Serialization::CSerializableNamedAttributes attributesObject(attributes);
  const bool attributesRead = stream.ReadObject("attributes", attributesObject);
  int count = 0;
  const bool countRead = stream.ReadInt("childrenCount", count);
  // Everything has gone into locals so far, so a failure here leaves the node as it was; past this
  // point the old name, attributes and children are replaced.
  if (!nameRead || !contentRead || !attributesRead || !countRead || count < 0 || count > kMaxSavedChildren)
    return false;
  m_name = name != nullptr ? name : "";
  m_contentNode = contentNode;
  m_attributes.Swap(attributes);
  m_children.clear();
  bool result = true;
  for (int index = 0; index < count; ++index)
  {
    auto child = std::make_unique<CTemplateNode>("", Containers::CNamedAttributes(), false);
    CNodeObject object(*child, depth + 1);
    // With three children of which child1 fails, child0 and child2 stay in that order and the
    // result is false; a failed child goes with all that was read below it.
    if (stream.ReadObject(ChildKey(static_cast<std::size_t>(index)).c_str(), object))
      m_children.push_back(std::move(child));
    else
      result = false;
  }
  return result;
}
} // namespace Korva::AppEngine
