/*
 * Checks the adapters between input events and their targets: wrappers that shift an event's
 * position or present a touch as a mouse event, a translator that turns one finger into a mouse
 * gesture, and targets that forward calls to a delegate. Fake events with fixed answers go in, and
 * a text log or a call counter shows what came out. The log also marks the left button's state, so
 * the order of the calls and the button at each are checked together.
 */
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/NativeTargets.h"
#include "Korva/GUI/TranslatedEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::GUI {
namespace {

class CFakeMouseEvent : public IMouseEvent
{
public:
  explicit CFakeMouseEvent(Core::C2DPoint position) : m_position(position) {}
  INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return m_position; }
  bool IsModifierDown(int modifier) const override { return modifier == Keys::kModifierShift; }
  // Only the right button and Shift are down, so the translated event gives these answers only if
  // it asks its source.
  bool IsButtonDown(int button) const override { return button == kMouseButtonRight; }
  bool IsAnyButtonDown() const override { return true; }

private:
  Core::C2DPoint m_position;
};

class CFakeTouch : public IMultiTouchEvent
{
public:
  CFakeTouch(int64_t id, Core::C2DPoint position) : m_id(id), m_position(position) {}
  INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return m_position; }
  bool IsModifierDown(int) const override { return false; }
  double GetPressure() const override { return 1.0; }
  int64_t GetTouchId() const override { return m_id; }

private:
  int64_t m_id;
  Core::C2DPoint m_position;
};

TEST(TranslatedEvents, OffsetMovesOnlyThePosition)
{
  CFakeMouseEvent source(Core::C2DPoint(15, 25));
  Private::CTranslatedMouseEvent translated(source);
  // The offset is added to the source position: 15 - 10 = 5 and 25 - 20 = 5.
  translated.SetOffset(Core::C2DVector(-10, -20));
  EXPECT_EQ(translated.GetPosition(), Core::C2DPoint(5, 5));
  EXPECT_TRUE(translated.IsButtonDown(kMouseButtonRight));
  EXPECT_TRUE(translated.IsModifierDown(Keys::kModifierShift));
  CFakeTouch touch(1, Core::C2DPoint(3, 4));
  // A touch event has no button queries, so the wrapper's button answers follow SetLeftButton.
  Private::CMultiTouchToMouseEvent mouse(touch);
  mouse.SetLeftButton(true);
  EXPECT_TRUE(mouse.IsButtonDown(kMouseButtonLeft));
  EXPECT_FALSE(mouse.IsButtonDown(kMouseButtonMiddle));
  EXPECT_TRUE(mouse.IsAnyButtonDown());
  mouse.SetLeftButton(false);
  EXPECT_FALSE(mouse.IsAnyButtonDown());
}

// Records the synthetic mouse calls it receives through its own overrides.
class CRecordingTarget : public CMouseTarget
{
public:
  void OnMouseEnter(const IMouseEvent& event) override { Log("enter", event); }
  void OnLeftButtonDown(const IMouseEvent& event) override { Log("down", event); }
  void OnMouseMove(const IMouseEvent& event) override { Log("move", event); }
  bool OnDragDetect(const IMouseEvent& event) override
  {
    Log("drag", event);
    // True accepts the drag, yet the expected log shows the question put again on the next move.
    return true;
  }
  void OnLeftButtonUp(const IMouseEvent& event) override { Log("up", event); }
  void OnLeftClick(const IMouseEvent& event) override { Log("click", event); }
  // Leaving comes as a plain IEvent without button queries, so it bypasses Log and its entry never
  // has a plus.
  void OnMouseLeave(const IEvent&) override { log += "leave "; }
  std::string log;

private:
  void Log(const char* what, const IMouseEvent& event)
  {
    log += what;
    log += event.IsButtonDown(kMouseButtonLeft) ? "+ " : " ";
  }
};

