#include "Korva/GUI/Dialogs/CFileChooserWindow.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/TextWrapping.h"

#include <algorithm>
#include <cairo.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;
namespace fs = std::filesystem;
namespace {
constexpr int kRowHeight = 20;
constexpr int kWidth = 520;
constexpr int kHeight = 380;

constexpr size_t kMessageLines = 3;
constexpr int kMessageLineHeight = 14;

// The width of a text in the dialogs' font.
double MeasuredWidth(const std::string& text)
{
  return CP::MeasureTextWidth(text.c_str());
}

// The text cut to the width, its end replaced by an ellipsis.
std::string Elided(const std::string& text, int width)
{
  if (MeasuredWidth(text) <= width)
    return text;
  const std::string ellipsis = "\u2026";
  return text.substr(0, NG::FittingPrefix(text, width - MeasuredWidth(ellipsis), MeasuredWidth)) + ellipsis;
}

// The text cut to the width from its start, an ellipsis in place of what
// went: a deep folder's path keeps its end, the folder the list shows.
std::string ElidedAtStart(const std::string& text, int width)
{
  if (MeasuredWidth(text) <= width)
    return text;
  const std::string ellipsis = "\u2026";
  for (size_t start = 1; start < text.size(); ++start)
  {
    if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      continue;
    std::string shown = ellipsis + text.substr(start);
    if (MeasuredWidth(shown) <= width)
      return shown;
  }
  return ellipsis;
}

class CPlainContent : public CDialogBackground
{
protected:
  void DrawNative(cairo_t* context, const NG::SRect& dirty) override
  {
    CDialogBackground::DrawNative(context, dirty);
    Graphics::CairoDrawSurface surface(context);
    const Core::C2DSize size = GetSize();
    // Left of the "Up" button (at the width less 90), a gap before it.
    const int captionWidth = static_cast<int>(size.width) - 108;
    CP::DrawText(surface, ElidedAtStart(m_caption, captionWidth).c_str(),
                 Core::C2DRectangle(10, 8, captionWidth, 24), CP::EAlign::kLeft, CP::SystemColor(0));
    // Left of the buttons, wrapped; what does not fit ends in an ellipsis.
    const int width = size.width - 210;
    std::vector<std::string> lines = NG::WrapWords(m_message, width, MeasuredWidth);
    if (lines.size() > kMessageLines)
    {
      lines.resize(kMessageLines);
      lines.back() = Elided(lines.back() + " \u2026", width);
    }
    // Centred on the buttons' row (a single line reads level with their
    // labels), and below the name field however many lines there are.
    const int linesHeight = static_cast<int>(lines.size()) * kMessageLineHeight;
    const int top = std::max(size.height - 48, size.height - 28 - linesHeight / 2);
    for (size_t line = 0; line < lines.size(); ++line)
      CP::DrawText(surface, lines[line].c_str(),
                   Core::C2DRectangle(10, top + static_cast<int>(line) * kMessageLineHeight, width, kMessageLineHeight),
                   CP::EAlign::kLeft, Core::CColor(190, 30, 30));
  }

public:
  std::string m_caption;
  // Why the last confirmation was refused.
  std::string m_message;
};

CFileChooserWindow* g_running = nullptr;

std::string Quoted(const std::string& text)
{
  return "\u201c" + text + "\u201d";
}

std::string WithSlash(std::string folder)
{
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}
} // namespace

// The entries, one row each; the selected one lit.
class CFileChooserWindow::CListView : public CWidget
{
public:
  explicit CListView(CFileChooserWindow& window) : m_window(window), m_mouse(*this), m_keys(*this)
  {
    SetTabStop(true);
  }
  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }
  int GetPageRows() const { return std::max(1, GetSize().height / kRowHeight - 1); }

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const NG::SRect&) override
  {
    Graphics::CairoDrawSurface surface(context);
    const Core::C2DSize size = GetSize();
    CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), CP::SystemColor(1));
    const int first = std::max(0, m_window.m_selected - size.height / kRowHeight + 1);
    for (int i = first; i < static_cast<int>(m_window.m_entries.size()); ++i)
    {
      const int y = (i - first) * kRowHeight;
      if (y > size.height)
        break;
      const SEntry& entry = m_window.m_entries[static_cast<size_t>(i)];
      const bool lit = i == m_window.m_selected;
      if (lit)
        CP::FillRect(surface, Core::C2DRectangle(0, y, size.width, kRowHeight), Core::CColor(53, 132, 228));
      const std::string text = entry.folder ? entry.name + "/" : entry.name;
      CP::DrawText(surface, text.c_str(), Core::C2DRectangle(6, y, size.width - 12, kRowHeight), CP::EAlign::kLeft,
                   lit ? Core::CColor(255, 255, 255) : CP::SystemColor(0));
    }
    // The focus shows as the text fields show theirs.
    CP::StrokeRect(surface, Core::C2DRectangle(0, 0, size.width, size.height),
                   HasFocus() ? Core::CColor(53, 132, 228) : Core::CColor(150, 150, 150), HasFocus() ? 2.0 : 1.0);
  }
  void OnFocusChange(bool focused) override
  {
    CWidget::OnFocusChange(focused);
    Invalidate();
  }

