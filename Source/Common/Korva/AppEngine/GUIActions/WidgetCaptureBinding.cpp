/*
 * Looks up the skin's widget and its two capture actions by fixed identifiers and runs those
 * actions on request. Bind has to come before BeginCapture and EndCapture, which otherwise do
 * nothing.
 */
#include "Korva/AppEngine/GUIActions/WidgetCaptureBinding.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::AppEngine::GUIActions {
namespace {
// The interface id and the cast both come from the same I, which keeps the cast valid. A missing
// object and a missing interface both give null.
template <class I>
I* FindQuietly(IAppModelConnect& model, const char* id)
{
  Runtime::IDynamicObject* object = model.GetObject(id);
  return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                           : nullptr;
}
} // namespace

// Only forgets the pointers; the objects belong to the model.
void WidgetCaptureBinding::Clear()
{
  widget = nullptr;
  beginCapture = nullptr;
  endCapture = nullptr;
}

bool WidgetCaptureBinding::Bind(IAppModelConnect& model)
{
  beginCapture = FindQuietly<DataModel::Objects::IConstAction>(model, kBeginCaptureId);
  endCapture = FindQuietly<DataModel::Objects::IConstAction>(model, kEndCaptureId);
  widget = nullptr;
  widget = FindQuietly<GUI::IWidget>(model, kWidgetId);
  return true;
}

void WidgetCaptureBinding::BeginCapture() const
{
  if (beginCapture != nullptr)
    beginCapture->Execute();
}

void WidgetCaptureBinding::EndCapture() const
{
  if (endCapture != nullptr)
    endCapture->Execute();
}

} // namespace Korva::AppEngine::GUIActions
