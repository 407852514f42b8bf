#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/IFileSaver.h"

namespace Korva::DataModel {
// Saves a custom property's value to a file through the saver that the
// property's metadata names after the file's extension, or through its
// "ANY_file_saver". The property is borrowed.
class CCustomPropertyFileSaver : public virtual IFileSaver
{
public:
  explicit CCustomPropertyFileSaver(const IConstCaptureCustomProperty& property) : m_property(property) {}

  // False without metadata, without an extension or without a saver for it;
  // otherwise the saver's own result.
  bool SaveToFile(const char* path) override;

private:
  const IConstCaptureCustomProperty& m_property;
};
} // namespace Korva::DataModel
