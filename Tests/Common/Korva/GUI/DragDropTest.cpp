/*
 * Runs the drag and drop bases without a real pointer or clipboard, using fakes that give fixed
 * answers and count or log their calls. On the target side, an operation comes from the offered
 * mask, the receiver's mask and the modifier keys, and receivers then take or refuse the drop. On
 * the source side, the tests follow a drag from BeginDrag to EndDrag and check which formats and
 * operations are offered. The last tests cover the free functions that find a source at a point
 * and move a drag from one target to another.
 */
#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/CDragDropSourceBase.h"
#include "Korva/GUI/CDragDropTargetBase.h"
#include "Korva/GUI/DragDropRegistration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI {
namespace {

class CFakeMouseEvent : public IMouseEvent
{
public:
  explicit CFakeMouseEvent(bool alt = false, bool ctrl = false) : m_alt(alt), m_ctrl(ctrl) {}
  INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(); }
  bool IsModifierDown(int modifier) const override
  {
    // Each query is compared with a single modifier, so asking for Alt and Ctrl combined in one
    // value gives false even when both flags are set.
    return (modifier == Keys::kModifierAlt && m_alt) || (modifier == Keys::kModifierCtrl && m_ctrl);
  }
  bool IsButtonDown(int button) const override { return button == kMouseButtonLeft; }
  bool IsAnyButtonDown() const override { return true; }

private:
  bool m_alt;
  bool m_ctrl;
};

// Holds no data and offers no formats. That is enough here because the fake receivers decide from
// their own flag and never read the clipboard.
class CNoClipboard : public System::IClipboard
{
public:
  bool Clear() override { return true; }
  bool SetData(const void*, int, const char*) override { return true; }
  bool IsFormatAvailable(const char*) override { return false; }
  int GetChangeCount() override { return 0; }
  Core::IConstBuffer* GetData(const char*) override { return nullptr; }
  CFormatsIterator* CreateFormatsIterator() override { return nullptr; }
};

using CNames = std::vector<const char*>;

CFormatsIterator* IterateNames(const CNames& names)
{
  // The iterator is given the address of the vector, not a copy, so the names must outlive it. The
  // caller owns the iterator.
  return new Containers::TStdConstValueIterator<const char*, CNames>(&names);
}

class CFakeReceiver : public IClipboardDataReceiver
{
public:
  CFakeReceiver(CNames formats, bool accepts) : m_formats(std::move(formats)), m_accepts(accepts) {}
  CFormatsIterator* CreateFormatsIterator() override { return IterateNames(m_formats); }
  bool CanReceive(System::IClipboard&) override { return m_accepts; }
  bool Receive(System::IClipboard&) override
  {
    // Receiving always succeeds, so this count shows whether the target passed the drop on at all.
    ++received;
    return true;
  }
  void OnDropRefused(System::IClipboard&) override { ++refused; }
  int received = 0;
  int refused = 0;

private:
  CNames m_formats;
  bool m_accepts;
};

class CFakeProvider : public IClipboardDataProvider
{
public:
  explicit CFakeProvider(CNames formats) : m_formats(std::move(formats)) {}
  CFormatsIterator* CreateFormatsIterator() override { return IterateNames(m_formats); }
  bool WriteData(System::IClipboard&, const char*) override { return true; }

private:
  CNames m_formats;
};

TEST(DragDrop, ChooseOperationFromMaskAndModifiers)
{
  struct CCase
  {
    int mask;
    bool alt, ctrl;
    int expected;
  };
  // With copy and move offered, no modifier gives move and Alt gives copy; Ctrl picks link out of
  // link and move. A modifier cannot add an operation that the mask lacks: Alt with move alone
  // stays move, and an empty mask stays none.
  const CCase cases[] = {
    {kDragCopy | kDragMove, false, false, kDragMove}, {kDragCopy | kDragMove, true, false, kDragCopy},
    {kDragLink, false, false, kDragLink},             {kDragLink | kDragMove, false, true, kDragLink},
    {kDragNone, true, true, kDragNone},               {kDragMove, true, false, kDragMove},
  };
  for (const CCase& test : cases)
  {
    SCOPED_TRACE(test.mask);
    EXPECT_EQ(ChooseOperation(test.mask, CFakeMouseEvent(test.alt, test.ctrl)), test.expected);
  }
}

// A copy-only receiver never answers "move", so the source never deletes an
// item that was only copied.
TEST(DragDrop, DropRespectsTheReceiversMasks)
{
  CDragDropTargetBase target;
  CFakeReceiver copier({"system::text"}, true);
  target.AddReceiver(&copier, kDragCopy);
  CNoClipboard clipboard;
  const CFakeMouseEvent plain;
  // The same offer without modifiers would choose move, as in the first case of the table above;
  // the receiver's copy-only mask is what turns the answer into copy.
  EXPECT_EQ(target.DragEnter(clipboard, plain, kDragCopy | kDragMove), kDragCopy);
  EXPECT_EQ(target.Drop(clipboard, plain, kDragCopy | kDragMove), kDragCopy);
  EXPECT_EQ(copier.received, 1);
  // A finished drop resets the operation and the hovering state by itself, with no DragLeave call.
  EXPECT_EQ(target.GetOperation(), kDragNone);
  EXPECT_FALSE(target.IsHovering());
  // Offered only what no receiver takes: nothing is received.
  EXPECT_EQ(target.Drop(clipboard, plain, kDragMove), kDragNone);
  EXPECT_EQ(copier.received, 1);
}

