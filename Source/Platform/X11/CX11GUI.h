#pragma once

#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/RunLoopTypes.h"
#include "Platform/X11/X11Input.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::Platform::X11 {
class CX11Cursor;
class CX11Clipboard;
class CX11DragDrop;
class CX11View;
class CX11Window;

// The X11 back end of the native interface: one connection to an X server,
// the views as child windows, the windows as top-level windows with the
// desktop's hints, cursors, alerts of our own, and the connection as a
// source of the GUI thread's run loop (events are read and the views drawn
// on that loop's thread, whoever runs it: our own loop in the standalone
// program, a host's loop in a plug-in).
//
// Units and pixels: frames and positions are units; the server sees device
// pixels, units times the screen's scale (Xft.dpi / 96, or GDK_SCALE).
//
// GUI thread only: Xlib is called from that thread alone.
class CX11GUI final : public NativeGUI::INativeGUI, public NativeGUI::IRunLoopSource
{
public:
  // Connects to the display (null: $DISPLAY); null when it cannot, with
  // the reason in error.
  static CX11GUI* Open(const char* displayName, std::string& error);
  ~CX11GUI() override;
  CX11GUI(const CX11GUI&) = delete;
  CX11GUI& operator=(const CX11GUI&) = delete;

  // INativeGUI
  NativeGUI::INativeView* CreateView() override;
  NativeGUI::INativeWindow* CreateWindow(const NativeGUI::SRect& contentRect, uint32_t style) override;
  NativeGUI::INativeView* AdoptForeignView(uintptr_t handle) override;
  NativeGUI::INativeMenu* CreateMenu() override;
  NativeGUI::INativeCursor* GetSystemCursor(int kind) override;
  NativeGUI::INativeCursor* LoadCursor(const char* name) override;
  NativeGUI::INativeCursor* GetCurrentCursor() override { return m_currentCursor; }
  void SetCurrentCursor(NativeGUI::INativeCursor* cursor) override;
  NativeGUI::INativeWindow* GetKeyWindow() override;
  uintptr_t GetDialogOwnerHandle() override;
  NativeGUI::SRect GetPrimaryScreenFrame() override;
  NativeGUI::SPoint GetMouseScreenPosition() override;
  bool IsMouseButtonDown(int button) override;
  bool IsModifierKeyDown(int modifier) override;
  uint32_t GetSystemColor(int index) override;
  void ShowAlert(const char* message, const char* title, NativeGUI::EAlertStyle style,
                 NativeGUI::INativeWindow* owner) override;
  int ShowMessageBox(const NativeGUI::SMessageBox& box) override;
  void ExportClipboard() override;
  void ImportClipboard() override;
  void RunModal(NativeGUI::INativeWindow& window) override;
  void StopModal(NativeGUI::INativeWindow& window) override;

  // IRunLoopSource
  int GetFileDescriptor() const override;
  bool HasPendingInput() override;
  void DispatchInput() override;
  void BeforeWaiting() override;

  Display* GetDisplay() const { return m_display; }
  int GetScreen() const { return m_screen; }
  Window GetRootWindow() const { return m_root; }
  // The unmapped window views are made in and go back to out of a
  // superview. Never children of the root, they are none of a window
  // manager's business: it is asked for no configure or map of theirs, and
  // cannot apply a stale one after they moved into a window.
  Window GetViewParking();
  Visual* GetVisual() const { return m_visual; }
  int GetDepth() const { return m_depth; }
  double GetScale() const { return m_scale; }
  // For tests: the scale of everything made from now on.
  void SetScale(double scale) { m_scale = scale > 0 ? scale : 1.0; }
  Atom GetAtom(const char* name);
  // The class of our top-level windows (WM_CLASS), unique per loaded module.
  const std::string& GetWindowClassName() const { return m_className; }

