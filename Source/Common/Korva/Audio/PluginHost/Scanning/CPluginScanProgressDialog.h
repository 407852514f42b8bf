#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Threads/CMessageLoop.h"

#include <string>

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::Audio::PluginHost {

// The small progress window of a scan: a title, one line of text and a
// "Cancel" button, run modally while the scan works. A window's thread (the
// one its invoker and timers run on) is where plug-in files are opened, one
// plug-in per turn of its run loop, so the window stays alive. The GUI layer
// gives a window of its own behind this face; CHeadlessPluginScanProgressDialog
// serves where there is none (the scanner child, tests).
class IPluginScanProgressDialog
{
public:
  virtual void SetTitle(const char* title) = 0;
  virtual void SetText(const char* text) = 0;
  // The command the "Cancel" button runs; it does not close the window.
  // Owned by the dialog when owned is true.
  virtual void SetCancelCommand(Core::ICommand* command, bool owned) = 0;
  // Creates the window, belonging to the window whose platform handle (an
  // X window id) parent holds: the launcher's, another process's window
  // (null: none).
  virtual bool Create(void* parent) = 0;
  // The window's thread, where plug-ins are opened; null for a dialog
  // without a window, whose scan opens them on the scan thread.
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual System::ITimerProvider& GetTimerProvider() = 0;
  // Returns once the window is closed.
  virtual void RunModal() = 0;
  // Closes the window; from any thread.
  virtual void Close() = 0;
  virtual ~IPluginScanProgressDialog() = default;
};

// The dialog without a window: no thread needs to stay alive, so plug-ins are
// opened on the scan thread without a hand-over per plug-in; its timers run
// on a message loop of its own. The title and the text are kept for whoever
// looks (GetText), and Cancel does what the button would.
class CHeadlessPluginScanProgressDialog : public IPluginScanProgressDialog
{
public:
  CHeadlessPluginScanProgressDialog();
  ~CHeadlessPluginScanProgressDialog() override;
  CHeadlessPluginScanProgressDialog(const CHeadlessPluginScanProgressDialog&) = delete;
  CHeadlessPluginScanProgressDialog& operator=(const CHeadlessPluginScanProgressDialog&) = delete;

  void SetTitle(const char* title) override;
  void SetText(const char* text) override;
  void SetCancelCommand(Core::ICommand* command, bool owned) override;
  bool Create(void* parent) override;
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider& GetTimerProvider() override { return m_loop; }
  void RunModal() override;
  void Close() override { m_closed.Signal(); }

  std::string GetTitle() const;
  std::string GetText() const;
  // The "Cancel" button: runs the cancel command on the dialog's thread.
  void Cancel();

private:
  mutable System::CCriticalSection m_lock;
  std::string m_title KORVA_GUARDED_BY(m_lock);
  std::string m_text KORVA_GUARDED_BY(m_lock);
  Core::ICommand* m_cancel = nullptr; // set before the dialog runs
  bool m_ownsCancel = false;
  System::CEvent m_closed{false};
  System::CMessageLoop m_loop;
};

} // namespace Korva::Audio::PluginHost
