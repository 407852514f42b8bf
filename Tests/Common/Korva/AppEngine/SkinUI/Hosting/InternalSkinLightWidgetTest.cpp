// The root light widget of a skin widget: what its destruction releases, in
// which order, and what it leaves alone.
#include "Korva/AppEngine/SkinUI/Hosting/CInternalSkinLightWidget.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {

// Writes its name into the shared log when it is deleted, so the log shows which handlers were
// released and in what order. The log is held by reference and must outlive the command.
class CNamedCommand : public Core::ICommand
{
public:
  CNamedCommand(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~CNamedCommand() override { m_log.push_back(m_name); }
  void Execute() override {}

private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST(InternalSkinLightWidget, TeardownReleasesOwnedHandlersDefaultFirstAndLeavesItsParent)
{
  struct CCase
  {
    bool commandOwned;
    bool defaultOwned;
    std::vector<std::string> deleted;
  };
  // Each case lists the expected deletions in order. With both handlers owned, the default goes
  // before the command; with neither owned, the log stays empty.
  for (const CCase& test : {CCase{true, true, {"default", "command"}}, CCase{false, true, {"default"}},
                            CCase{true, false, {"command"}}, CCase{false, false, {}}})
  {
    // Declared before the borrowed command, whose destructor still writes to it at the end of the
    // pass, after the comparison.
    std::vector<std::string> log;
    CNamedCommand borrowedCommand(log, "borrowed");
    GUI::LightWidgets::CGraphicsLightWidget parent(new Graphics::C2DEmptyGraphics(true, false), true);
    {
      auto widget = std::make_unique<CInternalSkinLightWidget>();
      auto* command = new CNamedCommand(log, "command");
      auto* fallback = new CNamedCommand(log, "default");
      widget->GetSkinMouseTarget().GetRightClickSlot().Set(command, test.commandOwned ? 1 : 0);
      widget->GetSkinMouseTarget().GetDefaultRightClickSlot().Set(fallback, test.defaultOwned ? 1 : 0);
      parent.InsertChild(widget.get(), false, nullptr);
      // The log is compared right after this, before the deletes below add the names of handlers
      // that were not owned.
      widget.reset();
      EXPECT_EQ(log, test.deleted);
      std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(parent.GetChildren());
      children->Start();
      EXPECT_TRUE(children->IsDone()) << "a destroyed root leaves its parent";
      // A handler that was not owned is still the test's to delete. Had the widget released it as
      // well, this would be a double delete.
      if (!test.commandOwned)
        delete command;
      if (!test.defaultOwned)
        delete fallback;
    }
  }
  // Built and destroyed with nothing attached: nothing to release.
  std::vector<std::string> log;
  { CInternalSkinLightWidget widget; }
  EXPECT_TRUE(log.empty());
}
} // namespace
} // namespace Korva::AppEngine
