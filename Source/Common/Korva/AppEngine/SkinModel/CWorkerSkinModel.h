#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Threads/CMessageLoop.h"

namespace Korva::AppEngine {
// A skin model on a thread of its own: a message loop and a model whose
// objects live on the loop's thread. Other models see its exported objects
// only through multi-thread proxies; the importing model owns the worker as
// a disconnect handler.
//
// Threads: before Start the model is built and touched by the building
// thread alone (the loop waits idle); from Start on, by the loop's thread
// alone, through commands, timers and the proxies' own mechanisms.
// Activation and pause both run on the loop's thread, so they never overlap.
class CWorkerSkinModel : public virtual Core::IDisconnect
{
public:
  // The loop's thread is not started: the creator starts it.
  CWorkerSkinModel();
  CWorkerSkinModel(const CWorkerSkinModel&) = delete;
  CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;
  // Stops the loop (joining its thread unless called on it), then the model
  // is disconnected and cleared on this thread with nothing else running.
  ~CWorkerSkinModel() override;

  // Activates the model on the loop's thread and returns at once.
  void Start();
  // Pauses the model on the loop's thread and returns once it is paused (at
  // once on the loop's thread). With the loop's thread not running, nothing
  // else can touch the model and it is paused here.
  void Disconnect() override;

  CSkinModel& GetModel() { return m_model; }
  System::CMessageLoop& GetLoop() { return m_loop; }

private:
  void Activate() { m_model.SetEnabled(true); }
  void Pause() { m_model.SetEnabled(false); }

  System::CMessageLoop m_loop;
  CSkinModel m_model;
  // Owned here; the loop never deletes them.
  Core::TCommand<CWorkerSkinModel> m_activate{this, &CWorkerSkinModel::Activate};
  Core::TCommand<CWorkerSkinModel> m_pause{this, &CWorkerSkinModel::Pause};
};
} // namespace Korva::AppEngine
