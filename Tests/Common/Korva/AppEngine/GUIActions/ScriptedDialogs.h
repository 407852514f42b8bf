#pragma once

// Dialogs whose user is scripted: each run records what the dialog was
// asked to show and answers with the next queued path (none: cancel).

#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/GUI/Dialogs/CColorDialog.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/Dialogs/CFolderSelectDialog.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Korva::AppEngine::Testing {
class CScriptedDialogs : public GUIActions::IDialogFactory
{
public:
  struct SShown
  {
    GUI::Dialogs::SFileChoice choice; // folder and proposed name, types
    std::string title;
    std::string folder; // the folder dialog's start
  };

  std::unique_ptr<GUI::Dialogs::CFileDialog> CreateFileDialog(bool save) override
  {
    return std::make_unique<CFile>(*this, save);
  }
  std::unique_ptr<GUI::Dialogs::CFolderSelectDialog> CreateFolderDialog() override
  {
    return std::make_unique<CFolder>(*this);
  }

  // The colour dialog: records the initial colour, tells the callback of each
  // scripted pick in turn, then runs the hook (a second Execute, say).
  bool ShowColorDialog(const Core::CColor& initial, GUI::Dialogs::IColorDialogCallback& callback) override
  {
    initialColors.push_back(initial);
    if (whileColorDialogOpen)
      whileColorDialogOpen();
    for (const Core::CColor& color : colorPicks)
      callback.OnColorChanged(color);
    return colorDialogShows;
  }
  std::vector<Core::CColor> initialColors;
  std::vector<Core::CColor> colorPicks;
  bool colorDialogShows = true;
  std::function<void()> whileColorDialogOpen;

  // The next run's answer; std::nullopt cancels.
  void Answer(std::optional<std::string> path) { answers.push_back(std::move(path)); }

  std::deque<std::optional<std::string>> answers;
  std::vector<SShown> shown;

private:
  bool Reply(std::string& path)
  {
    std::optional<std::string> answer;
    if (!answers.empty())
    {
      answer = answers.front();
      answers.pop_front();
    }
    if (answer)
      path = *answer;
    return answer.has_value();
  }

  class CFile : public GUI::Dialogs::CFileDialog
  {
  public:
    CFile(CScriptedDialogs& script, bool save) : CFileDialog(save), m_script(script) {}

  protected:
    bool RunModal(const GUI::Dialogs::SFileChoice& choice, std::string& path) override
    {
      m_script.shown.push_back({choice, GetTitle(), {}});
      return m_script.Reply(path);
    }

  private:
    CScriptedDialogs& m_script;
  };

  class CFolder : public GUI::Dialogs::CFolderSelectDialog
  {
  public:
    explicit CFolder(CScriptedDialogs& script) : m_script(script) {}

  protected:
    bool RunModal(std::string& path) override
    {
      m_script.shown.push_back({{}, {}, GetInitialFolder()});
      return m_script.Reply(path);
    }

  private:
    CScriptedDialogs& m_script;
  };
};
} // namespace Korva::AppEngine::Testing
