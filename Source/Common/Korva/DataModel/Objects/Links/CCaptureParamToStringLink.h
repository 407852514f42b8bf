#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Text/CParamDataToText.h"
#include "Korva/DataModel/Capture/TBaseCaptureObjectLink.h"

namespace Korva::DataModel::Objects {
// Writes a parameter's value as text into a string, formatted by a template
// converter (configured by the owner after construction). A change of the
// converter's settings writes the text again.
class CCaptureParamToStringLink : public TBaseCaptureObjectLink<IConstCaptureParam, ICaptureString>
{
public:
  // refreshScheduler is the converter's: the invoker of the thread that
  // follows the parameter's metadata (may be null).
  CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* destination,
                            System::IThreadInvoker* refreshScheduler);
  ~CCaptureParamToStringLink() override;

  CParamDataToText& GetConverter() { return m_converter; }

protected:
  void UpdateDestination() override;
  void OnSourceChanging() override;
  void OnSourceChanged() override;

private:
  void CopyUnlessOnlyOnModification();

  CParamDataToText m_converter;
  Core::TCommand<CCaptureParamToStringLink> m_converterListener{
      this, &CCaptureParamToStringLink::CopyUnlessOnlyOnModification};
};
} // namespace Korva::DataModel::Objects
