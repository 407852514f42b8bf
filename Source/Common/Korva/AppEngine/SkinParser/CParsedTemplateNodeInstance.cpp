/*
 * Replays a recorded tree of template nodes into an element handler, pausing at placeholders. Each
 * instance keeps its own position, so a later Play goes down the chain of suspended children and
 * carries on from there.
 */
#include "Korva/AppEngine/SkinParser/CParsedTemplateNodeInstance.h"

#include "Korva/AppEngine/SkinParser/CTemplateNode.h"
#include "Korva/AppEngine/SkinParser/IParserElementHandler.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"

namespace Korva::AppEngine {

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler* handler, const CTemplateNode& node)
    : m_handler(handler), m_node(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

bool CParsedTemplateNodeInstance::PlayChildren(const Containers::IConstNamedAttributes& parameters)
{
  // A child that suspends again stays in m_current, which also keeps the loop below from starting
  // its next sibling.
  if (m_current != nullptr && m_current->Play(parameters))
    m_current.reset();
  const auto& children = m_node.GetChildren();
  // A null instance lets the loop go on. The position moves on before a child suspends: if the
  // second of three does, it is already 2, the index of the third.
  while (m_current == nullptr && m_position < children.size())
    m_current.reset(children[m_position++]->CreateInstance(parameters, m_handler));
  return m_current == nullptr;
}

bool CParsedTemplateNodeInstance::Play(const Containers::IConstNamedAttributes& parameters)
{
  if (!m_started)
  {
    m_started = true;
    // The handler's results are its own business: the parser folds them into
    // its success flag.
    Containers::CNamedAttributes attributes(m_node.GetAttributes());
    // Works on a copy, so the recorded attributes keep their variables for the next instance.
    SubstituteAttributeVariables(parameters, attributes, '$', kMaxSkinAttributeBytes);
    (void)m_handler->StartElement(m_node.GetName().c_str(), attributes);
  }
  // The end must wait for the last child, or content put in at a placeholder would land outside
  // the element.
  if (!PlayChildren(parameters))
    return false;
  (void)m_handler->EndElement(m_node.GetName().c_str());
  return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler* handler,
                                                                 CTemplateRootNode& root,
                                                                 const Containers::IConstNamedAttributes& attributes)
    : CParsedTemplateNodeInstance(handler, root), m_root(root), m_parameters(root.GetAttributes())
{
  // Set after the root's own attributes, which thus serve as defaults.
  ForEachAttribute(attributes, [this](const char* name, const char* value) { m_parameters.SetValue(name, value); });
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
  // The root must still exist when its instance is destroyed.
  m_root.ReleaseInstance();
}

char* CParsedTemplateRootNodeInstance::ExpandParameters(const char* text) const
{
  // Null text is expanded as an empty string.
  Core::CCharString expanded(text != nullptr ? text : "");
  SubstituteVariables(m_parameters, expanded, '$', kMaxSkinAttributeBytes);
  return expanded.Detach();
}

IParsedTemplate& CParsedTemplateRootNodeInstance::GetTemplate() const
{
  return m_root;
}
} // namespace Korva::AppEngine
