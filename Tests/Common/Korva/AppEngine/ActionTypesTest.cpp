// The action types under the names skins declare them with: each name makes
// its own kind of action, and each factory clones into the same kind.
#include "Korva/AppEngine/ActionTypes.h"

#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/AppEngine/GUIActions/CClipboardActions.h"
#include "Korva/AppEngine/GUIActions/CLaunchFileDialogAction.h"
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ModelActions/CSequenceAction.h"
#include "Korva/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace Korva::AppEngine {
namespace {
TEST(ActionTypes, EveryNameMakesItsOwnKindOfAction)
{
  Containers::CNamedAttributes attributes;
  // One set of attributes serves both lists of factories; the loop demands an action that is not
  // null from each name with it.
  attributes.SetValue("action_ids", "a");
  attributes.SetValue("url_string_id", "url");
  std::set<std::string> names;
  std::set<std::string> kinds;
  int count = 0;
  // The list that make returns is a temporary, which lives until its loop ends, so name and
  // factory may be used only inside the body.
  for (auto* make : {&MakeGUIActionFactories, &MakeModelActionFactories})
    for (auto& [name, factory] : make())
    {
      ++count;
      EXPECT_TRUE(names.insert(name).second) << name;
      std::unique_ptr<ICustomAction> action(factory->CreateAction(attributes));
      ASSERT_NE(action, nullptr) << name;
      std::unique_ptr<ICustomActionFactory> clone(factory->Clone());
      std::unique_ptr<ICustomAction> cloned(clone->CreateAction(attributes));
      EXPECT_EQ(typeid(*action), typeid(*cloned)) << name;
      kinds.insert(typeid(*action).name());
    }
  // With 18 names and two pairs that share a class, 18 - 2 = 16 kinds remain.
  EXPECT_EQ(count, 18);
  // The two object dialogs share a class; "LoadURL" and "LoadUrl" too.
  EXPECT_EQ(kinds.size(), 16u);
  // Hands out a clone because the factory it finds is destroyed with the temporary list. The
  // callers dereference the result at once, so wanted must be one of the listed names.
  const auto find = [](const char* wanted) {
    for (auto* make : {&MakeGUIActionFactories, &MakeModelActionFactories})
      for (auto& [name, factory] : make())
        if (std::string(name) == wanted)
          return std::unique_ptr<ICustomActionFactory>(factory->Clone());
    return std::unique_ptr<ICustomActionFactory>();
  };
  Containers::CNamedAttributes none;
  // The temporary pointer owns the action until the whole check has run, so the cast looks at a
  // live object, and its result is only compared with null.
  EXPECT_NE(dynamic_cast<GUIActions::CLaunchFileSaveDialogAction*>(
                std::unique_ptr<ICustomAction>(find("DisplayFileSaveDialog")->CreateAction(none)).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<GUIActions::CPasteObjectAction*>(
                std::unique_ptr<ICustomAction>(find("PasteObject")->CreateAction(none)).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CLoadURLAction*>(
                std::unique_ptr<ICustomAction>(find("LoadUrl")->CreateAction(attributes)).get()),
            nullptr);
}
} // namespace
} // namespace Korva::AppEngine
