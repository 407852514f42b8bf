#pragma once

#include "Korva/AppEngine/CustomActions/ICustomActionFactory.h"

#include <memory>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
using CNamedActionFactories = std::vector<std::pair<const char*, std::unique_ptr<ICustomActionFactory>>>;

// The action types of skins' GUIs, by the names skins declare them under
// ("DisplayFileOpenDialog", "CopyObject", "OpenUrl", ...), one new factory
// each, for the skin model factory to register and own.
CNamedActionFactories MakeGUIActionFactories();
// The model action types ("Sequence", "ScanDirectory", "LoadURL" and
// "LoadUrl").
CNamedActionFactories MakeModelActionFactories();
} // namespace Korva::AppEngine
