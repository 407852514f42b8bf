#pragma once

#include "Korva/Containers/IConstNamedAttributes.h"

namespace Korva::AppEngine {
class IParserElementHandler;
class IParsedTemplate;

// One play of a recorded template with its parameters. Play emits the body
// into the handler up to the inner-content placeholder (false: suspended
// there) or to its end (true); the next Play resumes after the placeholder.
class IParsedTemplateInstance
{
public:
  virtual bool Play() = 0;
  // A new[] copy of text with the instance's parameters substituted ('$').
  virtual char* ExpandParameters(const char* text) const = 0;
  virtual IParsedTemplate& GetTemplate() const = 0;
  virtual ~IParsedTemplateInstance() = default;
};

// A recorded element tree. An instance must not outlive its template.
class IParsedTemplate
{
public:
  // A new instance (the caller owns it) whose parameters are the template's
  // defaults overridden by attributes, playing into handler.
  virtual IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& attributes,
                                               IParserElementHandler* handler) = 0;
  // The instances alive now.
  virtual int GetInstanceCount() const = 0;
  virtual ~IParsedTemplate() = default;
};

// The templates of a recorder by name.
class IParsedTemplatesMap
{
public:
  virtual IParsedTemplate* Find(const char* name) const = 0;
  // Removes the template from the table and hands it to the caller; null
  // when there is none of that name.
  virtual IParsedTemplate* Detach(const char* name) = 0;
  virtual ~IParsedTemplatesMap() = default;
};
} // namespace Korva::AppEngine
