#include "Korva/AppEngine/HostingActions/CScanPluginsAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Platform/NativeGUI/INativeGUI.h"

namespace Korva::AppEngine::HostingActions {
namespace {
// The time one plug-in file may take in the child before the child is ended
// and the file counted as hung: without a limit a plug-in that never
// returns from its entry point holds the scan, and every later one, for
// good. Generous, since large instruments take long to open; a file that
// hangs costs three tries of it before it is given up.
constexpr double kPluginTimeLimitSeconds = 60.0;
} // namespace

CScanPluginsAction::CScanPluginsAction(std::string outputFolder) : m_outputFolder(std::move(outputFolder)) {}

bool CScanPluginsAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  // A skin without preferences (the product's own) is no fault: the scan
  // then takes the system's VST folders. Only a "global" of the wrong kind
  // is reported.
  if (model.GetObject("global") == nullptr)
    return true;
  m_globals = GetTypedObject<Runtime::INamedObjectsFactory>(model, "global", GetMessageLog(), ObjectKinds::kObject);
  return m_globals != nullptr;
}

std::string CScanPluginsAction::GetVSTFoldersToScan() const
{
  std::string paths = ReadVSTPaths();
  // Without folders of the preferences the child would make no VST pass at
  // all; the VST host's own search folders are where VST plug-ins are.
  if (paths.empty())
    if (const auto* vst = Audio::PluginHost::GetScanPluginFormat(Audio::PluginHost::EScanFormat::kVST);
        vst != nullptr && vst->GetDefaultFolders() != nullptr)
      paths = vst->GetDefaultFolders();
  return paths;
}

std::string CScanPluginsAction::ReadVSTPaths() const
{
  if (m_globals == nullptr)
    return "";
  for (const char* name : {"vst_plugins_paths_x64", "vst_plugins_path"})
  {
    void* object = m_globals->CreateObject(name, DataModel::Ids::kIConstCaptureString, nullptr);
    if (object == nullptr)
      continue;
    auto* paths = static_cast<DataModel::IConstCaptureString*>(object);
    const std::string text = paths->GetValue() != nullptr ? paths->GetValue() : "";
    (void)m_globals->ReleaseObject(object, DataModel::Ids::kIConstCaptureString);
    return text;
  }
  return "";
}

void CScanPluginsAction::Execute()
{
  m_launcher.Stop();
  // Inside a host the scanner would be a program of the host's process, or
  // every installed plug-in would run in it: the standalone program scans.
  if (!CanStartInThisProcess())
  {
    if (Core::IMessageLog* log = GetMessageLog(); log != nullptr)
      log->AddMessage(Core::IMessageLog::kError,
                      "Scan Plug-Ins: the plug-ins were not scanned: a plug-in inside a host starts no programs; "
                      "scan them in the standalone program.",
                      0);
    return;
  }
  const Audio::PluginHost::SPluginScanProgram program =
      m_programGiven ? m_program : Audio::PluginHost::FindPluginScanProgram(m_dataFolder.c_str());
  if (program.path.empty())
  {
    if (Core::IMessageLog* log = GetMessageLog(); log != nullptr)
      log->AddMessage(Core::IMessageLog::kError,
                      "Scan Plug-Ins: no scanner program was found (\"RunLib\"); the plug-ins were not scanned.", 0);
    return;
  }
  m_launcher.SetProgram(program);
  m_launcher.SetOutputFolder(m_outputFolder.c_str());
  m_launcher.SetVSTPaths(GetVSTFoldersToScan().c_str());
  m_launcher.SetPluginTimeLimit(kPluginTimeLimitSeconds);
  // The child's progress window belongs to the window the user asked from.
  m_launcher.SetOwnerWindow(Platform::NativeGUI::GetNativeGUI().GetDialogOwnerHandle());
  m_launcher.SetMessageLog(GetMessageLog());
  m_launcher.Start();
}

bool CScanPluginsAction::CanStartInThisProcess()
{
  return System::OwnsTheProcess();
}

ICustomAction* CScanPluginsActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  return new CScanPluginsAction(AttributeText(attributes, "scanner_output_path"));
}

} // namespace Korva::AppEngine::HostingActions