private:
  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CListView& list) : m_list(list) {}
    void OnLeftButtonDown(const IMouseEvent& event) override
    {
      m_list.m_window.Select(m_list.RowAt(event.GetPosition()));
    }
    void OnLeftDoubleClick(const IMouseEvent& event) override
    {
      const int row = m_list.RowAt(event.GetPosition());
      if (row < 0)
        return;
      if (m_list.m_window.m_entries[static_cast<size_t>(row)].folder)
        m_list.m_window.Open(row);
      else
        m_list.m_window.Confirm();
    }

  private:
    CListView& m_list;
  };
  // The keys of the list; the others (Tab, Escape) go on to the window.
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CListView& list) : m_list(list) {}
    bool HandlesKey(const IKeyEvent& event) override
    {
      switch (event.GetKeyCode())
      {
      case Keys::kKeyArrowUp:
      case Keys::kKeyArrowDown:
      case Keys::kKeyPageUp:
      case Keys::kKeyPageDown:
      case Keys::kKeyEnter:
      case Keys::kKeyBackspace:
        return true;
      default:
        return false;
      }
    }
    void OnKeyDown(const IKeyEvent& event) override
    {
      CFileChooserWindow& window = m_list.m_window;
      switch (event.GetKeyCode())
      {
      case Keys::kKeyArrowUp:
        window.MoveSelection(-1);
        break;
      case Keys::kKeyArrowDown:
        window.MoveSelection(1);
        break;
      case Keys::kKeyPageUp:
        window.MoveSelection(-m_list.GetPageRows());
        break;
      case Keys::kKeyPageDown:
        window.MoveSelection(m_list.GetPageRows());
        break;
      case Keys::kKeyEnter:
        window.ActivateSelected();
        break;
      case Keys::kKeyBackspace:
        window.GoUp();
        break;
      default:
        break;
      }
    }

  private:
    CListView& m_list;
  };
  int RowAt(const Core::C2DPoint& point) const
  {
    const int first = std::max(0, m_window.m_selected - GetSize().height / kRowHeight + 1);
    const int row = first + point.y / kRowHeight;
    return point.y >= 0 && row < static_cast<int>(m_window.m_entries.size()) ? row : -1;
  }

  CFileChooserWindow& m_window;
  CMouse m_mouse;
  CKeys m_keys;
};

CFileChooserWindow::CFileChooserWindow(const SFileChoice& choice, const std::string& title, bool foldersOnly)
    : m_choice(choice), m_foldersOnly(foldersOnly), m_nameValue(choice.name.c_str())
{
  std::error_code error;
  m_folder = !choice.folder.empty() ? choice.folder : fs::current_path(error).string();
  m_folder = WithSlash(m_folder);
  // A name proposed for opening that is not there would only be refused.
  if (!choice.save && !foldersOnly && !choice.name.empty() && !fs::is_regular_file(m_folder + choice.name, error))
    m_nameValue.SetValue("");
  SetTitle(title.empty() ? (foldersOnly ? "Choose a Folder" : choice.save ? "Save" : "Open") : title.c_str());
  SetSize(Core::C2DSize(kWidth, kHeight));
  SetCloseOnEscape(true);
  m_list = std::make_unique<CListView>(*this);
  m_content = std::make_unique<CPlainContent>();
  m_up.SetText("Up");
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  m_up.GetClickedEvent().AddListener(&m_upCommand);
  m_ok.GetClickedEvent().AddListener(&m_okCommand);
  m_cancel.GetClickedEvent().AddListener(&m_cancelCommand);
  m_name.GetEnterEvent().AddListener(&m_nameEnterCommand);
  GetDefaultButtonManager().AddButton(&m_ok);
  ReadFolder();
}

CFileChooserWindow::~CFileChooserWindow()
{
  GetDefaultButtonManager().RemoveAllButtons();
  m_up.GetClickedEvent().RemoveListener(&m_upCommand);
  m_ok.GetClickedEvent().RemoveListener(&m_okCommand);
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelCommand);
  m_name.GetEnterEvent().RemoveListener(&m_nameEnterCommand);
  if (HasNativeWindow())
    CWindowBase::Close();
}

