#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <string>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {
class IAppModelConnect;
} // namespace Korva::AppEngine

namespace Korva::AppEngine::HostingActions {

// The attribute's text, "" when absent.
std::string AttributeText(const Containers::IConstNamedAttributes& attributes, const char* name);

// A model action by id ("gui.BeginCapture"), reported as missing or of the
// wrong kind like every other lookup.
DataModel::Objects::IConstAction* FindModelAction(IAppModelConnect& model, const char* id, Core::IMessageLog* log);

// Shows a mode in its status parameter, one capture: the parameter's
// maximum when on, its minimum when off. Nothing when param is null.
void ShowMode(DataModel::ICaptureParam* param, bool on);

} // namespace Korva::AppEngine::HostingActions
