#include "Korva/AppEngine/SkinUI/CSkinUIElementsHandler.h"
namespace Korva::AppEngine { void CSkinUIElementsHandler::RegisterCollectionElements() {} }