bool CFileChooserWindow::CreateNative(NG::INativeWindow* parent)
{
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowDialog);
}

void CFileChooserWindow::Layout()
{
  m_content->SetSize(Core::C2DSize(kWidth, kHeight));
  m_up.SetPosition(Core::C2DPoint(kWidth - 90, 8));
  m_list->SetPosition(Core::C2DPoint(10, 40));
  m_list->SetSize(Core::C2DSize(kWidth - 20, kHeight - (m_foldersOnly ? 90 : 124)));
  m_name.SetPosition(Core::C2DPoint(10, kHeight - 76));
  m_name.SetSize(Core::C2DSize(kWidth - 20, 24));
  m_name.Show(!m_foldersOnly);
  m_cancel.SetPosition(Core::C2DPoint(kWidth - 190, kHeight - 40));
  m_ok.SetPosition(Core::C2DPoint(kWidth - 96, kHeight - 40));
}

CFileChooserWindow* CFileChooserWindow::GetRunning()
{
  return g_running;
}

bool CFileChooserWindow::Run(std::string& path)
{
  Layout();
  if (!Create(static_cast<NG::INativeWindow*>(nullptr)) || !m_content->Create(static_cast<IWindow&>(*this)))
    return false;
  for (CWidget* child : {static_cast<CWidget*>(m_list.get()), static_cast<CWidget*>(&m_name),
                         static_cast<CWidget*>(&m_up), static_cast<CWidget*>(&m_ok), static_cast<CWidget*>(&m_cancel)})
    child->CreateIn(*m_content);
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  ReadFolder();
  CenterWindow(*this);
  Show(true);
  // A name to type first, the one proposed selected so that typing
  // replaces it; a folder to pick in the list.
  if (!m_foldersOnly)
  {
    m_name.SetFocus(true);
    m_name.SelectAll();
  }
  else
    m_list->SetFocus(true);
  CFileChooserWindow* outer = g_running;
  g_running = this;
  if (!m_confirmed)
    RunModal();
  g_running = outer;
  if (HasNativeWindow())
    CWindowBase::Close();
  path = m_path;
  return m_confirmed;
}

void CFileChooserWindow::ReadFolder()
{
  m_entries.clear();
  m_selected = -1;
  std::error_code error;
  for (fs::directory_iterator it(m_folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
  {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    std::error_code kind;
    const bool folder = it->is_directory(kind);
    if (folder || (!m_foldersOnly && CFileDialog::HasAllowedType(name, m_choice.types)))
      m_entries.push_back({name, folder});
  }
  std::sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  // A refusal was about the folder left.
  m_message.clear();
  if (auto* content = dynamic_cast<CPlainContent*>(m_content.get()))
  {
    content->m_caption = m_folder;
    content->m_message.clear();
  }
  m_content->Invalidate();
  m_list->Invalidate();
}

void CFileChooserWindow::Select(int index)
{
  m_selected = index >= 0 && index < static_cast<int>(m_entries.size()) ? index : -1;
  if (m_selected >= 0 && !m_entries[static_cast<size_t>(m_selected)].folder)
    m_nameValue.SetValue(m_entries[static_cast<size_t>(m_selected)].name.c_str());
  m_list->Invalidate();
}

void CFileChooserWindow::MoveSelection(int delta)
{
  const int count = static_cast<int>(m_entries.size());
  if (count == 0)
    return;
  const int from = m_selected < 0 ? (delta > 0 ? -1 : count) : m_selected;
  Select(std::clamp(from + delta, 0, count - 1));
}

void CFileChooserWindow::ActivateSelected()
{
  if (m_selected >= 0 && m_entries[static_cast<size_t>(m_selected)].folder)
    Open(m_selected);
  else
    Confirm();
}

void CFileChooserWindow::Open(int index)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()) || !m_entries[static_cast<size_t>(index)].folder)
    return;
  m_folder = WithSlash(m_folder + m_entries[static_cast<size_t>(index)].name);
  ReadFolder();
}

void CFileChooserWindow::GoUp()
{
  fs::path folder = fs::path(m_folder).parent_path();
  if (folder.has_parent_path() && folder != folder.root_path())
    folder = folder.parent_path();
  else
    folder = folder.root_path();
  m_folder = WithSlash(folder.string());
  ReadFolder();
}

