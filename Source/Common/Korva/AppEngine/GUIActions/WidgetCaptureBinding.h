#pragma once

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class IAppModelConnect;
} // namespace Korva::AppEngine

namespace Korva::AppEngine::GUIActions {

// What an action that edits model objects through a dialog of its own binds
// from the skin model: the skin's widget (the dialog's parent) and the two
// skin-model actions that open and close one capture gesture, so that what
// the dialog changes in between is one undo step of the skin. Three borrowed
// pointers: the model keeps them alive while the owner is connected; each
// is null when not bound, and a null one is skipped. Model (GUI) thread.
struct WidgetCaptureBinding
{
  static constexpr const char kWidgetId[] = "korvaUI.widget";
  static constexpr const char kBeginCaptureId[] = "gui.BeginCapture";
  static constexpr const char kEndCaptureId[] = "gui.EndCapture";

  WidgetCaptureBinding() = default;
  WidgetCaptureBinding(const WidgetCaptureBinding&) = default;
  WidgetCaptureBinding& operator=(const WidgetCaptureBinding&) = default;
  ~WidgetCaptureBinding() { Clear(); }

  void Clear();
  // Fills all three from the model, each null when the model lacks the
  // object or the object the interface; logs nothing and always answers
  // true, so that the owner's own success does not depend on it.
  bool Bind(IAppModelConnect& model);
  // Each runs its action when it is bound.
  void BeginCapture() const;
  void EndCapture() const;

  GUI::IWidget* widget = nullptr;
  DataModel::Objects::IConstAction* beginCapture = nullptr;
  DataModel::Objects::IConstAction* endCapture = nullptr;
};

} // namespace Korva::AppEngine::GUIActions
