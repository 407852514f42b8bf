#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/TMultipleCaptureObjectLink.h"

namespace Korva::DataModel::Objects {
// Strings joined many to many: the sources' texts in order, separated.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  // Null counts as "".
  void SetSeparator(const char* separator);

protected:
  void Copy(IConstCaptureString* changed) override;

private:
  Core::CCharString m_separator{""};
};
} // namespace Korva::DataModel::Objects
