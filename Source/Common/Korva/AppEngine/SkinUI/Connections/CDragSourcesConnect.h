#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <string>
#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::GUI {
class IWidgetBase;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class CModelDragSourceCapture;
class CSkinModel;
class IConstAppObjectsDictionary;

// The deferred connection of a widget's drag source: once the model is
// complete, each identifier of "drag_source_ids" (with the entry of
// "drag_applicative_types" at the same place, else the last one given)
// becomes a piece of data the source offers, and the source is attached to
// the widget; blank identifiers are skipped. With reset on move, a drag
// that ends as a move resets each offered object to its default (the data
// has left it). Errors: "drag_source_ids string is empty", an unknown
// identifier, and "<id>: cannot use as drag source, object is not
// serializable.". The providers it makes belong to the skin model, as the
// source does. GUI thread.
class CDragSourcesConnect : public Core::TIReturnCommand<bool>
{
public:
  // None is owned; the source and the widget must outlive the command.
  CDragSourcesConnect(CSkinModel& model, const IConstAppObjectsDictionary& objects, Core::IMessageLog* log,
                      CModelDragSourceCapture& source, GUI::IWidgetBase& widget, const char* ids,
                      const char* applicativeTypes, const char* context, bool resetOnMove);

  bool Execute() override;

private:
  void Error(const std::string& text) const;

  CSkinModel& m_model;
  const IConstAppObjectsDictionary& m_objects;
  Core::IMessageLog* m_log;
  CModelDragSourceCapture& m_source;
  GUI::IWidgetBase& m_widget;
  std::string m_ids;
  std::string m_applicativeTypes;
  std::string m_context;
  bool m_resetOnMove;
};
} // namespace Korva::AppEngine
