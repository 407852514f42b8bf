#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/IReverse.h"
#include "Korva/DataModel/Objects/Links/ParamLinkMapping.h"
#include "Korva/DataModel/Capture/TBaseCaptureObjectLink.h"

namespace Korva::DataModel::Objects {
// A parameter following another through a mapping (response function,
// normalized, reverse) or, in diff mode, moving by the mapped difference of
// the source's moves from where it stands. It also follows changes of the
// destination's description (range, mapping) with a new copy.
//
// The mapping setters copy at once, enabled or not, unless only-on-
// modification is set.
class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParam, ICaptureParam>, public virtual IReverse
{
public:
  explicit CCaptureParamLink(IConstCaptureParam* source = nullptr, ICaptureParam* destination = nullptr);
  ~CCaptureParamLink() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return m_mapping.reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

  void SetNormalized(bool normalized);
  bool IsNormalized() const { return m_mapping.normalized; }
  void SetDiffMode(bool diff);
  bool IsDiffMode() const { return m_diffMode; }
  // Null stands for the identity. An owned function is deleted when replaced.
  void SetResponseFunction(const Math::IFunction* function, bool owned);
  void SetResponseKind(int kind);

protected:
  void UpdateDestination() override;
  void OnEnabled() override;
  void OnDestinationChanging() override;
  void OnDestinationChanged() override;

private:
  void CopyUnlessOnlyOnModification();
  void ReleaseResponse();
  void OnDestinationInfoChanged() { OnSourceValueChanged(); }

  SParamLinkMapping m_mapping;
  bool m_responseOwned = false;
  Core::CEventProvider m_reverseChanged;
  bool m_diffMode = false;
  double m_lastSourceValue = 0.0;
  ICaptureParam* m_listenedDestination = nullptr;
  Core::TCommand<CCaptureParamLink> m_infoListener{this, &CCaptureParamLink::OnDestinationInfoChanged};
};
} // namespace Korva::DataModel::Objects
