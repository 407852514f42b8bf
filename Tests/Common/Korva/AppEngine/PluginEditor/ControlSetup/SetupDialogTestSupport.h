#pragma once

#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <deque>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin::Testing {
namespace NG = Platform::NativeGUI;

// An event that counts its listeners, so a test sees who still listens.
class CListenedEvent : public Core::CEventProvider
{
public:
  void AddListener(Core::ICommand* listener) override
  {
    ++listeners;
    CEventProvider::AddListener(listener);
  }
  void AddListener(Core::ICommand& listener) override { AddListener(&listener); }
  void RemoveListener(Core::ICommand* listener) override
  {
    --listeners;
    CEventProvider::RemoveListener(listener);
  }
  int listeners = 0;
};

// The plug-in's last received message as the learners see it: Send stores
// a message and fires the changed event.
class CTestMessage : public IConstMIDICCMessage
{
public:
  const MIDI::IConstMIDIEvent& GetEvent() const override { return m_event; }
  int GetType() const override { return m_type; }
  int GetChannel() const override { return m_channel; }
  int GetNumber() const override { return m_number; }
  Core::IEventProvider& GetChangedEvent() override { return changed; }
  Core::IEventProvider& GetReceivedEvent() override { return received; }

  void Send(int type, int channel, int number)
  {
    m_type = type;
    m_channel = channel;
    m_number = number;
    received.Notify();
    changed.Notify();
  }
  void SendCC(int channel, int number) { Send(MIDI::kControlChange, channel, number); }
  void SendNoteOn(int channel, int note) { Send(MIDI::kNoteOn, channel, note); }

  CListenedEvent changed;
  Core::CEventProvider received;

private:
  MIDI::CMIDIEvent m_event;
  int m_type = 0;
  int m_channel = 0;
  int m_number = 0;
};

// The opener's edit capture: counts its begins and ends (nesting allowed).
class CCountingCapture : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_end; }
  bool IsCapturing() const override { return depth > 0; }
  void BeginCapture() override
  {
    ++begins;
    ++depth;
  }
  void EndCapture() override
  {
    ++ends;
    --depth;
  }
  int begins = 0;
  int ends = 0;
  int depth = 0;

private:
  Core::CEventProvider m_begin, m_end;
};

// Answers the menus from a queue (-1 when it is empty) and keeps what each
// one showed; dialogs open as windows of their own, the mouse is where the
// test puts it.
class CScriptedSetupHost : public IMIDISetupHost
{
public:
  int PopUpMenu(const std::vector<SSetupMenuEntry>& entries) override
  {
    menus.push_back(entries);
    if (answers.empty())
      return -1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Core::C2DPoint GetMouseScreenPosition() override { return mouse; }
  bool CreateDialogWindow(GUI::CWindow& dialog) override
  {
    ++windowsCreated;
    return dialog.Create(static_cast<NG::INativeWindow*>(nullptr));
  }

  // The last menu as lines: "title", "[x] title" when checked, "(-) title"
  // when disabled, "---" for the separator.
  std::vector<std::string> LastMenu() const
  {
    std::vector<std::string> lines;
    if (menus.empty())
      return lines;
    for (const SSetupMenuEntry& entry : menus.back())
      lines.push_back(entry.IsSeparator() ? "---"
                                          : std::string(entry.checked ? "[x] " : "") + (entry.enabled ? "" : "(-) ") +
                                              entry.title);
    return lines;
  }

  std::deque<int> answers;
  std::vector<std::vector<SSetupMenuEntry>> menus;
  Core::C2DPoint mouse{300, 200};
  int windowsCreated = 0;
};

// Runs the main loop (timers and posted work) for a while.
inline void PumpMainLoop(double ms)
{
  const double end = NG::CRunLoop::NowMs() + ms;
  while (NG::CRunLoop::NowMs() < end)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 5);
}

} // namespace Korva::Audio::Plugin::Testing
