#pragma once

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Core/Text/CCharString.h"

#include <cmath>

namespace Korva::AppEngine::GUIActions {
// The typed lookup of an identifier read from the attributes: null without a
// report for an empty identifier (the object is not used); ok turns false
// when a named object was not found.
template <class I>
I* LookUpIfNamed(IAppModelConnect& model, const Core::CCharString& id, Core::IMessageLog* log, const char* kindWord,
                 bool& ok)
{
  if (id.IsEmpty())
    return nullptr;
  I* object = GetTypedObject<I>(model, id.GetString(), log, kindWord);
  ok = object != nullptr && ok;
  return object;
}

// A model value as an index; -1 for NaN and infinities.
inline int ValueToIndex(double value)
{
  return std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : -1;
}

// value set inside a capture of its own.
template <class T, class V>
void SetCaptured(T& object, V value)
{
  object.BeginCapture();
  object.SetValue(value);
  object.EndCapture();
}

// A normalised copy of a path.
Core::CCharString NormalizedPath(const char* path);
// Whether the folder part of path names an existing folder.
bool FolderPartExists(const Core::CCharString& path);
} // namespace Korva::AppEngine::GUIActions