TEST(DragDrop, RefusingReceiversLeaveTheTargetIdle)
{
  CDragDropTargetBase target;
  CFakeReceiver refuser({"b", "a"}, false);
  target.AddReceiver(&refuser, kDragCopy | kDragMove);
  CNoClipboard clipboard;
  EXPECT_EQ(target.DragEnter(clipboard, CFakeMouseEvent(), kDragMove), kDragNone);
  EXPECT_EQ(target.DragOver(clipboard, CFakeMouseEvent(), kDragMove), kDragNone);
  EXPECT_FALSE(target.IsHovering());
  // The names were added as "b", "a" and come out as "ab", so the iterator gives them in sorted
  // order. They are listed even though their receiver refuses this clipboard.
  std::unique_ptr<CFormatsIterator> formats(target.BuildSupportedTypesIterator());
  std::string names;
  for (formats->Start(); !formats->IsDone(); formats->Next())
    names += formats->GetCurrent();
  EXPECT_EQ(names, "ab");
}

// Only a drop tells a refusing receiver so, once: hovering never does, and
// a receiver that took the drop is not told.
TEST(DragDrop, ADropRefusedTellsTheRefusingReceiversOnce)
{
  CDragDropTargetBase target;
  CFakeReceiver refuser({"a"}, false);
  CFakeReceiver taker({"b"}, true);
  target.AddReceiver(&refuser, kDragCopy);
  CNoClipboard clipboard;
  const CFakeMouseEvent plain;
  EXPECT_EQ(target.DragEnter(clipboard, plain, kDragCopy), kDragNone);
  EXPECT_EQ(target.DragOver(clipboard, plain, kDragCopy), kDragNone);
  EXPECT_EQ(refuser.refused, 0) << "hovering is no drop";
  // Preparing and dropping each count as a drop attempt, so a refusal is told once per call: the
  // count goes to 1 here and to 2 after Drop.
  EXPECT_EQ(target.PrepareForDrop(clipboard, plain, kDragCopy), kDragNone);
  EXPECT_EQ(refuser.refused, 1);
  EXPECT_EQ(target.Drop(clipboard, plain, kDragCopy), kDragNone);
  EXPECT_EQ(refuser.refused, 2);
  target.AddReceiver(&taker, kDragCopy);
  // The refuser is still registered and still unwilling, but it hears nothing because another
  // receiver took the drop.
  EXPECT_EQ(target.Drop(clipboard, plain, kDragCopy), kDragCopy);
  EXPECT_EQ(refuser.refused, 2) << "the drop was taken";
  EXPECT_EQ(taker.refused, 0);
}

struct CCounter
{
  void Count() { ++count; }
  int count = 0;
};

TEST(DragDrop, SourceRunsMoveListenersOnlyForAnAllowedMove)
{
  CDragDropSourceBase source;
  CCounter moved;
  Core::TCommand<CCounter> count(&moved, &CCounter::Count);
  source.AddMoveListener(&count);
  source.SetAllowedOperations(kDragCopy);
  EXPECT_EQ(source.BeginDrag(Core::C2DPoint(), CFakeMouseEvent()), kDragCopy);
  // The drag is reported as ended by a move although only copying was allowed, so the listeners
  // must not run; a listener that deletes the moved item would lose data. The same call after move
  // is allowed runs them once.
  source.EndDrag(kDragMove);
  EXPECT_EQ(moved.count, 0);
  source.SetAllowedOperations(kDragCopy | kDragMove);
  EXPECT_EQ(source.BeginDrag(Core::C2DPoint(), CFakeMouseEvent()), kDragCopy | kDragMove);
  EXPECT_TRUE(source.IsDragging());
  source.EndDrag(kDragMove);
  EXPECT_EQ(moved.count, 1);
  EXPECT_FALSE(source.IsDragging());
  EXPECT_EQ(source.GetOperation(), kDragNone);
}

// A source made without further set-up offers its data for copying and for
// moving, and a drag begins from a clean operation.
TEST(DragDrop, NewSourceAllowsCopyAndMove)
{
  CDragDropSourceBase source;
  EXPECT_TRUE(source.IsEnabled());
  EXPECT_FALSE(source.IsDragging());
  EXPECT_EQ(source.GetOperation(), kDragNone);
  EXPECT_EQ(source.BeginDrag(Core::C2DPoint(), CFakeMouseEvent()), kDragCopy | kDragMove);
  // Leaves an operation behind without ending the drag, so that the next BeginDrag has something
  // to clear.
  source.SetDragOperation(kDragMove);
  EXPECT_EQ(source.BeginDrag(Core::C2DPoint(), CFakeMouseEvent()), kDragCopy | kDragMove);
  EXPECT_EQ(source.GetOperation(), kDragNone);
}

