#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"

#include <memory>
#include <string>

namespace Korva::Runtime {
class INamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::AppEngine::HostingActions {

// "PluginHost::ScanPlugins", and the "Scan Plug-Ins..." entry of a cell's
// menu: scans the installed plug-ins into the scan records of the output
// folder in a child process (the program itself with "--RunLib", else the
// "RunLib" helper), started again while it fails, so that a plug-in that
// crashes while it is inspected takes only the child down, and one that
// hangs is ended by the child's time limit per file. The VST folders
// come from the preferences of the model's "global" object, else (a model
// without them, or none set) from the VST host's search folders. Without a child
// program the scan does not run and the message log says so: a plug-in that
// crashed the scan would take the host down with it. Inside a host (a
// process our program does not own, IProcessOwner.h) it never runs, for
// the same reason and because a guest starts no programs: the log says so.
//
// Threads: Connect, Disconnect, Execute and the destructor run on the skin
// model's thread; the launcher runs the children on a thread of its own and
// reports from there to the action's log, which in a model is the model's
// run log: it takes the messages to the model's thread. Execute returns at
// once; Disconnect leaves a running scan alone, the destructor stops it, so
// the launcher never reports after the model that owns the action is gone.
class CScanPluginsAction : public CBaseCustomAction
{
public:
  explicit CScanPluginsAction(std::string outputFolder);
  CScanPluginsAction(const CScanPluginsAction&) = delete;
  CScanPluginsAction& operator=(const CScanPluginsAction&) = delete;
  ~CScanPluginsAction() override = default;

  // False (and the log says so) only when the model's "global" object is
  // not the preferences; a model without one connects.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_globals = nullptr; }
  // Stops a scan still running and starts a new one.
  void Execute() override;
  // Whether a scan can start at all: only where our program owns the
  // process, so a menu inside a host offers no entry that can only refuse.
  // Any thread.
  static bool CanStartInThisProcess();

  // Where the child program is looked for besides the program itself: the
  // "bin" folder of this data folder.
  void SetDataFolder(std::string folder) { m_dataFolder = std::move(folder); }
  // The child to start (an empty path: none); by default found from the
  // data folder.
  void SetProgram(const Audio::PluginHost::SPluginScanProgram& program)
  {
    m_program = program;
    m_programGiven = true;
  }
  const std::string& GetOutputFolder() const { return m_outputFolder; }
  // The VST folders the preferences give ("" without them).
  std::string ReadVSTPaths() const;
  // The VST folders the child scans: the preferences', else the registered
  // VST scan format's default folders ("" without either).
  std::string GetVSTFoldersToScan() const;
  Audio::PluginHost::CPluginScanLauncher& GetLauncher() { return m_launcher; }

private:
  const std::string m_outputFolder;
  std::string m_dataFolder;
  Audio::PluginHost::SPluginScanProgram m_program;
  bool m_programGiven = false;
  Runtime::INamedObjectsFactory* m_globals = nullptr; // not owned
  Audio::PluginHost::CPluginScanLauncher m_launcher;
};

// Its one attribute: "scanner_output_path".
class CScanPluginsActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CScanPluginsActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Korva::AppEngine::HostingActions
