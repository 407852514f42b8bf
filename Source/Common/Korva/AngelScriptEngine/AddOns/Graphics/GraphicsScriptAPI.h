#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptPermissions.h"

namespace Korva::AngelScriptEngine {

// Registers the 2D drawing API in the namespace "Kv::Graphics" (enumerations,
// the value types "XYCoordinates" and "Rectangle", "Bitmap", the facets of a
// draw surface, patterns and "Context", with "LoadImageFile",
// "SaveImageFile", "CreateBitmap" and "GetCurrentContext") and sets the
// default namespace back to the global one. Once per engine: the engine's
// add-on flag sees to that (CASEngine::RequireAddOn).
//
// "LoadImageFile" and "SaveImageFile" read and write any path, so they exist
// only where the owner grants files (as the XML add-on's file functions).
void RegisterGraphicsScriptAPI(AngelScript::asIScriptEngine* engine, const CScriptPermissions& permissions);

} // namespace Korva::AngelScriptEngine
