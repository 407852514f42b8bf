#include "Korva/GUI/Application/CApplication.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"
#include "Korva/GUI/Dialogs/AboutBox.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/Roots/CWindowRoot.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Korva::GUI {
namespace NG = Platform::NativeGUI;

void CApplicationBase::SetArguments(int count, const char* const* vector)
{
  auto& pointers = m_arguments.GetPointers();
  pointers.SetSize(count < 0 ? 0 : count);
  for (int index = 0; index < pointers.GetCount(); ++index)
    pointers[index] = const_cast<const char**>(&vector[index]);
}

bool CApplicationBase::OpenDocument(const char* path)
{
  IApplicationHandler* handler = GetHandler();
  return handler != nullptr && handler->OpenDocument(path != nullptr ? path : "");
}

CApplication::CApplication(CreateApplicationHandlerFunction create, DeleteApplicationHandlerFunction destroy)
    : m_create(create), m_delete(destroy)
{
  if (m_create != nullptr)
    m_handler = m_create();
}

CApplication::~CApplication()
{
  ForgetMainWindow();
  if (m_delete != nullptr && m_handler != nullptr)
    m_delete(m_handler);
  m_handler = nullptr;
}

void CApplication::ListenToMainWindow(bool listen)
{
  if (m_mainWindow == nullptr || listen == m_listening)
    return;
  if (listen)
    m_mainWindow->GetDestroyedEvent().AddListener(m_quitCommand);
  else
    m_mainWindow->GetDestroyedEvent().RemoveListener(&m_quitCommand);
  m_listening = listen;
}

void CApplication::ForgetMainWindow()
{
  ListenToMainWindow(false);
  WatchMainWindow(false);
  // No longer told when it goes: it is no main window of ours any more.
  m_mainWindow = nullptr;
}

void CApplication::WatchMainWindow(bool watch)
{
  auto* root = dynamic_cast<CWindowRoot*>(m_mainWindow);
  if (root == nullptr)
    return;
  if (watch)
    root->GetDeletedEvent().AddListener(m_mainWindowDeleted);
  else
    root->GetDeletedEvent().RemoveListener(&m_mainWindowDeleted);
}

// Fired first in the window's destructor, while it is still whole.
void CApplication::OnMainWindowDeleted()
{
  ForgetMainWindow();
  m_mainWindow = nullptr;
}

void CApplication::SetMainWindow(IWindow* window)
{
  if (window == nullptr || window == m_mainWindow)
    return;
  ForgetMainWindow();
  m_mainWindow = window;
  WatchMainWindow(true);
  ListenToMainWindow(m_quitOnMainWindowClose);
}

void CApplication::SetMainMenu(IMenu* menu)
{
  if (menu != nullptr)
    m_mainMenu = menu;
}

void CApplication::SetQuitOnMainWindowClose(bool quit)
{
  if (quit == m_quitOnMainWindowClose)
    return;
  m_quitOnMainWindowClose = quit;
  ListenToMainWindow(quit);
}

void CApplication::Quit()
{
  m_quitRequested = true;
  // Ends the innermost loop (a modal session's, when one runs); the
  // application's own loop sees the request when control comes back to it.
  // Outside of any pass there is no loop to end, and a Stop left over would
  // end the next one at once.
  if (NG::CRunLoop::GetMain().GetCurrentMode() != 0)
    NG::CRunLoop::GetMain().Stop();
}

namespace {
std::string WithName(const char* title, const std::string& name)
{
  return name.empty() ? std::string(title) : std::string(title) + " " + name;
}

int AddCommand(CMenu& menu, Core::ICommand* command, bool owned, const std::string& title, const char* key)
{
  auto* action = new DataModel::Objects::CAction(command, owned);
  action->GetWritableInfo().SetName(title.c_str());
  return menu.AddAction(action, 1, key);
}

// The menu owns the action.
template <class TAction>
void AddOwnAction(CMenu& menu, TAction* action, const std::string& title, const char* key)
{
  action->GetWritableInfo().SetName(title.c_str());
  menu.AddAction(action, 1, key);
}
} // namespace

void CApplication::HideMainWindow()
{
  if (m_mainWindow != nullptr && m_mainWindow->GetNativeWindow() != nullptr)
    m_mainWindow->GetNativeWindow()->Minimize();
}

void CApplication::ShowAbout()
{
  Dialogs::SAboutInfo info;
  if (const char* name = m_handler != nullptr ? m_handler->GetName() : nullptr; name != nullptr)
    info.name = name;
  Dialogs::ShowAboutBox(info, m_mainWindow != nullptr ? m_mainWindow->GetNativeWindow() : nullptr);
}

