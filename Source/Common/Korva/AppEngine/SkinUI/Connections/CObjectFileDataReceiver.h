#pragma once

#include "Korva/AppEngine/GUIActions/CObjectFileLoader.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/DragDropInterfaces.h"
#include "Korva/System/Files/CPathList.h"

#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class IFileDropHandlers;

// Takes a file dropped on a skin widget into a model object: the object is
// loaded from the file, and the bound objects learn where it came from
// (its path, relative to the root folder it lies under, that folder's
// index, -1 under none, and its name without the extension).
//
// The dropped path is outside input. It is normalised before anything
// else, so ".." never climbs out of a root, and a root takes only paths
// below it at a path-element boundary ("/x/Presets" takes "/x/Presets/a",
// not "/x/PresetsOther/a"; letter case is not compared, as for the lists
// of roots written by hand). The object is always loaded from the full
// normalised path.
//
// File types are ","-separated patterns "*" + extension; empty or "*.*"
// takes every file; the extension is compared with its case. While a drag
// from another program only announces a file (X11 hands the data over at
// the drop), the drop is taken on trust and the type is checked when the
// file comes. A drop refused then, or a file the object could not be
// loaded from, is said in the message log (when set), with the file's
// name. The bound objects and the log are not owned. GUI thread.
//
// An object whose action takes dropped files (the load action of a cell,
// registered in the handlers given) gets the file through that action, so
// that a drop is the same load as a file chosen in the action's menu;
// other objects load it themselves. One file is taken a drop, the first:
// the others dropped with it are named in the log, also when the first is
// refused.
class CObjectFileDataReceiver : public virtual GUI::IClipboardDataReceiver
{
public:
  CObjectFileDataReceiver() = default;
  CObjectFileDataReceiver(const CObjectFileDataReceiver&) = delete;
  CObjectFileDataReceiver& operator=(const CObjectFileDataReceiver&) = delete;
  ~CObjectFileDataReceiver() override = default;

  GUIActions::CObjectFileLoader& GetLoader() { return m_loader; }
  void SetFileTypes(const char* types) { m_fileTypes = types != nullptr ? types : ""; }
  void SetRootPaths(const char* paths);
  void SetFilePathString(DataModel::ICaptureString* string) { m_pathString = string; }
  void SetFileNameString(DataModel::ICaptureString* string) { m_nameString = string; }
  void SetRootIndexParam(DataModel::ICaptureParam* param) { m_rootIndex = param; }
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
  void SetFileDropHandlers(const IFileDropHandlers* handlers) { m_handlers = handlers; }

  GUI::CFormatsIterator* CreateFormatsIterator() override;
  bool CanReceive(System::IClipboard& clipboard) override;
  bool Receive(System::IClipboard& clipboard) override;
  // Says in the log why the dropped item was not taken.
  void OnDropRefused(System::IClipboard& clipboard) override;

  // The type rule alone, for a path.
  bool AcceptsFile(const std::string& path) const;
  // The path made relative to the first root holding it; that root's index,
  // or -1 (the path is then only normalised).
  int FindRoot(std::string& path) const;

private:
  GUIActions::CObjectFileLoader m_loader;
  std::string m_fileTypes;
  System::CPathList m_roots;
  DataModel::ICaptureString* m_pathString = nullptr; // not owned
  DataModel::ICaptureString* m_nameString = nullptr; // not owned
  DataModel::ICaptureParam* m_rootIndex = nullptr;   // not owned
  Core::IMessageLog* m_log = nullptr;                // not owned
  const IFileDropHandlers* m_handlers = nullptr;     // not owned

  // Why the dropped file at path (normalised) cannot be taken here, with
  // its name; empty when it can.
  std::string RefusalOf(const std::string& path) const;
  void Refuse(const std::string& why) const;
  bool Load(const std::string& path);
  static std::string FilesNotUsed(System::IClipboard& clipboard);
  void NameFilesNotTaken(System::IClipboard& clipboard, const std::string& taken) const;
};
} // namespace Korva::AppEngine
