#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"

#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;

namespace {
constexpr Korva::Core::C2DSize kContentSize{560, 420};
} // namespace

CPrefsWindow::CPrefsWindow(CAudioMIDIEngine& engine, std::string setupPath)
    : m_engine(engine), m_setupPath(std::move(setupPath))
{
  SetTitle(kTitle);
}

CPrefsWindow::~CPrefsWindow()
{
  Close();
}

void CPrefsWindow::Show()
{
  if (!HasNativeWindow())
  {
    if (!Create(static_cast<NG::INativeWindow*>(nullptr)))
      return;
    Korva::GUI::CenterWindow(*this);
  }
  CWindow::Show(true);
  BringToFront();
}

void CPrefsWindow::Close()
{
  if (!HasNativeWindow())
    return;
  (void)SaveSetup();
  CWindow::Close();
}

bool CPrefsWindow::LoadSetup()
{
  return LoadAudioMIDISetup(m_engine, m_setupPath.c_str());
}

bool CPrefsWindow::SaveSetup()
{
  return SaveAudioMIDISetup(m_engine, m_setupPath.c_str());
}

bool CPrefsWindow::CreateNative(NG::INativeWindow* parent)
{
  SetSize(kContentSize);
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
}
} // namespace KorvaExt::StandAlonePlugin
