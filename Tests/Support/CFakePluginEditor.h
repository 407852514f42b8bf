/*
 * Stands in for a plug-in's custom editor without a window: Open answers false, and the native
 * view and size are empty. What must be known after an editor is gone goes to an SEditorLog the
 * test owns, so that log has to outlive each editor made on it. The zoom value, the connection
 * record and the event providers are public members that the test reaches directly.
 */
#pragma once

#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::Plugin::Testing {

// What became of every fake editor: made, connected, deleted.
struct SEditorLog
{
  int deleted = 0;
  bool connectedWhenDeleted = false;
  int pauses = 0;
  int resumes = 0;
};

// An editor with one value of its own ("zoom", 100 by default) and the
// events the internals follow.
class CFakeEditor : public ICustomPluginGUI
{
public:
  explicit CFakeEditor(SEditorLog& log) : m_log(log) {}
  ~CFakeEditor() override
  {
    ++m_log.deleted;
    // Overwritten by each deletion, so with several editors on one log it tells of the last one
    // deleted. It is false when Connect(nullptr) came before the deletion.
    m_log.connectedWhenDeleted = connections != nullptr;
  }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("zoom", zoom); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    if (stream.ReadInt("zoom", zoom))
      return true;
    // Without a stored zoom, a full stream falls back to the default and answers false, while an
    // incremental one skips the reset and answers true. A full stream thus turns a zoom of 150
    // into 100.
    if (!stream.IsIncremental())
      zoom = 100;
    return stream.IsIncremental();
  }
  void Connect(IPluginGUIConnections* record) override
  {
    connections = record;
    // Null records count too, so a connect followed by a disconnect makes 2.
    ++connects;
  }
  bool Open(void*) override { return false; }
  void Show(bool) override {}
  void SetPosition(Core::C2DPoint) override {}
  void Close() override {}
  bool SetHostZoom(double) override { return true; }
  void SetSize(Core::C2DSize) override {}
  Core::C2DSize GetSize() override { return {}; }
  Core::IEventProvider& GetReadyEvent() override { return ready; }
  void* GetNativeView() override { return nullptr; }
  Core::IEventProvider& GetStateChangedEvent() override { return stateChanged; }
  Core::IEventProvider& GetSkinModelEvent() override { return skinModel; }
  AppEngine::ISkinUI* GetSkinUI() override { return nullptr; }
  void PauseSkinModel() override { ++m_log.pauses; }
  void ResumeSkinModel() override { ++m_log.resumes; }
  void AddSkinObject(const char*, Runtime::IDynamicObject*, bool) override {}
  const char* GetSkinText() override { return ""; }
  Core::IEventProvider& GetUndoableChangeEvent() override { return undoableChange; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
  void RegisterCustomActionFactory(const char*, AppEngine::ICustomActionFactory*, bool) override {}
  void SetDefine(const char*, const char*) override {}

  int zoom = 100;
  IPluginGUIConnections* connections = nullptr;
  int connects = 0;
  Core::CEventProvider ready, stateChanged, skinModel, undoableChange, beginCapture, endCapture, sizeChanged;

private:
  SEditorLog& m_log;
};

} // namespace Korva::Audio::Plugin::Testing
