/*
 * Presents a sub-skin host's source and model state as one persistent value, and puts such a value
 * back. A change marks the cached state stale, GetValue rebuilds it on demand, and SetValue loads
 * the host from the given data without letting that load mark the state stale again.
 */
#include "Korva/AppEngine/SkinUI/CSubSkinPersistentWrapper.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/CSubSkinHost.h"

namespace Korva::AppEngine {

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CSubSkinHost& host, std::string elementSource)
    : m_host(&host), m_elementSource(std::move(elementSource))
{
  host.GetSourceChangedEvent().AddListener(m_sourceListener);
  host.GetInnerTextChangedEvent().AddListener(m_textListener);
  host.GetStateChangedEvent().AddListener(m_stateListener);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
  Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
  if (m_host == nullptr)
    return;
  m_host->GetSourceChangedEvent().RemoveListener(&m_sourceListener);
  m_host->GetInnerTextChangedEvent().RemoveListener(&m_textListener);
  m_host->GetStateChangedEvent().RemoveListener(&m_stateListener);
  m_host = nullptr;
}

void CSubSkinPersistentWrapper::OnStateChanged()
{
  // Changes after a restore are saved too: only the restore's own load
  // leaves the restored state as it is.
  if (!m_restoring)
    m_stateStale = true;
  m_valueChanged.Notify();
}

const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::GetValue() const
{
  if (m_host == nullptr)
    return m_data;
  if (m_stateStale)
  {
    // Cleared first, so with no sub-skin loaded the state comes out empty rather than left over
    // from the last one.
    m_data.GetState().Clear();
    if (CSkinModel* model = m_host->GetModel())
      model->SaveState(m_data.GetState(), nullptr);
    m_stateStale = false;
  }
  m_data.SetSourceKind(m_host->GetSourceKind());
  m_data.SetSource(m_host->GetSourceKind() == CSubSkinPersistentData::kString ? m_host->GetInnerText()
                                                                               : m_host->GetFilePath());
  return m_data;
}

void CSubSkinPersistentWrapper::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  m_restoring = true;
  if (const auto* data =
          static_cast<const CSubSkinPersistentData*>(value.GetInterface(CSubSkinPersistentData::GetClassId())))
  {
    if (data != &m_data)
      m_data = *data;
  }
  else
  {
    // A value of another type means the default: the element's own source with an empty state.
    m_data.SetSourceKind(CSubSkinPersistentData::kFile);
    m_data.SetSource(m_elementSource);
    m_data.GetState().Clear();
  }
  // Goes straight to Load, so it works while loading is disabled. A failure is dropped: the host
  // has recorded the source by then and m_data keeps the state, so GetValue still returns both.
  if (m_host != nullptr)
    (void)m_host->Load(m_data.GetSource(), m_data.GetSourceKind(), &m_data.GetState());
  m_restoring = false;
  m_stateStale = false;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
  // Nested begins fold into one: begin, begin, end, end notifies once each way, and the first end
  // closes the capture.
  if (m_capturing)
    return;
  m_capturing = true;
  m_beginCapture.Notify();
}

void CSubSkinPersistentWrapper::EndCapture()
{
  if (!m_capturing)
    return;
  m_capturing = false;
  m_endCapture.Notify();
}
} // namespace Korva::AppEngine
