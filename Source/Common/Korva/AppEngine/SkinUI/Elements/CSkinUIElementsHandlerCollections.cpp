// COLLECTION and FOREACH among a skin's widgets: the model factory makes the
// collection; its recorded content becomes GUI items (sub-skins of their
// own) at the element's end.
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"

#include <memory>

namespace Korva::AppEngine {

void CSkinUIElementsHandler::RegisterCollectionElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("COLLECTION", &H::StartCollection);
  AddEnd("COLLECTION", &H::EndCollection);
  AddStart("FOREACH", &H::StartForEach);
  AddEnd("FOREACH", &H::EndForEach);
}

// Opening a collection is left wholly to the model factory. The handler's own work comes at the
// end of the element, once the content has been recorded.
bool CSkinUIElementsHandler::StartCollection(const Attributes& attributes)
{
  return m_modelFactory.StartCollection(attributes);
}

bool CSkinUIElementsHandler::StartForEach(const Attributes& attributes)
{
  return m_modelFactory.StartForEach(attributes);
}

bool CSkinUIElementsHandler::EndCollection()
{
  return EndRepeated(false);
}

bool CSkinUIElementsHandler::EndForEach()
{
  return EndRepeated(true);
}

// Turns the recorded content into an item factory and leaves it pending with the model factory.
// The flag only chooses which of the two pending slots receives it.
bool CSkinUIElementsHandler::EndRepeated(bool forEach)
{
  // Null means there is no content to build items from, which counts as success.
  IParsedTemplate* content = m_parser->StopRecording(nullptr);
  if (content == nullptr)
    return true;
  CHandlerState state;
  GetState(state);
  // Items start from this level's state but not from its tooltip. Otherwise AttachTooltipText
  // could add an item's text to the tooltip of the surrounding skin. Only the local copy is
  // changed.
  state.parents.tooltip = nullptr;
  auto* factory = new CSkinUICollectionItemFactory(GetParentOrOwnSkinUI(), content, m_resources,
                                                   m_parser->CreateScopeSnapshot(m_modelFactory.GetCollectionImportFlags()),
                                                   state, m_log);
  return forEach ? m_modelFactory.SetPendingForEachItemFactory(factory)
                 : m_modelFactory.SetPendingCollectionItemFactory(factory);
}
} // namespace Korva::AppEngine
