#pragma once

namespace Korva::AngelScriptEngine {

// What an engine's scripts may reach outside the engine. Scripts come with
// skins, models and presets, which are shared and downloaded files, so an
// engine grants neither unless its owner asks (the skin parser's build-time
// engine never does).
struct CScriptPermissions
{
  // "system": shell commands.
  bool shellCommands = false;
  // The SDK's "file" and file-system add-ons, and the XML add-on's
  // "XmlParseFile" and "XmlWriteFile".
  bool files = false;
};

} // namespace Korva::AngelScriptEngine
