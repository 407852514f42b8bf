/*
 * Fills two lists that pair the name of an action type with a newly made factory for it. Entry
 * builds each pair, and each call of the Make functions creates a separate set of factories, so
 * two callers never share one. The returned vector owns its factories; the names are plain
 * pointers to string literals, which live as long as the program.
 */
#include "Korva/AppEngine/ActionTypes.h"

#include "Korva/AppEngine/GUIActions/CClipboardActions.h"
#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"
#include "Korva/AppEngine/GUIActions/CLaunchFileDialogAction.h"
#include "Korva/AppEngine/GUIActions/CLaunchFolderSelectDialogAction.h"
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"
#include "Korva/AppEngine/GUIActions/COpenActions.h"
#include "Korva/AppEngine/GUIActions/CShowMessageBoxAction.h"
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ModelActions/CScanDirectoryAction.h"
#include "Korva/AppEngine/ModelActions/CSequenceAction.h"

namespace Korva::AppEngine {
namespace {
// Factory must derive from ICustomActionFactory: the pair's constructor turns the unique_ptr to
// the concrete class into one to the interface.
template <class Factory>
std::pair<const char*, std::unique_ptr<ICustomActionFactory>> Entry(const char* name)
{
  // The name is kept as a pointer and not copied, so pass a string literal or something that
  // outlives the list.
  return {name, std::make_unique<Factory>()};
}
} // namespace

CNamedActionFactories MakeGUIActionFactories()
{
  using namespace GUIActions;
  CNamedActionFactories factories;
  factories.push_back(Entry<CLaunchColorDialogActionFactory>("DisplayColorDialog"));
  factories.push_back(Entry<CLaunchFileOpenDialogActionFactory>("DisplayFileOpenDialog"));
  factories.push_back(Entry<CLaunchFileSaveDialogActionFactory>("DisplayFileSaveDialog"));
  factories.push_back(Entry<CLaunchFolderSelectDialogActionFactory>("DisplayFolderSelectDialog"));
  factories.push_back(Entry<CShowMessageBoxActionFactory>("DisplayMessageBox"));
  factories.push_back(Entry<COpenURLActionFactory>("OpenUrl"));
  factories.push_back(Entry<COpenDirectoryActionFactory>("OpenDirectory"));
  factories.push_back(Entry<CRemoveDirectoryActionFactory>("RemoveDirectory"));
  factories.push_back(Entry<CLaunchObjectLoadDialogActionFactory>("DisplayObjectLoadDialog"));
  factories.push_back(Entry<CLaunchObjectSaveDialogActionFactory>("DisplayObjectSaveDialog"));
  factories.push_back(Entry<CCopyObjectActionFactory>("CopyObject"));
  factories.push_back(Entry<CPasteObjectActionFactory>("PasteObject"));
  factories.push_back(Entry<CLoadObjectActionFactory>("LoadObject"));
  factories.push_back(Entry<CSaveObjectActionFactory>("SaveObject"));
  return factories;
}

CNamedActionFactories MakeModelActionFactories()
{
  using namespace ModelActions;
  CNamedActionFactories factories;
  factories.push_back(Entry<CSequenceActionFactory>("Sequence"));
  factories.push_back(Entry<CScanDirectoryActionFactory>("ScanDirectory"));
  factories.push_back(Entry<CLoadURLActionFactory>("LoadURL"));
  // The second spelling gets a factory object of its own, since a unique_ptr cannot be shared
  // between two entries.
  factories.push_back(Entry<CLoadURLActionFactory>("LoadUrl"));
  return factories;
}
} // namespace Korva::AppEngine
