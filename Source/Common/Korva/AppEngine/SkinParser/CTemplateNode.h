#pragma once

#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
class CParsedTemplateNodeInstance;

// One recorded element: its name, its attributes as they arrived and its
// children in document order. A content node marks where an instance
// element's own children go (TEMPLATE_INNER_CONTENT). Nodes are shared by
// every instance of their template and never change while one plays.
class CTemplateNode
{
public:
  CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes, bool contentNode);
  CTemplateNode(const CTemplateNode&) = delete;
  CTemplateNode& operator=(const CTemplateNode&) = delete;
  virtual ~CTemplateNode();

  // Plays the node at once: null when it played to its end, else the
  // instance suspended at a placeholder inside it (the caller owns it).
  CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                              IParserElementHandler* handler) const;

  // Saved form: "name", "contentNode", "attributes", "childrenCount", then
  // "child0", "child1", ... A read node holds what the stream holds; nodes
  // nest at most kMaxSavedDepth deep and hold at most kMaxSavedChildren
  // children, beyond which the data is taken as corrupt (playing a node
  // recurses once per level).
  static constexpr int kMaxSavedDepth = 256;
  static constexpr int kMaxSavedChildren = 100000;
  bool Write(Serialization::IWriteDataStream& stream) const;
  // False when a field is missing or a child could not be read (the other
  // children are still read, the failing one is dropped).
  bool Read(const Serialization::IReadDataStream& stream, int depth);

  CTemplateNode& AddChild(std::unique_ptr<CTemplateNode> child);
  const std::string& GetName() const { return m_name; }
  const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
  const std::vector<std::unique_ptr<CTemplateNode>>& GetChildren() const { return m_children; }
  bool IsContentNode() const { return m_contentNode; }

  // Moves other's children here.
  void TakeChildrenFrom(CTemplateNode& other);

protected:
  void CopyChildrenFrom(const CTemplateNode& other);

private:
  std::string m_name;
  Containers::CNamedAttributes m_attributes;
  std::vector<std::unique_ptr<CTemplateNode>> m_children;
  bool m_contentNode;
};

// A template: its name, its parameter defaults (the TEMPLATE element's
// attributes without "id") and the body as children, with the count of its
// live instances.
class CTemplateRootNode : public CTemplateNode, public IParsedTemplate
{
public:
  CTemplateRootNode(const char* name, const Containers::IConstNamedAttributes& defaults);
  ~CTemplateRootNode() override;

  IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& attributes,
                                       IParserElementHandler* handler) override;
  int GetInstanceCount() const override { return m_instanceCount; }
  // Called by an instance as it goes.
  void ReleaseInstance() { --m_instanceCount; }

  // A deep copy with no live instance.
  std::unique_ptr<CTemplateRootNode> Clone() const;

private:
  int m_instanceCount = 0;
};
} // namespace Korva::AppEngine