// The items of the desktop's application menu that Linux has: the Services
// menu and hiding or showing other programs have no equivalent here, and
// Hide is the window manager's minimise.
IMenu* CApplication::CreateMainMenu(Core::ICommand* preferences, Core::ICommand* about, bool ownCommands)
{
  using DataModel::Objects::TActionWrapper;
  auto* mainMenu = new CMenu("MainMenu");
  auto* appMenu = new CMenu("");
  const char* handlerName = m_handler != nullptr ? m_handler->GetName() : nullptr;
  const std::string name = handlerName != nullptr ? handlerName : "";
  if (about != nullptr)
    AddCommand(*appMenu, about, ownCommands, WithName("About", name), "");
  else
    AddOwnAction(*appMenu, new TActionWrapper<CApplication>(this, &CApplication::ShowAbout), WithName("About", name),
                 "");
  appMenu->AddSeparator();
  if (preferences != nullptr)
  {
    AddCommand(*appMenu, preferences, ownCommands, "Preferences...", ",");
    appMenu->AddSeparator();
  }
  AddOwnAction(*appMenu, new TActionWrapper<CApplication>(this, &CApplication::HideMainWindow), WithName("Hide", name),
               "h");
  appMenu->AddSeparator();
  AddOwnAction(*appMenu, new TActionWrapper<CApplication>(this, &CApplication::Quit), WithName("Quit", name), "q");
  mainMenu->AddSubMenu(appMenu, 1);
  return mainMenu;
}

namespace {
// What the platform's application delegate held: the functions, the
// arguments, and the application object once made.
struct SDelegate
{
  CreateApplicationHandlerFunction create = nullptr;
  DeleteApplicationHandlerFunction destroy = nullptr;
  int argc = 0;
  char** argv = nullptr;
  std::unique_ptr<CApplication> application;

  CApplication& EnsureApplication()
  {
    if (application == nullptr)
    {
      application = std::make_unique<CApplication>(create, destroy);
      if (argv != nullptr)
        application->SetArguments(argc, argv);
    }
    return *application;
  }

  // The handler's Quit runs once, then the object (and the handler) go.
  int Terminate()
  {
    int exitCode = 0;
    if (application == nullptr)
      return exitCode;
    application->ForgetMainWindow();
    if (IApplicationHandler* handler = application->GetHandler(); handler != nullptr)
      exitCode = handler->Quit();
    application.reset();
    return exitCode;
  }
};

// The handler of the running application, for the end without a display.
// Set and cleared on the GUI thread around the main loop.
IApplicationHandler* g_runningHandler = nullptr;

void QuitWithoutDisplay()
{
  std::fprintf(stderr, "The connection to the X server was lost: quitting.\n");
  if (g_runningHandler != nullptr)
    g_runningHandler->QuitWithoutDisplay();
}

// The X server of $DISPLAY when no back end is installed yet; without one
// the program runs without windows and says why (error receives it).
std::unique_ptr<Platform::X11::CX11GUI> OpenDisplay(std::string& error)
{
  if (dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) == nullptr)
    return nullptr;
  std::unique_ptr<Platform::X11::CX11GUI> gui(Platform::X11::CX11GUI::Open(nullptr, error));
  if (gui != nullptr)
    NG::SetNativeGUI(gui.get());
  else if (error.empty())
    error = "no X server";
  return gui;
}
} // namespace

int RunApplication(CreateApplicationHandlerFunction create, DeleteApplicationHandlerFunction destroy, int argc,
                   char** argv, bool requireDisplay)
{
  // The thread that runs the application is the GUI thread.
  (void)NG::IsGUIThread();
  std::string displayError;
  const std::unique_ptr<Platform::X11::CX11GUI> display = OpenDisplay(displayError);
  if (!displayError.empty())
  {
    if (requireDisplay)
    {
      // A program nobody can see or quit from its menu must not run on.
      std::fprintf(stderr,
                   "No windows: %s. The program needs an X display: start it in a desktop session, "
                   "or set DISPLAY to a running X server.\n",
                   displayError.c_str());
      return 1;
    }
    std::fprintf(stderr, "No windows: %s\n", displayError.c_str());
  }
  SDelegate delegate;
  delegate.create = create;
  delegate.destroy = destroy;
  delegate.argc = argc;
  delegate.argv = argv;
  // Documents the program was started with come first, as the system
  // hands them over before the launch has finished.
  for (int index = 1; index < argc && argv != nullptr; ++index)
    if (argv[index] != nullptr && argv[index][0] != '\0' && argv[index][0] != '-')
      (void)delegate.EnsureApplication().OpenDocument(argv[index]);
  CApplication& application = delegate.EnsureApplication();
  IApplicationHandler* handler = application.GetHandler();
  g_runningHandler = handler;
  if (display != nullptr)
    display->EndProcessOnConnectionLoss(QuitWithoutDisplay);
  // A Stop ends the innermost loop only: a Quit inside a modal session (the
  // main window destroyed under a dialog, say) ends that session, and this
  // loop ends on the request instead of running on without a window.
  if (handler != nullptr && handler->Launch(application))
    NG::CRunLoop::GetMain().RunWhile(NG::kRunLoopDefaultMode,
                                     [&application] { return !application.IsQuitRequested(); });
  // The handler's own Quit saves first and goes with the application.
  g_runningHandler = nullptr;
  const int exitCode = delegate.Terminate();
  if (display != nullptr)
    NG::SetNativeGUI(nullptr);
  return exitCode;
}

} // namespace Korva::GUI
