#pragma once

#include "Korva/AppEngine/SkinParser/CTemplateNode.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// Records element trees as templates. The parser holds three: one for
// TEMPLATE definitions (with the TEMPLATE_INNER_CONTENT placeholder), one for
// REPEAT bodies, and one while an element handler records content. The
// template element name lets a recorder tell a nested definition of its own
// kind from the element that closes the recording.
class CTemplateParser
{
public:
  // Saved form: "itemsCount", then "item0", "item1", ... in name order,
  // each with the string "name" and the object "value" (the root node).
  class CTemplatesMap : public IParsedTemplatesMap, public virtual Serialization::ISerializable
  {
  public:
    static constexpr int kMaxSavedTemplates = 10000;
    // Stops at the first template that cannot be written.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // Adds the templates read; stops with false at the first item that
    // cannot be read. A name already present keeps its template (false).
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    IParsedTemplate* Find(const char* name) const override;
    IParsedTemplate* Detach(const char* name) override;
    CTemplateRootNode* FindRoot(const char* name) const;
    // False (and nothing added) when the name is taken.
    bool Add(std::unique_ptr<CTemplateRootNode> root);
    void Clear() { m_templates.clear(); }
    int GetCount() const { return static_cast<int>(m_templates.size()); }
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
      for (const auto& [name, root] : m_templates)
        visit(*root);
    }

  private:
    std::unordered_map<std::string, std::unique_ptr<CTemplateRootNode>> m_templates;
  };

  // innerContentName may be null; log (not owned) may be null, and then the
  // recorder reports nothing.
  CTemplateParser(const char* templateElementName, const char* innerContentName, Core::IMessageLog* log);
  CTemplateParser(const CTemplateParser&) = delete;
  CTemplateParser& operator=(const CTemplateParser&) = delete;
  virtual ~CTemplateParser();

  // Begins recording the template named by "id"; false for a missing id or
  // a name already taken (with a log; true without one). Nothing of the body
  // is recorded after a failure.
  virtual bool StartTemplate(const Containers::IConstNamedAttributes& attributes);
  virtual bool EndTemplate();
  virtual void StartElement(const char* name, const Containers::IConstNamedAttributes& attributes);
  // True when name closed a nested element of the recorder's own kind.
  virtual bool EndElement(const char* name);
  virtual bool CreateTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);

  // Whether the open recording holds nothing but its root: the next end
  // closes the recording.
  bool HoldsOnlyRoot() const { return m_recording.size() == 1; }
  int GetNestingCount() const { return m_nestingCount; }

  void Clear();
  // Clears, then holds deep copies of other's templates.
  void CopyFrom(const CTemplateParser& other);
  CTemplatesMap& GetTemplates() { return m_templates; }
  const CTemplatesMap& GetTemplates() const { return m_templates; }

private:
  void Report(int type, const std::string& text) const;

  CTemplatesMap m_templates;
  Core::IMessageLog* m_log;
  // The open nodes, the template's root at the bottom; not owned.
  std::vector<CTemplateNode*> m_recording;
  std::string m_templateElementName;
  std::string m_innerContentName;
  bool m_innerContentUsed = false;
  int m_nestingCount = 0;
};
} // namespace Korva::AppEngine
