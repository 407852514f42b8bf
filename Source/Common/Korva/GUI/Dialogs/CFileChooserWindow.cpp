#include "Korva/GUI/Dialogs/CFileChooserWindow.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <cairo.h>
#include <filesystem>
#include <system_error>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;
namespace fs = std::filesystem;
namespace {
constexpr int kRowHeight = 20;
constexpr int kWidth = 520;
constexpr int kHeight = 380;

class CPlainContent : public CDialogBackground
{
protected:
  void DrawNative(cairo_t* context, const NG::SRect& dirty) override
  {
    CDialogBackground::DrawNative(context, dirty);
    Graphics::CairoDrawSurface surface(context);
    const Core::C2DSize size = GetSize();
    CP::DrawText(surface, m_caption.c_str(), Core::C2DRectangle(10, 8, size.width - 100, 24), CP::EAlign::kLeft,
                 CP::SystemColor(0));
  }

public:
  std::string m_caption;
};

CFileChooserWindow* g_running = nullptr;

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
  explicit CListView(CFileChooserWindow& window) : m_window(window), m_mouse(*this) { SetTabStop(true); }
  IMouseTarget& GetMouseTarget() override { return m_mouse; }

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
    CP::StrokeRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), Core::CColor(150, 150, 150));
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
  int RowAt(const Core::C2DPoint& point) const
  {
    const int first = std::max(0, m_window.m_selected - GetSize().height / kRowHeight + 1);
    const int row = first + point.y / kRowHeight;
    return point.y >= 0 && row < static_cast<int>(m_window.m_entries.size()) ? row : -1;
  }

  CFileChooserWindow& m_window;
  CMouse m_mouse;
};

CFileChooserWindow::CFileChooserWindow(const SFileChoice& choice, const std::string& title, bool foldersOnly)
    : m_choice(choice), m_foldersOnly(foldersOnly), m_nameValue(choice.name.c_str())
{
  std::error_code error;
  m_folder = !choice.folder.empty() ? choice.folder : fs::current_path(error).string();
  m_folder = WithSlash(m_folder);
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
  GetDefaultButtonManager().AddButton(&m_ok);
  ReadFolder();
}

CFileChooserWindow::~CFileChooserWindow()
{
  GetDefaultButtonManager().RemoveAllButtons();
  m_up.GetClickedEvent().RemoveListener(&m_upCommand);
  m_ok.GetClickedEvent().RemoveListener(&m_okCommand);
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelCommand);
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
  if (auto* content = dynamic_cast<CPlainContent*>(m_content.get()))
    content->m_caption = m_folder;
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
  if (name.empty() || name.find('/') != std::string::npos)
  {
    if (folderSelected)
      Open(m_selected);
    return;
  }
  const std::string path = m_folder + name;
  std::error_code error;
  if (!m_choice.save && !fs::is_regular_file(path, error))
    return;
  Finish(true, path);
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
