#pragma once

#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/Containers/CNamedAttributes.h"

#include <cstddef>
#include <memory>

namespace Korva::AppEngine {
class CTemplateNode;
class CTemplateRootNode;

// The playing state of one recorded node: its start has been emitted, the
// children before position have been played, and current is the child
// suspended at the placeholder (null when none). The node is not owned.
class CParsedTemplateNodeInstance
{
public:
  CParsedTemplateNodeInstance(IParserElementHandler* handler, const CTemplateNode& node);
  CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
  CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
  virtual ~CParsedTemplateNodeInstance();

  // Emits the start (first call), the children up to a placeholder, and the
  // end once every child has played; true when the node is complete.
  virtual bool Play(const Containers::IConstNamedAttributes& parameters);

protected:
  // Resumes the suspended child, then starts the next ones until one
  // suspends; true when every child is complete.
  bool PlayChildren(const Containers::IConstNamedAttributes& parameters);

  IParserElementHandler* m_handler;
  const CTemplateNode& m_node;

private:
  std::size_t m_position = 0;
  std::unique_ptr<CParsedTemplateNodeInstance> m_current;
  bool m_started = false;
};

// The inner-content placeholder: it suspends its parent once, and is
// complete when resumed.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
  using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
  bool Play(const Containers::IConstNamedAttributes&) override { return true; }
};

// One instantiation of a template: its parameters, and the body played
// without the root element itself.
class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public IParsedTemplateInstance
{
public:
  CParsedTemplateRootNodeInstance(IParserElementHandler* handler, CTemplateRootNode& root,
                                  const Containers::IConstNamedAttributes& attributes);
  ~CParsedTemplateRootNodeInstance() override;

  bool Play() override { return PlayChildren(m_parameters); }
  char* ExpandParameters(const char* text) const override;
  IParsedTemplate& GetTemplate() const override;
  const Containers::CNamedAttributes& GetParameters() const { return m_parameters; }

private:
  using CParsedTemplateNodeInstance::Play;

  CTemplateRootNode& m_root;
  Containers::CNamedAttributes m_parameters;
};
} // namespace Korva::AppEngine