  // For the back end's own objects.
  void Register(Window window, CX11View* view);
  void Register(Window window, CX11Window* topLevel);
  void Unregister(Window window);
  CX11View* FindView(Window window) const;
  CX11Window* FindWindow(Window window) const;
  void OnHostWindowMapped(Window host, bool mapped);
  void MakeKeyWindow(CX11Window* window);
  void ForgetWindow(CX11Window& window);
  // Views with something to draw, drawn at the loop's next display pass.
  void ScheduleDisplay(CX11View& view);
  void ForgetView(CX11View& view);
  // Draws every view that waits for it, then flushes the connection.
  void DisplayPending();
  // The cursor views show (set again when the pointer enters one).
  Cursor GetCurrentXCursor() const;
  // Whether input may reach the window: not while another window runs a
  // modal session, unless it belongs to (is owned by) the modal window.
  bool AcceptsInput(const CX11Window* window) const;
  // A dialog or alert that names no window it belongs to is given one, so
  // that the desktop keeps it above that window (WM_TRANSIENT_FOR) and a
  // click on that window's title bar cannot bury it: the dialog under it,
  // else the window the user last clicked or typed in (the host's window
  // for a view of ours inside one), else the key window, else a shown
  // window of ours, else the host's window of a view of ours. Pop-ups and
  // windows that have a parent are left alone.
  void NameModalParent(CX11Window& window);
  // Server time of the last event, for focus requests.
  Time GetLastEventTime() const { return m_lastEventTime; }
  int GetWindowCount() const { return static_cast<int>(m_windows.size()); }
  CX11DragDrop& GetDragDrop() { return *m_dragDrop; }
  // Sends the key being dispatched to the view, which its client left, on
  // to the foreign window the view lies in, as the host's own key: the
  // event propagates from there to the host's window that takes keys.
  // Keys that came from another client already (a host that forwards its
  // keys to us) are not sent back, so that no two clients bounce one key.
  void PassKeyToEmbedder(const CX11View& view);
  // Reads and dispatches every event the server sent so far (tests wait
  // with it for what they asked of the server).
  void Sync();

  // For a program that owns its process: when the connection to the server
  // is lost, onLost runs (on the thread that met it) instead of Xlib's
  // exit(), which would end the process while its audio threads still run
  // and static destructors race them. onLost saves and stops what it must
  // without another X call (the connection is dead, and cairo's flush on it
  // never returns); the process then ends with status 1. It takes effect
  // once the process's I/O error handler returns rather than exits, which
  // is the program's to set. A plug-in never calls this: inside a host, a
  // dead display is the host's to handle. GUI thread.
  void EndProcessOnConnectionLoss(void (*onLost)());
  // The ancestor of the window that is a child of the root (itself for a
  // top-level window, a window manager's frame for a managed one), 0 when
  // the server does not know the window. GUI thread.
  Window ChildOfRootAbove(Window window) const;

private:
  CX11GUI(Display* display);
  void Dispatch(XEvent& event);
  void DispatchPointer(XEvent& event, CX11View& view);
  void OpenInputMethod();
  void DispatchKey(XEvent& event);
  void DispatchCrossing(XEvent& event, CX11View& view);
  bool IsAutoRepeatRelease(const XEvent& event);
  // Notes a key's press at the window or view that takes it; true for a
  // release only where the same window or view took the press.
  bool IsPressOrReleaseOfAPressSeen(const XKeyEvent& event, Window target);
  // The Latin keysym of a key for shortcuts: of the first group of the
  // layout that has one there, else the US layout's on that key; NoSymbol
  // for a key without any.
  KeySym LatinKeysymOfKey(unsigned int keycode, bool shifted);
  // The window manager asks a window to close (its close box, wmctrl -c).
  void OnCloseRequest(CX11Window& window);
  // The modal sessions (pop-up menus and lists, dialogs) that stand between
  // the window and input, innermost first.
  std::vector<NativeGUI::INativeWindow*> SessionsBlocking(const CX11Window& window) const;
  // The pop-up (a menu, a list) whose session is the innermost, null when
  // the innermost is a dialog's or none runs.
  CX11Window* InnermostPopUp() const;
  // Whether input of a view in that window (null: a view in a host's
  // window) lies outside the pop-up and the windows it owns.
  static bool IsOutside(const CX11Window* window, const CX11Window& popUp);
  // Ends the pop-ups' sessions at the top of the modal stack, as a click
  // outside them or Escape does: their Track answers nothing chosen.
  void DismissPopUps();
  // Our window lost the focus: where it went is read from the server, and
  // a pop-up open is dismissed when it left the program.
  void OnFocusLeft();
  bool IsOursOrOurHosts(Window focus) const;
  // The input context of a top-level window, or of a view in a host's
  // window (made on its first key), null without an input method.
  XIC InputContextOf(Window topLevel);
  // The top-level window of one of our windows, 0 for a foreign one.
  Window TopLevelOf(Window window) const;
  // Where the user pressed a button or a key: the top-level window, or the
  // view itself when it lies in a host's window; pop-ups are passed over
  // (a menu's choice comes from the window that opened the menu).
  void NoteUserInput(Window window);
  // A window of ours the dialog may belong to (shown, no pop-up, not the
  // dialog nor one of its own), null for none.
  CX11Window* ParentCandidate(CX11Window* candidate, const CX11Window* dialog) const;
  // The window a dialog (null: one still to be made) belongs to: the
  // innermost modal session's, the window the user last worked in, the key
  // window, any titled window of ours, else the host's view our views lie
  // in (embedder); both null for none.
  void FindModalParent(const CX11Window* dialog, CX11Window*& parent, const NativeGUI::INativeView*& embedder) const;
  // A view of ours in a host's window: the host's view it lies in, null for
  // none.
  const NativeGUI::INativeView* EmbedderOf(Window view) const;
  // The window whose input context takes the keys sent to the window: its
  // top-level window, or a view in a host's window itself; 0 for others.
  Window InputWindowOf(Window window) const;
  double ReadScale() const;
  [[noreturn]] static void OnConnectionLost(Display* display, void* self);

