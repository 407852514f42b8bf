/*
 * Resolves an identifier to an interface pointer in two steps, finding the object and then asking
 * it for the interface, with a separate message for each failure. Without a log the result is the
 * same, only silent.
 */
#include "Korva/AppEngine/CustomActions/GetTypedObject.h"

#include "Korva/Core/IMessageLog.h"

#include <string>

namespace Korva::AppEngine {
namespace {
void Report(Core::IMessageLog* log, const std::string& text)
{
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

std::string Text(const char* text)
{
  // Constructing a std::string from null is undefined behaviour, so null becomes empty text.
  return text != nullptr ? text : "";
}
} // namespace

void ReportUnknownObject(Core::IMessageLog* log, const char* id)
{
  Report(log, Text(id) + ": Unknown identifier (object does not exist).");
}

void ReportWrongObjectType(Core::IMessageLog* log, const char* id, const char* kindWord)
{
  Report(log, Text(id) + ": Unknown " + Text(kindWord) + " identifier (wrong object type).");
}

void* GetTypedObject(IAppModelConnect& model, const char* id, Core::IMessageLog* log, const char* kindWord,
                     const char* interfaceId)
{
  Runtime::IDynamicObject* object = model.GetObject(id);
  if (object == nullptr)
  {
    ReportUnknownObject(log, id);
    return nullptr;
  }
  // The header's template casts this untyped pointer straight to I, so interfaceId has to be the
  // id of that type.
  void* typed = object->GetInterface(interfaceId);
  if (typed == nullptr)
    ReportWrongObjectType(log, id, kindWord);
  return typed;
}
} // namespace Korva::AppEngine
