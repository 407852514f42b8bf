#pragma once

#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Application/IApplication.h"

namespace Korva::GUI {

// What every application object has: the program's arguments, as pointers
// into the caller's argument vector (not copied: the vector must outlive
// the object), and the road of documents to the handler.
class CApplicationBase : public virtual IApplication
{
public:
  Containers::IConstValueVector<const char*>& GetArguments() override { return m_arguments; }
  void SetArguments(int count, const char* const* vector);
  // The handler's answer; false without a handler.
  bool OpenDocument(const char* path);

private:
  Containers::TPointersValueVector<const char*, const char*> m_arguments;
};

// The application object of the standalone program: it creates the
// program's handler, keeps the main window and menu (never owned), builds
// the standard application menu, and ends the GUI thread's run loop on
// Quit or, when asked, when the main window closes. GUI thread only.
class CApplication : public CApplicationBase
{
public:
  CApplication(CreateApplicationHandlerFunction create, DeleteApplicationHandlerFunction destroy);
  ~CApplication() override;
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // A window replaced by another no longer quits the application when it
  // closes.
  void SetMainWindow(IWindow* window) override;
  void SetMainMenu(IMenu* menu) override;
  void SetQuitOnMainWindowClose(bool quit) override;
  void Quit() override;
  // The main window minimised by the window manager.
  void HideMainWindow();
  // The about box with the handler's name.
  void ShowAbout();
  IMenu* CreateMainMenu(Core::ICommand* preferences, Core::ICommand* about, bool ownCommands) override;
  IApplicationHandler* GetHandler() override { return m_handler; }

  IWindow* GetMainWindow() const { return m_mainWindow; }
  IMenu* GetMainMenu() const { return m_mainMenu; }
  bool IsQuitOnMainWindowClose() const { return m_quitOnMainWindowClose; }
  // Whether Quit was called: the application's loop ends at its next turn.
  bool IsQuitRequested() const { return m_quitRequested; }
  // Before the object goes: the main window's listener is removed and the
  // window forgotten.
  void ForgetMainWindow();

private:
  void ListenToMainWindow(bool listen);
  void WatchMainWindow(bool watch);
  // The main window is not owned: one deleted first is forgotten.
  void OnMainWindowDeleted();

  IMenu* m_mainMenu = nullptr;
  IWindow* m_mainWindow = nullptr;
  Core::TCommand<CApplication> m_quitCommand{this, &CApplication::Quit};
  bool m_quitOnMainWindowClose = true;
  bool m_quitRequested = false;
  bool m_listening = false;
  Core::TCommand<CApplication> m_mainWindowDeleted{this, &CApplication::OnMainWindowDeleted};
  CreateApplicationHandlerFunction m_create;
  DeleteApplicationHandlerFunction m_delete;
  IApplicationHandler* m_handler = nullptr;
};

// Runs the standalone program: the native back end (the X server of
// $DISPLAY, else none with a message), the application object made by the
// first document or the launch, the documents named on the command line
// (arguments that do not begin with "-"), the handler's Launch, the GUI
// thread's loop until Quit, and the termination step (the handler's Quit
// exactly once). Answers the exit code the handler's Quit gave (0 when it
// never ran). With requireDisplay, a program that would have no windows
// (no X server to connect to) says so and answers 1 without making its
// handler.
int RunApplication(CreateApplicationHandlerFunction create, DeleteApplicationHandlerFunction destroy, int argc,
                   char** argv, bool requireDisplay = false);

} // namespace Korva::GUI
