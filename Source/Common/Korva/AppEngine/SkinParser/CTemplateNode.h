#pragma once

#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/Containers/CNamedAttributes.h"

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

  CTemplateNode& AddChild(std::unique_ptr<CTemplateNode> child);
  const std::string& GetName() const { return m_name; }
  const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
  const std::vector<std::unique_ptr<CTemplateNode>>& GetChildren() const { return m_children; }
  bool IsContentNode() const { return m_contentNode; }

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
