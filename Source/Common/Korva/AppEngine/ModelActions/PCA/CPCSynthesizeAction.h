#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <vector>

namespace Korva::AppEngine::ModelActions {
// "PCSynthesize": turns the pad position (x, y) into values of the listed
// parameters by interpolation between the analysed items of a PCA value,
// optionally leaving locked parameters alone, and reports the analysed item
// closest to the point. While x or y is captured (a drag on the pad) the
// listed parameters stay in one capture.
//
// Parameters past the analysis variables go back to their defaults at each
// synthesis. A listed id that did not resolve is skipped. Runs on the
// model's thread; the capture depth is a plain counter.
class CPCSynthesizeAction : public CBaseCustomAction
{
public:
  explicit CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes);
  ~CPCSynthesizeAction() override;

  void Execute() override;
  // True when property, x and y were all found.
  bool Connect(IAppModelConnect& model) override;
  // Forgets the property and the closest item parameter, stops listening to
  // x and y; the parameter list remains.
  void Disconnect() override;

  // The bodies of the listeners of x's and y's captures.
  void OnBeginCapture();
  void OnEndCapture();

private:
  void ConnectPadParam(DataModel::IConstCaptureParam*& param, const Core::CCharString& id, IAppModelConnect& model);
  void DisconnectPadParam(DataModel::IConstCaptureParam*& param);
  bool Skips(const DataModel::ICaptureParam& param) const;
  // Sets parameter i to the position synthesised for it, snapped to 0, 1
  // or its default position when within rounding of them.
  void SetPosition(DataModel::ICaptureParam& param, double position) const;

  Core::CCharString m_propertyId;
  Core::CCharString m_xId;
  Core::CCharString m_yId;
  Core::CCharString m_paramIds;
  Core::CCharString m_closestItemId;
  bool m_ignoreLocked;
  Core::TCommand<CPCSynthesizeAction> m_onBeginCapture{this, &CPCSynthesizeAction::OnBeginCapture};
  Core::TCommand<CPCSynthesizeAction> m_onEndCapture{this, &CPCSynthesizeAction::OnEndCapture};
  int m_captureDepth = 0;
  // Not owned; null when not resolved.
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::IConstCaptureParam* m_x = nullptr;
  DataModel::IConstCaptureParam* m_y = nullptr;
  std::vector<DataModel::ICaptureParam*> m_params;
  DataModel::ICaptureParam* m_closestItem = nullptr;
  std::vector<double> m_values;
};

class CPCSynthesizeActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPCSynthesizeActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPCSynthesizeAction(attributes);
  }
};
} // namespace Korva::AppEngine::ModelActions
