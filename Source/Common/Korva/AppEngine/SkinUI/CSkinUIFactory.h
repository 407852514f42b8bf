#pragma once

#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"

#include <string>
#include <utility>
#include <vector>

namespace Korva::GUI {
class IResourcesManager;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class CModelState;
class ISkinWidget;
class ICustomWidgetFactory;

// Loads a skin file or text into a skin widget: a pre-parse pass in which
// elements only record the identifiers they use, then a parse pass that
// builds the skin. The loader handles the root element "SKIN" itself.
//
// A pre-parse pass counts only for the parse pass that follows it: after
// every parse pass, of a file or of a text, successful or not, the next load
// pre-parses its own skin again.
//
// Threads: one load at a time on the thread that calls the loader (the GUI
// thread); no lock.
class CSkinUIFactory
{
public:
  static constexpr char kFatalError[] = "Fatal error: skin loading failed";

  // None is owned; resources (images, cursors) null: the process's manager;
  // parentSkin null: a top-level skin.
  CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                 GUI::IResourcesManager* resources, ISkinUI* parentSkin);
  CSkinUIFactory(const CSkinUIFactory&) = delete;
  CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
  ~CSkinUIFactory();

  [[nodiscard]] bool PreParseFile(const char* path);
  [[nodiscard]] bool PreParseString(const char* text);
  // state (may be null): saved object values restored at the end of the
  // model's build.
  [[nodiscard]] bool LoadFile(const char* path, CModelState* state);
  [[nodiscard]] bool LoadString(const char* text, CModelState* state);
  void ResetState();

  bool IsPreParsed() const { return m_preParsed; }
  // A variable every pass of every later load starts with (a pass ends with
  // the parser's variables cleared); the same name again replaces it.
  void SetHostVariable(const char* name, const char* value);
  CSkinUIElementsHandler& GetHandler() { return m_handler; }
  // A custom widget element of that name made by factory (deleted with the
  // loader when owned), known to every later load and to the sub-skins of
  // those loads; the factory added last wins for a name added twice.
  void AddCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory, bool owned)
  {
    m_handler.AddCustomWidgetFactory(name, factory, owned);
  }

private:
  template <class Parse>
  bool RunPreParse(Parse parse, const char* info);
  template <class Parse>
  bool RunLoad(Parse parse, CModelState* state, const char* preInfo, const char* info);

  void ApplyHostVariables();
  bool PreParseSkin(const Containers::IConstNamedAttributes& attributes);
  bool StartSkin(const Containers::IConstNamedAttributes& attributes);
  bool EndSkin();
  void ReadSkinSettings(const Containers::IConstNamedAttributes& attributes);
  void ReadBackground(const Containers::IConstNamedAttributes& attributes, bool& autoSize);
  bool PlaceRoot(const Containers::IConstNamedAttributes& attributes, bool autoSize);
  bool PlaceRoot(const Containers::IConstNamedAttributes& attributes, bool autoSize, bool mouseSensitive);
  bool AddWindowObjects(const Containers::IConstNamedAttributes& attributes);
  void Error(const char* text) const;
  void Info(const char* text) const;

  Core::IMessageLog* m_log;
  CSkinParser* m_parser;
  ISkinWidget* m_skinWidget;
  ISkinUI* m_parentSkin;
  bool m_preParsed = false;
  bool m_extraRootParents = false;
  bool m_extraRootInherited = false;
  double m_opacity = 1.0;
  std::vector<std::pair<std::string, std::string>> m_hostVariables;
  CSkinUIElementsHandler m_handler;
};
} // namespace Korva::AppEngine