TEST(DragDrop, FirstProviderOfAFormatKeepsIt)
{
  CDragDropSourceBase source;
  CFakeProvider first({"text"});
  CFakeProvider second({"text"});
  CFakeProvider third({"text", "image"});
  EXPECT_TRUE(source.AddDataProvider(&first));
  EXPECT_FALSE(source.AddDataProvider(&second));
  // One new format is enough for a provider to be added: "text" is already taken by the first, but
  // "image" is not. The second provider brought nothing new and was turned away.
  EXPECT_TRUE(source.AddDataProvider(&third));
  EXPECT_TRUE(source.HasFormat("image"));
  EXPECT_FALSE(source.HasFormat("sound"));
  CNoClipboard clipboard;
  // The fake providers always report success in WriteData, so false here means that the source
  // found no provider for the format.
  EXPECT_FALSE(source.WriteData(clipboard, "sound"));
}

TEST(DragDrop, FindsTheLatestActiveSource)
{
  CDragDropSourceBase a, b, c;
  // The oldest source is disabled from the start, so once c is disabled and b removed the search
  // passes over everything left and gives null.
  a.SetEnabled(false);
  CDragSources sources;
  for (CDragDropSourceBase* source : {&a, &b, &c})
    AddDragSource(sources, source);
  EXPECT_EQ(FindDragSourceAt(sources, Core::C2DPoint()), &c);
  c.SetEnabled(false);
  EXPECT_EQ(FindDragSourceAt(sources, Core::C2DPoint()), &b);
  EXPECT_TRUE(RemoveDragSource(sources, &b));
  EXPECT_FALSE(RemoveDragSource(sources, &b));
  EXPECT_EQ(FindDragSourceAt(sources, Core::C2DPoint()), nullptr);
}

// Replaces the base's handling with a log entry and a fixed answer, so the test sees only which
// calls the switching functions make and in what order. The log is held by reference and must
// outlive the target.
class CLoggingTarget : public CDragDropTargetBase
{
public:
  CLoggingTarget(std::string& log, char name, int answer) : m_log(log), m_name(name), m_answer(answer) {}
  int DragEnter(System::IClipboard&, const IMouseEvent&, int) override { return Log('e'); }
  int DragOver(System::IClipboard&, const IMouseEvent&, int) override { return Log('o'); }
  void DragLeave(System::IClipboard&, const IMouseEvent&, int) override { Log('l'); }
  int PrepareForDrop(System::IClipboard&, const IMouseEvent&, int) override { return Log('p'); }
  int Drop(System::IClipboard&, const IMouseEvent&, int) override { return Log('d'); }

private:
  int Log(char what)
  {
    // Each call adds the target's name, a letter for the call and a space: entering A adds "Ae ".
    m_log += m_name;
    m_log += what;
    m_log += ' ';
    return m_answer;
  }
  std::string& m_log;
  char m_name;
  int m_answer;
};

TEST(DragDrop, TargetSwitching)
{
  std::string log;
  CLoggingTarget a(log, 'A', kDragCopy);
  CLoggingTarget b(log, 'B', kDragMove);
  CLoggingTarget refusing(log, 'R', kDragNone);
  CNoClipboard clipboard;
  const CFakeMouseEvent event;
  IDragDropTarget* current = nullptr;
  EXPECT_EQ(EnterTarget(current, &a, clipboard, event, 3), kDragCopy);
  EXPECT_EQ(OverTarget(current, &a, clipboard, event, 3), kDragCopy);
  // Moving from A to B logs "Al Be": the old target is left before the new one is entered, and
  // entering stands in for the over call, so there is no "Bo".
  EXPECT_EQ(OverTarget(current, &b, clipboard, event, 3), kDragMove);
  EXPECT_EQ(current, &b);
  // B is left, then the refusing target is entered and still asked to prepare, giving "Bl Re Rp".
  // Its refusal clears current, so no leave call follows for it.
  EXPECT_EQ(PrepareTarget(current, &refusing, clipboard, event, 3), kDragNone);
  EXPECT_EQ(current, nullptr);
  // With no current target, A has to be entered before the drop, giving "Ae Ad". The drop ends the
  // drag, so current is cleared without a leave.
  EXPECT_EQ(DropOnTarget(current, &a, clipboard, event, 3), kDragCopy);
  EXPECT_EQ(current, nullptr);
  // Leaving with no current target does nothing, which is why the log ends with "Ad ".
  LeaveTarget(current, clipboard, event, 3);
  EXPECT_EQ(log, "Ae Ao Al Be Bl Re Rp Ae Ad ");
}

} // namespace
} // namespace Korva::GUI
