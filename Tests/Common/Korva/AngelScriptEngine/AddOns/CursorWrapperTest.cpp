/*
 * Runs small scripts against the GUI add-on and checks both what they return and what they ask of
 * the GUI. A fake input state supplies keys, buttons and mouse position, and logs cursor requests,
 * cursor changes and cursor deletions in order. The fixture installs it before the add-on is
 * required and removes it when the test ends. The parameterised tests run once for each script
 * call form, and a last test runs with no input state at all.
 */
#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/AddOns/CursorWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

// The GUI's input state as a test sets it, recording what the add-on asks.
class CFakeInputState : public IScriptInputState
{
public:
  class CFakeCursor : public IScriptCursor
  {
  public:
    CFakeCursor(CFakeInputState& owner, std::string name, bool native)
        : m_owner(owner), m_name(std::move(name)), m_native(native)
    {}
    // Logs the deletion in the owner, so the owner must outlive its cursors.
    ~CFakeCursor() override { m_owner.deleted.push_back(m_name); }
    // The cursor serves as its own native handle. The pointer comes from a CFakeCursor, so
    // SetCurrentCursor can cast it back to exactly that type.
    const void* GetNativeCursor() const override { return m_native ? this : nullptr; }
    const std::string& GetName() const { return m_name; }

  private:
    CFakeInputState& m_owner;
    std::string m_name;
    bool m_native;
  };

  // The enum value is the bit number, so a test presses a key by setting 1u << key.
  bool IsModifierKeyDown(EModifierKey key) const override { return (keys >> key) & 1u; }
  std::uint32_t GetPressedMouseButtons() const override { return buttons; }
  void GetMouseScreenPosition(int& x, int& y) const override
  {
    x = mouseX;
    y = mouseY;
  }
  IScriptCursor* CreateSystemCursor(int kind) const override
  {
    asked.push_back("kind " + std::to_string(kind));
    // Kind 13 yields a cursor object without a native handle, which separates "no cursor" from "a
    // cursor that can't be set". The const_cast is needed because the cursor logs its deletion in
    // a list that isn't mutable.
    return new CFakeCursor(const_cast<CFakeInputState&>(*this), "kind " + std::to_string(kind), kind != 13);
  }
  IScriptCursor* CreateResourceCursor(const char* name) const override
  {
    // The request is logged before the name is judged, so a failed load still shows up in the
    // list.
    asked.push_back(std::string("resource ") + name);
    if (std::string(name) == "missing.png")
      return nullptr;
    return new CFakeCursor(const_cast<CFakeInputState&>(*this), name, true);
  }
  void SetCurrentCursor(const void* nativeCursor) const override
  {
    current.push_back(static_cast<const CFakeCursor*>(nativeCursor)->GetName());
  }

  unsigned keys = 0;
  std::uint32_t buttons = 0;
  int mouseX = 0;
  int mouseY = 0;
  mutable std::vector<std::string> asked;
  mutable std::vector<std::string> current;
  std::vector<std::string> deleted;
};

class CursorWrapperTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  CursorWrapperTest() : script(GetParam())
  {
    SetScriptInputState(&input);
    // EXPECT rather than ASSERT, since ASSERT returns from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(script.engine.RequireAddOn("Kv::GUI"));
  }
  ~CursorWrapperTest() override { SetScriptInputState(nullptr); }

  // Declared before the script fixture and so destroyed after it: cursors released as the engine
  // goes down can still write to the deletion log.
  CFakeInputState input;
  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, CursorWrapperTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

