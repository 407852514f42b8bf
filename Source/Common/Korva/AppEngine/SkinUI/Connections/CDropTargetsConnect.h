#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <string>
#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::GUI {
class IWidgetBase;
} // namespace Korva::GUI

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
class CModelDropTargetCapture;
class CSkinModel;
class IConstAppObjectsDictionary;

// The deferred connection of a widget's drop target: once the model is
// complete, each identifier of "drop_target_ids" (with the entry of
// "drop_applicative_types" at the same place, else the last one given)
// becomes an object the target takes dropped data into, within the "alive"
// parameter's gesture when one is named, and the target is attached to the
// widget. An empty list attaches a target that takes nothing. An unknown
// identifier is reported. The receivers belong to the skin model, as the
// target does. GUI thread.
class CDropTargetsConnect : public Core::TIReturnCommand<bool>
{
public:
  // None is owned; the target and the widget must outlive the command.
  CDropTargetsConnect(CSkinModel& model, const IConstAppObjectsDictionary& objects, Core::IMessageLog* log,
                      CModelDropTargetCapture& target, GUI::IWidgetBase& widget, const char* ids,
                      const char* applicativeTypes, const char* context, const char* alive);

  // Dropped files too ("drop_file_types" given): each object also takes a
  // file, its path and name going into the strings at the same place of
  // the ';'-separated id lists (else the last), relative to the
  // ';'-separated root folders.
  void SetFileOptions(const char* types, const char* pathIds, const char* nameIds, const char* roots);

  bool Execute() override;

private:
  void Error(const std::string& text) const;
  bool AddFileReceiver(Runtime::IDynamicObject& object, std::size_t index, const std::vector<std::string>& types,
                       DataModel::ICaptureParam* alive);

  CSkinModel& m_model;
  const IConstAppObjectsDictionary& m_objects;
  Core::IMessageLog* m_log;
  CModelDropTargetCapture& m_target;
  GUI::IWidgetBase& m_widget;
  std::string m_ids;
  std::string m_applicativeTypes;
  std::string m_context;
  std::string m_alive;
  bool m_takesFiles = false;
  std::string m_fileTypes;
  std::string m_filePathIds;
  std::string m_fileNameIds;
  std::string m_fileRoots;
};
} // namespace Korva::AppEngine
