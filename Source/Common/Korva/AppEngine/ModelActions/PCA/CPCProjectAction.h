#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <vector>

namespace Korva::AppEngine::ModelActions {
// "PCProject": places the current values of the listed parameters on the
// 2-D pad of a PCA value (the first two principal components), that is sets
// the pad's x and y parameters to the point's positions, clamped to 0..1.
//
// The parameters are the analysis variables, in the order of the analysis.
// A listed id that did not resolve stands at the items' mean of its
// variable, so it does not pull the point. Runs on the model's thread.
class CPCProjectAction : public CBaseCustomAction
{
public:
  explicit CPCProjectAction(const Containers::IConstNamedAttributes& attributes);

  void Execute() override;
  // True when property, x and y were all found.
  bool Connect(IAppModelConnect& model) override;
  // Forgets property, x and y; the parameter list remains.
  void Disconnect() override;

private:
  Core::CCharString m_propertyId;
  Core::CCharString m_paramIds;
  Core::CCharString m_xId;
  Core::CCharString m_yId;
  // Not owned; null when not resolved.
  const DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureParam* m_x = nullptr;
  DataModel::ICaptureParam* m_y = nullptr;
  std::vector<DataModel::ICaptureParam*> m_params;
  std::vector<double> m_positions;
};

class CPCProjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPCProjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPCProjectAction(attributes);
  }
};
} // namespace Korva::AppEngine::ModelActions