TEST_P(CursorWrapperTest, ScriptsReadTheKeysAndTheMouse)
{
  // The four answers come in the order Alt, Shift, Cmd, Ctrl; the option key is read as Alt.
  const std::string keys = R"(return "" + Kv::Keyboard::IsAltKeyDown() + Kv::Keyboard::IsShiftKeyDown() +
                                     Kv::Keyboard::IsCmdKeyDown() + Kv::Keyboard::IsCtrlKeyDown();)";
  EXPECT_EQ(script.Evaluate(keys), "falsefalsefalsefalse");
  input.keys = 1u << IScriptInputState::kShift | 1u << IScriptInputState::kControl;
  EXPECT_EQ(script.Evaluate(keys), "falsetruefalsetrue");
  input.keys = 1u << IScriptInputState::kOption | 1u << IScriptInputState::kCommand;
  EXPECT_EQ(script.Evaluate(keys), "truefalsetruefalse");

  // Bits 0 and 2 are set, so buttons 0 to 3 read "1010", and index 32 wraps to button 0, which is
  // down.
  input.buttons = 0b101;
  input.mouseX = 12;
  input.mouseY = 34;
  EXPECT_EQ(script.Evaluate(R"(
    string down;
    for (uint i = 0; i < 4; i++) down += Kv::Mouse::IsButtonDown(i) ? "1" : "0";
    // The index wraps at 32.
    down += Kv::Mouse::IsButtonDown(32) ? " 32" : " -";
    return down + " " + Kv::Mouse::GetXPosition() + "," + Kv::Mouse::GetYPosition();)"),
            "1010 32 12,34");
}

TEST_P(CursorWrapperTest, LoadCursorChoosesSystemKindsAndResources)
{
  EXPECT_EQ(script.Evaluate(R"(
    string made;
    array<string> names = {"system::normal", "system::hand", "system::Hand", "system::wait", "system::Ibeam",
                           "system::open_hand", "system::bogus", "arrow.png", "missing.png"};
    for (uint i = 0; i < names.length(); i++) made += (Kv::Mouse::LoadCursor(names[i]) is null) ? "-" : "c";
    return made;)"),
            "cc-ccc-c-");
  // "system::Hand" and "system::bogus" are missing here: system names are case-sensitive, and
  // unknown ones are refused without asking the GUI. The six cursors made are the five kinds and
  // arrow.png.
  EXPECT_EQ(input.asked, (std::vector<std::string>{"kind 0", "kind 1", "kind 3", "kind 12", "kind 13",
                                                   "resource arrow.png", "resource missing.png"}));
  // Every cursor made went with its last handle.
  EXPECT_EQ(input.deleted.size(), 6u);
}

TEST_P(CursorWrapperTest, SetCursorChangesOnlyToNativeCursors)
{
  EXPECT_EQ(script.Evaluate(R"(
    Kv::Mouse::Cursor@ hand = Kv::Mouse::LoadCursor("system::hand");
    Kv::Mouse::SetCursor(hand);
    Kv::Mouse::SetCursor(null);
    Kv::Mouse::SetCursor(Kv::Mouse::LoadCursor("system::open_hand"));
    Kv::Mouse::SetCursor(Kv::Mouse::LoadCursor("arrow.png"));
    return "set";)"),
            "set");
  // Neither null nor the cursor without a native handle reaches the GUI, so two changes remain.
  EXPECT_EQ(input.current, (std::vector<std::string>{"kind 1", "arrow.png"}));
  // The two cursors passed directly are deleted as soon as their calls are done; the hand is held
  // by a variable and goes last, at the end of the script.
  EXPECT_EQ(input.deleted, (std::vector<std::string>{"kind 13", "arrow.png", "kind 1"}));
}

// Without a GUI, scripts see nothing pressed and get no cursors.
TEST(CursorWrapper, WithoutAnInputStateNothingIsDown)
{
  // No input state is set here, and the fixture's destructor clears its own, so earlier tests
  // leave none behind.
  CScriptFixture script;
  ASSERT_TRUE(script.engine.RequireAddOn("Kv::GUI"));
  EXPECT_EQ(script.Evaluate(R"(return "" + Kv::Keyboard::IsCmdKeyDown() + Kv::Mouse::IsButtonDown(0) +
                                  Kv::Mouse::GetXPosition() + (Kv::Mouse::LoadCursor("system::hand") is null);)"),
            "falsefalse0true");
}

} // namespace
} // namespace Korva::AngelScriptEngine
