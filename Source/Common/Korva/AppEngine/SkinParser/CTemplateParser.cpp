/*
 * Turns a run of start and end calls into template trees and keeps them by name. StartTemplate
 * files a new root in the map and puts it on the stack of open nodes; StartElement adds a child to
 * the node on top and makes it the new top, EndElement takes it off, and EndTemplate takes off the
 * root. The map owns the trees while the stack only points into them. With an empty stack nothing
 * is recorded, though nested definitions are still counted. The map can also be saved to a stream
 * and read back.
 */
#include "Korva/AppEngine/SkinParser/CTemplateParser.h"

#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TSerializableNamedValue.h"

#include <algorithm>

namespace Korva::AppEngine {

IParsedTemplate* CTemplateParser::CTemplatesMap::Find(const char* name) const
{
  return FindRoot(name);
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::FindRoot(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_templates.find(name);
  return found != m_templates.end() ? found->second.get() : nullptr;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Detach(const char* name)
{
  if (name == nullptr)
    return nullptr;
  const auto found = m_templates.find(name);
  if (found == m_templates.end())
    return nullptr;
  // Released before the erase, which would otherwise destroy the template being handed out.
  CTemplateRootNode* root = found->second.release();
  m_templates.erase(found);
  return root;
}

bool CTemplateParser::CTemplatesMap::Add(std::unique_ptr<CTemplateRootNode> root)
{
  // try_emplace leaves root alone when the name is taken, so the rejected tree is destroyed with
  // the parameter.
  return m_templates.try_emplace(root->GetName(), std::move(root)).second;
}

CTemplateParser::CTemplateParser(const char* templateElementName, const char* innerContentName, Core::IMessageLog* log)
    : m_log(log), m_templateElementName(templateElementName != nullptr ? templateElementName : ""),
      m_innerContentName(innerContentName != nullptr ? innerContentName : "")
{
}

CTemplateParser::~CTemplateParser() = default;

void CTemplateParser::Report(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(type, text.c_str(), 0);
}

bool CTemplateParser::StartTemplate(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr)
  {
    Report(Core::IMessageLog::kError, "id attribute missing in template definition.");
    return m_log == nullptr;
  }
  if (CreateTemplate(id, attributes))
    return true;
  Report(Core::IMessageLog::kError, std::string("'") + id + "': template already defined.");
  return m_log == nullptr;
}

bool CTemplateParser::CreateTemplate(const char* id, const Containers::IConstNamedAttributes& attributes)
{
  Containers::CNamedAttributes defaults(attributes);
  // The id names the template and must not turn up among its parameter defaults.
  defaults.RemoveValue("id");
  auto root = std::make_unique<CTemplateRootNode>(id, defaults);
  CTemplateRootNode* added = root.get();
  // After a refused Add the tree is gone and the plain pointer dangles, so it goes on the stack
  // only on success.
  if (!m_templates.Add(std::move(root)))
    return false;
  m_recording.push_back(added);
  return true;
}

bool CTemplateParser::EndTemplate()
{
  if (!m_recording.empty())
    m_recording.pop_back();
  m_innerContentUsed = false;
  return true;
}

void CTemplateParser::StartElement(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  // Counted even when nothing is recorded, because EndElement counts down without looking at the
  // stack; the two must stay paired.
  if (m_templateElementName == name)
    ++m_nestingCount;
  if (m_recording.empty())
    return;
  bool contentNode = false;
  // Inside a nested definition the placeholder belongs to that definition, so here it is recorded
  // as a plain element.
  if (!m_innerContentName.empty() && m_innerContentName == name && m_nestingCount == 0)
  {
    // Without a log each placeholder becomes a content node; with one, a second is reported and
    // recorded as a plain element.
    if (!m_innerContentUsed || m_log == nullptr)
    {
      contentNode = true;
      m_innerContentUsed = true;
    }
    else
      Report(Core::IMessageLog::kWarning, m_innerContentName + ": cannot be used multiple times within a TEMPLATE");
  }
  CTemplateNode& node = m_recording.back()->AddChild(std::make_unique<CTemplateNode>(name, attributes, contentNode));
  m_recording.push_back(&node);
}

// The end of the recording itself must go to EndTemplate: StartTemplate does not count the root,
// so passing its end here would bring the count to -1. A nested definition takes the count from 0
// to 1 in StartElement and back to 0 here.
bool CTemplateParser::EndElement(const char* name)
{
  if (!m_recording.empty())
    m_recording.pop_back();
  if (m_templateElementName != name)
    return false;
  --m_nestingCount;
  return true;
}

void CTemplateParser::Clear()
{
  m_templates.Clear();
  // The open nodes lie in the trees just destroyed, so the stack has to be emptied along with the
  // map.
  m_recording.clear();
  m_nestingCount = 0;
  m_innerContentUsed = false;
}

void CTemplateParser::CopyFrom(const CTemplateParser& other)
{
  Clear();
  // The names in other are unique and this map is empty by now, so no Add is refused.
  other.m_templates.ForEach([this](const CTemplateRootNode& root) { m_templates.Add(root.Clone()); });
}
} // namespace Korva::AppEngine

// Saved form -------------------------------------------------------------

namespace Korva::AppEngine {
namespace {
std::string ItemKey(int index)
{
  return "item" + std::to_string(index);
}

// A root node as the "value" of a saved item.
class CRootObject : public virtual Serialization::ISerializable
{
public:
  explicit CRootObject(CTemplateRootNode& root) : m_root(root) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_root.Write(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return m_root.Read(stream, 0); }

private:
  CTemplateRootNode& m_root;
};
using CItem = Serialization::TSerializableNamedPointer<CRootObject>;
} // namespace

bool CTemplateParser::CTemplatesMap::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // In name order, so that the saved form does not depend on the table's.
  std::vector<CTemplateRootNode*> sorted;
  for (const auto& [name, root] : m_templates)
    sorted.push_back(root.get());
  std::sort(sorted.begin(), sorted.end(),
            [](const CTemplateRootNode* a, const CTemplateRootNode* b) { return a->GetName() < b->GetName(); });
  if (!stream.WriteInt("itemsCount", static_cast<int>(sorted.size())))
    return false;
  for (std::size_t index = 0; index < sorted.size(); ++index)
  {
    CRootObject value(*sorted[index]);
    const CItem item(sorted[index]->GetName().c_str(), &value);
    if (!stream.WriteObject(ItemKey(static_cast<int>(index)).c_str(), item))
      return false;
  }
  return true;
}

bool CTemplateParser::CTemplatesMap::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  int count = 0;
  if (!stream.ReadInt("itemsCount", count) || count < 0 || count > kMaxSavedTemplates)
    return false;
  bool result = true;
  for (int index = 0; index < count; ++index)
  {
    auto root = std::make_unique<CTemplateRootNode>("", Containers::CNamedAttributes());
    CRootObject value(*root);
    CItem item(nullptr, &value);
    // An unreadable item ends the load, but templates added before it stay in the map.
    if (!stream.ReadObject(ItemKey(index).c_str(), item))
      return false;
    // The item's name is the template's; the node's own name follows it.
    auto named = std::make_unique<CTemplateRootNode>(item.GetName().GetString(), root->GetAttributes());
    named->TakeChildrenFrom(*root);
    // A nameless or already present item only spoils the result and the loop goes on: with "a" in
    // the map, a stream of "a" and "b" keeps the old "a", adds "b" and returns false.
    if (item.GetName().IsEmpty() || !Add(std::move(named)))
      result = false;
  }
  return result;
}
} // namespace Korva::AppEngine
