#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Core/Events/ICommand.h"

namespace Korva::GUI {
class IApplicationHandler;
class IMenu;
class IWindow;

// The application object as the program's handler sees it. GUI thread.
class IApplication
{
public:
  // Not owned; with quit-on-close set, closing it quits the application.
  virtual void SetMainWindow(IWindow* window) = 0;
  // Not owned.
  virtual void SetMainMenu(IMenu* menu) = 0;
  virtual void SetQuitOnMainWindowClose(bool quit) = 0;
  // Ends the application loop after the event being handled.
  virtual void Quit() = 0;
  // The program's arguments, the program's path first.
  virtual Containers::IConstValueVector<const char*>& GetArguments() = 0;
  // The standard application menu (About, Preferences..., Services, Hide,
  // Quit) inside a new main menu the caller owns.
  virtual IMenu* CreateMainMenu(Core::ICommand* preferences, Core::ICommand* about, bool ownCommands) = 0;
  virtual ~IApplication() = default;
  virtual IApplicationHandler* GetHandler() = 0;
};

// What the program does when the application object calls it.
class IApplicationHandler
{
public:
  // Builds the program; false makes the application end.
  virtual bool Launch(IApplication& application) = 0;
  // Tears the program down; the process's exit code.
  virtual int Quit() = 0;
  // The display went away under the program, which ends right after: save
  // what must outlive it and stop what runs, with no call on the GUI (its
  // connection is dead). Any thread; the GUI thread in practice.
  virtual void QuitWithoutDisplay() {}
  // The name in the application menu; may be null or empty.
  virtual const char* GetName() = 0;
  // Whether the document (a UTF-8 path) was accepted.
  virtual bool OpenDocument(const char* path) = 0;
  virtual ~IApplicationHandler() = default;
};

using CreateApplicationHandlerFunction = IApplicationHandler* (*)();
using DeleteApplicationHandlerFunction = void (*)(IApplicationHandler*);

} // namespace Korva::GUI