  Display* m_display;
  void (*m_onConnectionLost)() = nullptr;
  std::unique_ptr<CX11DragDrop> m_dragDrop;
  std::unique_ptr<CX11Clipboard> m_clipboard;
  // The X input method (the locale's compose sequences, or an input
  // method server), null where the locale has none.
  XIM m_inputMethod = nullptr;
  std::unordered_map<Window, XIC> m_inputContexts;
  int m_screen;
  Window m_root;
  Window m_viewParking = 0;
  Visual* m_visual;
  int m_depth;
  double m_scale = 1.0;
  std::string m_className;
  std::unordered_map<std::string, Atom> m_atoms;
  std::unordered_map<Window, CX11View*> m_views;
  std::unordered_map<Window, CX11Window*> m_topLevels;
  std::vector<CX11Window*> m_windows;
  std::vector<CX11View*> m_displayQueue;
  CX11Window* m_keyWindow = nullptr;
  // What NoteUserInput saw last, 0 for nothing yet (or a window gone since:
  // looked up again when used).
  Window m_lastInputWindow = 0;
  NativeGUI::INativeCursor* m_currentCursor = nullptr;
  std::vector<NativeGUI::INativeWindow*> m_modalStack;
  // The default-mode timer that delivers close requests held back while a
  // pop-up was open, 0 when none waits, and those windows.
  NativeGUI::RunLoopTimerId m_heldClosesTimer = 0;
  std::vector<Window> m_heldCloses;
  CClickCounter m_clicks;
  Time m_lastEventTime = CurrentTime;
  bool m_inDisplay = false;
  int m_lastClickCount = 0;
  // Each key held down (by keycode): the window or view its press went to,
  // the only one its release may reach.
  std::unordered_map<unsigned int, Window> m_keyPressTargets;
  // The key event DispatchKey hands to the toolkit, null outside it.
  const XKeyEvent* m_dispatchedKey = nullptr;
};
} // namespace Korva::Platform::X11
