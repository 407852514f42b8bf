// GROUP: existing model objects gathered under member names, by identifier
// or by a "*" pattern that keeps following the model.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CGroupModelListener.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/CObjectsGroup.h"

#include <optional>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;

// Connects a pattern's listener at the link stage, once every object of the
// section exists.
class CConnectGroupListener : public Core::TIReturnCommand<bool>
{
public:
  explicit CConnectGroupListener(CGroupModelListener& listener) : m_listener(listener) {}
  bool Execute() override { return m_listener.Connect(); }

private:
  CGroupModelListener& m_listener; // owned by the model
};

std::vector<std::string> SplitList(const char* text)
{
  std::vector<std::string> pieces;
  if (text == nullptr || *text == '\0')
    return pieces;
  const std::string list = text;
  std::string::size_type start = 0;
  while (true)
  {
    const std::string::size_type end = list.find(';', start);
    pieces.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return pieces;
    start = end + 1;
  }
}
} // namespace

bool CSkinModelFactory::CreateGroup(const Attributes& attributes)
{
  const char* idText = attributes.GetValue("id");
  const std::string id = idText != nullptr ? idText : "";
  if (id.empty())
  {
    Error("Cannot create group, id field is empty.");
    return false;
  }
  if (!GetExposure().IsExposed(id.c_str()))
    return true;
  CSkinModel& target = GetModel();
  auto* group = new DataModel::CObjectsGroup();
  bool result = ReadObjectInfoAttributes(group->GetWritableInfo(), attributes, "", m_log);
  // A group the dictionary refuses (its identifier taken) stays with the
  // model, empty: members given to it would outlive their entries, which
  // the model deletes before the objects it owns.
  if (!target.AddObjectsGroup(id.c_str(), group, &GetExposure(), 1))
    return false;
  const std::vector<std::string> ids = SplitList(attributes.GetValue("object_ids"));
  const std::vector<std::string> aliases = SplitList(attributes.GetValue("object_aliases"));
  for (size_t i = 0; i < ids.size(); ++i)
  {
    std::optional<std::string> alias;
    if (i < aliases.size())
    {
      if (aliases[i].empty())
      {
        Error("Cannot create group with empty alias.");
        result = false;
      }
      else
        alias = aliases[i];
    }
    const std::string& member = ids[i];
    if (member.find('*') == std::string::npos)
    {
      using CAdd = TConnectByRefWithIdCommand<DataModel::CObjectsGroup, Runtime::IDynamicObject, bool,
                                              Runtime::IDynamicObject*>;
      AddLinkCommand(new CAdd(GetObjects(), group, &DataModel::CObjectsGroup::AddObject, member.c_str(),
                              alias ? alias->c_str() : nullptr));
      continue;
    }
    auto* listener = new CGroupModelListener(GetObjects(), *group, member.c_str(),
                                             alias ? alias->c_str() : member.c_str());
    target.AddDisconnectHandler(listener, 1);
    AddLinkCommand(new CConnectGroupListener(*listener));
  }
  RecordValueObjectFlags(attributes, id.c_str());
  return result;
}

void CSkinModelFactory::RegisterGroupHandlers()
{
  m_parser->AddStartElementHandler("GROUP", new CStart(this, &CSkinModelFactory::CreateGroup));
}
} // namespace Korva::AppEngine
