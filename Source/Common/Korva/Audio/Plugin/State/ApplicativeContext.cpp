/*
 * Classifies a document by the text its attributes hold under one key, through a lookup and a
 * comparison that both accept null.
 */
#include "Korva/Audio/Plugin/State/ApplicativeContext.h"

#include <cstring>

#include "Korva/Containers/IConstNamedAttributes.h"

namespace Korva::Audio::Plugin {

namespace {

const char* ContextOf(const Containers::IConstNamedAttributes* context)
{
  return context != nullptr ? context->GetValue(kApplicativeContextKey) : nullptr;
}

bool SameText(const char* a, const char* b)
{
  // Two nulls match and one null matches no text; strcmp runs only on two non-null pointers.
  return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

} // namespace

bool IsInitContext(const Containers::IConstNamedAttributes* context)
{
  return context != nullptr && SameText(ContextOf(context), kInitContext);
}

bool IsPresetContext(const Containers::IConstNamedAttributes* context)
{
  return context != nullptr && SameText(ContextOf(context), kPresetContext);
}

bool IsUndoContext(const Containers::IConstNamedAttributes* context)
{
  return context != nullptr && SameText(ContextOf(context), kUndoContext);
}

bool SameApplicativeContext(const Containers::IConstNamedAttributes* a, const Containers::IConstNamedAttributes* b)
{
  // Attributes whose value is null therefore equal missing attributes, while "Preset" against
  // missing ones differs.
  return SameText(ContextOf(a), ContextOf(b));
}

} // namespace Korva::Audio::Plugin
