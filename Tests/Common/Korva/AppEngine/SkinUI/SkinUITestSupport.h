#pragma once

// A skin loaded from text into a light host of 400 x 300, as a skin widget
// shows it: the loader, its parser and log, the skin widget and its data.

#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Layout/ILayoutCell.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::Testing {

struct CNoScriptEngines : IAppScriptEngineFactory
{
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions&) override { return nullptr; }
};

class CLoadedSkin
{
public:
  // invoker: the model's GUI thread invoker (null: none).
  explicit CLoadedSkin(double scale = 1.0, System::IThreadInvoker* invoker = nullptr)
      : host(new Graphics::C2DEmptyGraphics(true, false), true), parser(&log),
        widget(&host, nullptr, nullptr, invoker, &log)
  {
    host.SetSize(Core::C2DSize(400, 300));
    widget.GetSkin().SetScale(scale, scale);
    loader = std::make_unique<CSkinUIFactory>(&log, &parser, &widget, nullptr, nullptr);
  }

  bool Load(const std::string& text) { return loader->LoadString(text.c_str(), nullptr); }
  // Skins run their scripts on the application's engine unless the model's
  // owner gives another factory: this one makes none, for the cases of a
  // skin without a script engine.
  void WithoutScriptEngine() { widget.GetSkin().GetModel().SetScriptEngineFactory(&noEngines); }

  std::vector<std::string> Messages(int type) const
  {
    std::vector<std::string> texts;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      if (log.GetMessageType(index) == type)
        texts.emplace_back(log.GetMessageText(index));
    return texts;
  }
  bool Logged(int type, const std::string& text) const
  {
    for (const std::string& message : Messages(type))
      if (message == text)
        return true;
    return false;
  }
  std::string AllMessages() const
  {
    std::string all;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      all += std::to_string(log.GetMessageType(index)) + ":" + log.GetMessageText(index) + "\n";
    return all;
  }

  // The skin's root widget (the host's first child) and its children.
  GUI::ILightWidget* Root() const { return Child(const_cast<GUI::LightWidgets::CGraphicsLightWidget*>(&host), 0); }
  static GUI::ILightWidget* Child(GUI::ILightWidget* parent, int index)
  {
    if (parent == nullptr)
      return nullptr;
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(parent->GetChildren());
    int at = 0;
    for (children->Start(); !children->IsDone(); children->Next(), ++at)
      if (at == index)
        return children->GetCurrent();
    return nullptr;
  }
  static int ChildCount(GUI::ILightWidget* parent)
  {
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(parent->GetChildren());
    int count = 0;
    for (children->Start(); !children->IsDone(); children->Next())
      ++count;
    return count;
  }

  DataModel::ICaptureParam* Param(const char* id)
  {
    Runtime::IDynamicObject* object = widget.GetSkin().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(
                                   Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId()))
                             : nullptr;
  }
  const DataModel::IConstCaptureParam* ConstParam(const char* id)
  {
    Runtime::IDynamicObject* object = widget.GetSkin().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<DataModel::IConstCaptureParam*>(object->GetInterface(
                                   Runtime::TInterfaceTraits<DataModel::IConstCaptureParam>::GetInterfaceId()))
                             : nullptr;
  }
  DataModel::ICaptureString* String(const char* id)
  {
    Runtime::IDynamicObject* object = widget.GetSkin().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureString*>(object->GetInterface(
                                   Runtime::TInterfaceTraits<DataModel::ICaptureString>::GetInterfaceId()))
                             : nullptr;
  }

  // Before the widget: its model may point at it.
  CNoScriptEngines noEngines;
  CoreUtilities::CMemMessageLog log;
  GUI::LightWidgets::CGraphicsLightWidget host;
  CSkinParser parser;
  CSkinWidget widget;
  std::unique_ptr<CSkinUIFactory> loader;
};
// Counts the skin's gestures (its capture's begin and end events) while it
// lives.
class CSkinCaptureCounts
{
public:
  explicit CSkinCaptureCounts(CSkinUI& skin) : m_skin(skin)
  {
    m_skin.GetBeginCaptureEvent().AddListener(&m_begun);
    m_skin.GetEndCaptureEvent().AddListener(&m_ended);
  }
  ~CSkinCaptureCounts()
  {
    m_skin.GetBeginCaptureEvent().RemoveListener(&m_begun);
    m_skin.GetEndCaptureEvent().RemoveListener(&m_ended);
  }
  CSkinCaptureCounts(const CSkinCaptureCounts&) = delete;
  CSkinCaptureCounts& operator=(const CSkinCaptureCounts&) = delete;
  int Begun() const { return m_begun.count; }
  int Ended() const { return m_ended.count; }

private:
  struct CCount : Core::ICommand
  {
    int count = 0;
    void Execute() override { ++count; }
  };
  CSkinUI& m_skin;
  CCount m_begun;
  CCount m_ended;
};
} // namespace Korva::AppEngine::Testing
