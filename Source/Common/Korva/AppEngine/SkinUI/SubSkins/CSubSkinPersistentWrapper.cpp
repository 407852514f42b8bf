/*
 * Presents a sub-skin widget's source and model state as one property value. Events from the
 * widget mark the cached state stale and notify listeners; GetValue then refreshes the cache from
 * the widget, and SetValue goes the other way and loads the widget from it. Once disconnected,
 * reads and writes touch only the cache.
 */
#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentWrapper.h"

#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"

namespace Korva::AppEngine {

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin, std::string elementSource)
    : m_subSkin(&subSkin), m_elementSource(std::move(elementSource))
{
  subSkin.GetSourceChangedEvent().AddListener(m_sourceListener);
  subSkin.GetTextChangedEvent().AddListener(m_textListener);
  subSkin.GetStateChangedEvent().AddListener(m_stateListener);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
  Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
  if (m_subSkin == nullptr)
    return;
  // The listeners are members of this object, so they must be detached before it goes. The null
  // pointer then makes a second call, such as the destructor's, do nothing.
  m_subSkin->GetSourceChangedEvent().RemoveListener(&m_sourceListener);
  m_subSkin->GetTextChangedEvent().RemoveListener(&m_textListener);
  m_subSkin->GetStateChangedEvent().RemoveListener(&m_stateListener);
  m_subSkin = nullptr;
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
  if (m_subSkin == nullptr)
    return m_data;
  // Saving the model is put off until someone reads: ten changes between two reads cost one save.
  if (m_stateStale)
  {
    // Clearing first means a sub-skin that is not loaded yields an empty state, not the previous
    // one.
    m_data.GetState().Clear();
    if (m_subSkin->IsSubSkinLoaded())
      m_subSkin->SaveModelState(m_data.GetState());
    m_stateStale = false;
  }
  m_data.SetSourceKind(m_subSkin->GetSourceKind() == CGUISubSkinLightWidget::kTextSource
                           ? CSubSkinPersistentData::kString
                           : CSubSkinPersistentData::kFile);
  m_data.SetSource(m_subSkin->GetSource());
  return m_data;
}

void CSubSkinPersistentWrapper::SetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  // Raised before SetSource, because a state change reported during that load must not mark the
  // restored state stale.
  m_restoring = true;
  if (const auto* data =
          static_cast<const CSubSkinPersistentData*>(value.GetInterface(CSubSkinPersistentData::GetClassId())))
  {
    // The value may be the very reference GetValue returned, which needs no copy.
    if (data != &m_data)
      m_data = *data;
  }
  else
  {
    m_data.SetSourceKind(CSubSkinPersistentData::kFile);
    m_data.SetSource(m_elementSource);
    m_data.GetState().Clear();
  }
  if (m_subSkin != nullptr)
    m_subSkin->SetSource(m_data.GetSource().c_str(),
                         m_data.GetSourceKind() == CSubSkinPersistentData::kString
                             ? CGUISubSkinLightWidget::kTextSource
                             : CGUISubSkinLightWidget::kFileSource,
                         &m_data.GetState());
  m_restoring = false;
  // Drops a mark left from before the restore; otherwise the next read would replace the restored
  // state.
  m_stateStale = false;
}

void CSubSkinPersistentWrapper::BeginCapture()
{
  // Begin, begin, end gives listeners one begin and one end.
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