void CFileChooserWindow::Confirm()
{
  const std::string name = m_nameValue.GetValue();
  const bool folderSelected = m_selected >= 0 && m_entries[static_cast<size_t>(m_selected)].folder;
  if (m_foldersOnly)
  {
    std::string chosen = folderSelected ? m_folder + m_entries[static_cast<size_t>(m_selected)].name : m_folder;
    if (chosen.size() > 1 && chosen.back() == '/')
      chosen.pop_back();
    Finish(true, chosen);
    return;
  }
  if (name.empty() && folderSelected)
  {
    Open(m_selected);
    return;
  }
  ConfirmFile(name);
}

std::string CFileChooserWindow::NameToSave(const std::string& name, const SFileChoice& choice)
{
  if (CFileDialog::HasAllowedType(name, choice.types) && (!choice.types.empty() || name.find('.') != std::string::npos))
    return name;
  const bool defaultAllowed = choice.types.empty() || CFileDialog::HasAllowedType("x." + choice.defaultExtension,
                                                                                  choice.types);
  const std::string extension = !choice.defaultExtension.empty() && defaultAllowed ? choice.defaultExtension
                                : !choice.types.empty()                            ? choice.types.front()
                                                                                   : std::string();
  return extension.empty() ? name : name + "." + extension;
}

void CFileChooserWindow::ConfirmFile(const std::string& typed)
{
  if (typed.empty())
  {
    Refuse(m_choice.save ? "Type a name for the file." : "Choose a file to open.");
    return;
  }
  if (typed.find('/') != std::string::npos)
  {
    ConfirmPath(typed);
    return;
  }
  if (typed == "." || typed == "..")
  {
    Refuse("The name " + Quoted(typed) + " is not valid.");
    return;
  }
  std::error_code error;
  // A folder's name typed goes into that folder, as a click would.
  if (fs::is_directory(m_folder + typed, error))
  {
    m_folder = WithSlash(m_folder + typed);
    m_nameValue.SetValue("");
    ReadFolder();
    return;
  }
  if (!m_choice.save)
  {
    if (!CFileDialog::HasAllowedType(typed, m_choice.types))
      Refuse(Quoted(typed) + " is not of the types this dialog opens.");
    else if (!fs::is_regular_file(m_folder + typed, error))
      Refuse("There is no file " + Quoted(typed) + " in this folder.");
    else
      Finish(true, m_folder + typed);
    return;
  }
  const std::string name = NameToSave(typed, m_choice);
  const std::string path = m_folder + name;
  if (fs::is_directory(path, error))
  {
    Refuse(Quoted(name) + " is a folder.");
    return;
  }
  if (fs::exists(path, error) && !MayReplace(path, name))
    return;
  Finish(true, path);
}

// A path typed (absolute, or from the folder shown) opens its folder and
// takes the name at its end there, as a file chooser of the desktop does;
// one that ends in "/" only opens the folder.
void CFileChooserWindow::ConfirmPath(const std::string& typed)
{
  const fs::path path = (fs::path(typed).is_absolute() ? fs::path(typed) : fs::path(m_folder) / typed).lexically_normal();
  const fs::path folder = path.has_filename() ? path.parent_path() : path;
  std::error_code error;
  if (!fs::is_directory(folder, error))
  {
    Refuse("There is no folder " + Quoted(folder.string()) + ".");
    return;
  }
  m_folder = WithSlash(folder.string());
  const std::string name = path.filename().string();
  m_nameValue.SetValue(name.c_str());
  ReadFolder();
  if (!name.empty())
    ConfirmFile(name);
}

bool CFileChooserWindow::MayReplace(const std::string& path, const std::string& name)
{
  const std::string title = "A file named " + Quoted(name) + " already exists. Do you want to replace it?";
  const std::string folder = fs::path(path).parent_path().string();
  const std::string message =
      "The file already exists in " + Quoted(folder) + ". Replacing it will overwrite its contents.";
  SMessageBoxParameters box;
  box.parent = GetNativeWindow();
  box.title = title.c_str();
  box.message = message.c_str();
  // Return answers the first button, Escape neither.
  box.buttons[0] = "Replace";
  box.buttons[1] = "Cancel";
  box.buttonCount = 2;
  return ShowMessageBox(box) == 0;
}

void CFileChooserWindow::Refuse(std::string message)
{
  m_message = std::move(message);
  if (auto* content = dynamic_cast<CPlainContent*>(m_content.get()))
    content->m_message = m_message;
  m_content->Invalidate();
}

void CFileChooserWindow::Cancel()
{
  Finish(false, std::string());
}

void CFileChooserWindow::Finish(bool confirmed, std::string path)
{
  m_confirmed = confirmed;
  m_path = std::move(path);
  EndModal();
  if (HasNativeWindow())
    CWindowBase::Close();
}

} // namespace Korva::GUI::Dialogs
