// WORKER_MODEL: a model file built into a model of its own that lives on its
// own message-loop thread, and whose exported objects the current model
// reaches through multi-thread proxies.
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/CWorkerSkinModel.h"
#include "Korva/AppEngine/SkinModel/ModelImport.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Events/ICommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;

// Activates the worker on its own thread once the current model is built;
// returns at once.
class CWorkerModelPostBuildCommand : public Core::TIReturnCommand<bool>
{
public:
  explicit CWorkerModelPostBuildCommand(CWorkerSkinModel& worker) : m_worker(worker) {}
  bool Execute() override
  {
    m_worker.Start();
    return true;
  }

private:
  CWorkerSkinModel& m_worker; // owned by the current model
};

// The ";"-separated identifiers of text, empty pieces skipped.
std::vector<std::string> SplitIds(const char* text)
{
  std::vector<std::string> ids;
  std::string current;
  for (const char* at = text != nullptr ? text : "";; ++at)
  {
    if (*at == ';' || *at == '\0')
    {
      if (!current.empty())
        ids.push_back(current);
      current.clear();
      if (*at == '\0')
        return ids;
      continue;
    }
    current += *at;
  }
}
} // namespace

bool CSkinModelFactory::ImportModelsIntoWorker(CSkinModel& worker, const char* modelIds)
{
  for (const std::string& id : SplitIds(modelIds))
  {
    auto* model = GetTypedObject<ISkinModel>(GetObjects(), id.c_str(), true);
    auto* concrete = dynamic_cast<CSkinModel*>(model);
    if (concrete == nullptr || !ImportThreadedModel(worker, *concrete, &worker.GetExposure()))
      return false;
  }
  return true;
}

bool CSkinModelFactory::StartWorkerModel(const Attributes& attributes)
{
  if (attributes.GetValue("src") == nullptr)
  {
    Error("cannot create worker model, src field is empty");
    return false;
  }
  const std::unique_ptr<char[]> path(GetPathAttribute(attributes, "src", m_parser->GetBaseFolder()));
  const std::string file = path != nullptr ? path.get() : "";
  // Refused, the worker is left out and the load goes on.
  if (!m_parser->AcceptNamedFile(file.c_str()))
    return true;
  auto worker = std::make_unique<CWorkerSkinModel>();
  // A negative priority keeps the building thread's scheduling: the default.
  if (!worker->GetLoop().Start(-1.0F))
  {
    Error("cannot create worker model, its thread could not start");
    return true;
  }
  CSkinModel& model = worker->GetModel();
  {
    CSkinParser parser(m_log);
    // The worker's documents read where the skin's may.
    for (const std::string& folder : m_parser->GetConfinement().GetFolders())
      parser.AddAllowedFolder(folder.c_str());
    CSkinModelFactory factory(m_log, &parser, &model, nullptr);
    // Duplicate identifiers of the worker's build go to the shared log.
    model.SetMessageLog(m_log);
    if (factory.PreParseModel(file.c_str()) &&
        ImportModelsIntoWorker(model, attributes.GetValue("imported_models")) && factory.ParseModel(file.c_str(), true))
    {
      if (const char* id = attributes.GetValue("id"))
        model.SetName(id);
      // Kept even when an identifier of the import was taken: the proxies
      // made before it point into the worker, which must outlive them.
      CWorkerSkinModel& held = *worker;
      GetModel().AddDisconnectHandler(worker.release(), 1);
      (void)ImportThreadedModel(GetModel(), model, &GetExposure());
      AddPostBuildCommand(new CWorkerModelPostBuildCommand(held));
    }
    model.SetMessageLog(nullptr);
  }
  return true;
}

void CSkinModelFactory::RegisterWorkerModelHandlers()
{
  m_parser->AddStartElementHandler("WORKER_MODEL", new CStart(this, &CSkinModelFactory::StartWorkerModel));
}
} // namespace Korva::AppEngine