TEST(CTouchToMouseTranslator, OneTouchBecomesAMouseGesture)
{
  CRecordingTarget target;
  IMultiTouchTarget* touches = target.GetTouchToMouseTranslator();
  EXPECT_EQ(touches, target.GetTouchToMouseTranslator());
  const Core::C2DPoint at(1, 1);
  touches->OnTouchBegan(CFakeTouch(7, at));
  touches->OnTouchBegan(CFakeTouch(8, at)); // a second finger
  EXPECT_TRUE(touches->OnTouchMoved(CFakeTouch(7, at)));
  EXPECT_TRUE(touches->OnTouchMoved(CFakeTouch(8, at)));
  touches->OnTouchMoved(CFakeTouch(7, at));
  touches->OnTouchEnded(CFakeTouch(8, at));
  touches->OnTouchEnded(CFakeTouch(7, at));
  // Finger 7 makes every entry; finger 8 adds none, though its move is answered with true. The
  // button goes down after enter and is released before up, so neither of those has a plus.
  EXPECT_EQ(target.log, "enter down+ move+ drag+ move+ drag+ up click leave ");
  target.log.clear();
  touches->OnTouchBegan(CFakeTouch(9, at));
  touches->OnTouchCancelled(CFakeTouch(3, at)); // another id still ends the tracking
  touches->OnTouchCancelled(CFakeTouch(9, at));
  // The cancel for id 3 ended the tracking without a leave, so the one for 9 found nothing to end
  // and logged nothing.
  EXPECT_EQ(target.log, "enter down+ ");
  touches->OnTouchBegan(CFakeTouch(9, at));
  touches->OnTouchCancelled(CFakeTouch(9, at));
  // A cancel with the tracked id sends leave alone, without up or click, so an interrupted touch
  // does not count as a click.
  EXPECT_EQ(target.log, "enter down+ enter down+ leave ");
}

class CCountingProc : public IWindowProc
{
public:
  // Ignores the pointer, so the null native events of the fakes are counted too.
  void HandleNativeEvent(INativeEvent*) override { ++handled; }
  int handled = 0;
};

TEST(ForwardingTargets, WithoutDelegateQuestionsAnswerNo)
{
  CMouseTarget mouse;
  CKeyboardTarget keyboard;
  const CFakeMouseEvent event(Core::C2DPoint(0, 0));
  EXPECT_FALSE(mouse.OnDragDetect(event));
  EXPECT_EQ(mouse.GetMultiTouchTarget(), nullptr);
  mouse.OnLeftClick(event);
  CCountingProc proc;
  // The targets get the addresses of stack objects, so they must not delete them. Each object is
  // declared before the one that uses it and so outlives it.
  CNativeMouseTarget native(&proc);
  CMouseTarget forwarding(&native);
  forwarding.OnLeftClick(event);
  forwarding.OnRightClick(event); // the platform's right click is left alone
  EXPECT_FALSE(forwarding.OnDragDetect(event));
  // The left click and the drag question each reached the procedure, the latter still answering
  // false; the right click did not.
  EXPECT_EQ(proc.handled, 2);
  CNativeKeyboardTarget nativeKeys(&proc);
  CKeyboardTarget keys(&nativeKeys);
  class CKey : public IKeyEvent
  {
  public:
    INativeEvent* GetNativeEvent() const override { return nullptr; }
    Keys::EVirtualKey GetKeyCode() const override { return Keys::kKeyEnter; }
    int GetCharacter() const override { return -1; }
    const char* GetCharacters() const override { return nullptr; }
    bool IsModifierDown(int) const override { return false; }
    bool IsNativeKeyEvent() const override { return true; }
  } key;
  // Without a delegate no key is claimed; with the native target behind it, the same Enter key is.
  EXPECT_FALSE(keyboard.HandlesKey(key));
  EXPECT_TRUE(keys.HandlesKey(key));
  keys.OnKeyDown(key);
  // The key question and the key press together add just one call to the earlier two.
  EXPECT_EQ(proc.handled, 3);
}

} // namespace
} // namespace Korva::GUI
