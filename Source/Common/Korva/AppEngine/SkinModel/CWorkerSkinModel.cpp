#include "Korva/AppEngine/SkinModel/CWorkerSkinModel.h"

namespace Korva::AppEngine {
CWorkerSkinModel::CWorkerSkinModel() : m_model(&m_loop.GetTimerProvider(), &m_loop, nullptr, nullptr) {}

CWorkerSkinModel::~CWorkerSkinModel()
{
  m_loop.Stop();
}

void CWorkerSkinModel::Start()
{
  m_loop.InvokeAsync(&m_activate, false);
}

void CWorkerSkinModel::Disconnect()
{
  // A stopped loop would hold the caller until it starts again.
  if (!m_loop.IsActive())
  {
    Pause();
    return;
  }
  m_loop.InvokeAndWait(m_pause, false);
}
} // namespace Korva::AppEngine
