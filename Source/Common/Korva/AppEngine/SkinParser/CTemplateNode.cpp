#include "Korva/AppEngine/SkinParser/CTemplateNode.h"

#include "Korva/AppEngine/SkinParser/CParsedTemplateNodeInstance.h"

namespace Korva::AppEngine {

CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes, bool contentNode)
    : m_name(name != nullptr ? name : ""), m_attributes(attributes), m_contentNode(contentNode)
{
}

CTemplateNode::~CTemplateNode() = default;

CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                           IParserElementHandler* handler) const
{
  if (m_contentNode)
    return new CParsedTemplateContentNodeInstance(handler, *this);
  auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
  if (instance->Play(parameters))
    return nullptr;
  return instance.release();
}

CTemplateNode& CTemplateNode::AddChild(std::unique_ptr<CTemplateNode> child)
{
  m_children.push_back(std::move(child));
  return *m_children.back();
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
