#pragma once

#include "Korva/Containers/IVector.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::Audio::Plugin {

// The parameters a settings page shows, read-only, whether the plug-in
// hands them out writable (its inputs) or not (its outputs). The pages only
// read names, descriptions and values through it. Neither list is owned.
class CSettingsParamsView : public virtual Containers::IVector<DataModel::IConstCaptureParam>
{
public:
  CSettingsParamsView() = default;
  explicit CSettingsParamsView(Containers::IVector<DataModel::ICaptureParam>* params) : m_writable(params) {}
  explicit CSettingsParamsView(Containers::IConstVector<DataModel::IConstCaptureParam>* params) : m_readable(params) {}

  int GetCount() const override;
  const DataModel::IConstCaptureParam* GetAt(int index) const override;
  DataModel::IConstCaptureParam* GetAt(int index) override;

private:
  Containers::IVector<DataModel::ICaptureParam>* m_writable = nullptr;
  Containers::IConstVector<DataModel::IConstCaptureParam>* m_readable = nullptr;
};

} // namespace Korva::Audio::Plugin
