#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Controls/IParamViewerConfig.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"

#include <atomic>
#include <memory>

namespace Korva::DataModel::Controls {
// The mapping between a parameter's values and a widget's positions, as the
// skin configures it ("positions_count", "response_curve", "reverse", "zoom",
// "offset", "scale", ...), following the connected info: its range, type,
// position mapper and the "positions_count" entry of its metadata.
//
// Runs on the widget's thread. The metadata entry may change on another
// thread: its notification sets an atomic flag, and the count is read again
// at the next query here. With a refresh scheduler (the widget thread's
// invoker) the notification also posts one refresh there, at most one
// pending, so that a count changing without a new value (a mapping replaced
// or undone) still moves the viewers deriving from this.
class CParamViewerConfig : public virtual IParamViewerConfig,
                           public virtual Core::IDisconnect,
                           public virtual Core::TIConnect<const Objects::IConstParamInfo>
{
public:
  explicit CParamViewerConfig(const Objects::IConstParamInfo* info = nullptr);
  CParamViewerConfig(const CParamViewerConfig&) = delete;
  CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
  ~CParamViewerConfig() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }
  const Objects::IConstParamInfo* GetParamInfo() const override { return m_info; }
  void SetResponseCurve(int kind) override;
  void SetResponseFunctions(const Math::IFunction& positionToValue, const Math::IFunction& valueToPosition) override;
  void SetLogScale(bool on) override { m_logScale = on; }
  void SetUseParameterCurve(bool on) override { m_useParameterCurve = on; }
  void SetZoom(double zoom) override;
  double GetZoom() const override { return m_zoom; }
  void SetOffset(double offset) override;
  double GetOffset() const override { return m_offset; }
  void SetPositionsZoomEnabled(bool on) override { m_positionsZoomEnabled = on; }
  bool IsPositionsZoomEnabled() const override { return m_positionsZoomEnabled; }
  void SetPositionsZoomBaseFactor(int factor) override { m_positionsZoomBaseFactor = factor; }
  void SetMaxPositionsZoom(int zoom) override { m_maxPositionsZoom = zoom; }
  void SetPositionsCount(int count) override;
  int GetPositionsCount() override;
  void SetDefaultPositionsCount(int count) override { m_defaultPositionsCount = count; }
  int GetZoomedPositionsCount() override;
  double GetVisiblePositionsCount() override;
  void RefreshPositionsCount() override;
  double GetDefaultPosition(bool clip) override;
  double GetRangeStartPosition(bool clip) override;
  double GetRangeEndPosition(bool clip) override;
  void SetFixedPositionsCount(bool fixed) override { m_fixedPositionsCount = fixed; }
  double ValueToPosition(bool clip, double value) override;
  // ValueToPosition over count values, each replaced by its position: the
  // counts are refreshed once for all of them.
  void ValuesToPositions(bool clip, double* values, int count);
  double PositionToValue(double position) override;
  Core::IEventProvider& GetConfigChangedEvent() override { return m_configChanged; }
  Core::IEventProvider& GetZoomChangedEvent() override { return m_zoomChanged; }
  Core::IEventProvider& GetOffsetChangedEvent() override { return m_offsetChanged; }
  Core::IEventProvider& GetAuxiliaryEvent() override { return m_auxiliary; }

  // Follows info (null: none) from now on.
  void SetInfo(const Objects::IConstParamInfo* info);
  // The invoker of the widget's thread that metadata count changes are posted
  // to (null: none, the count then waits for the next query). Widget's thread.
  void SetRefreshScheduler(System::IThreadInvoker* scheduler);
  void Connect(const Objects::IConstParamInfo& info) override { SetInfo(&info); }
  void Disconnect() override { SetInfo(nullptr); }
  // Stores the count that the info and its metadata allow for a request
  // (1 for 0, −1 for any negative count), firing nothing.
  void ConstrainPositionsCount(int count);

  // The count the info asks for: its metadata's "positions_count" (rounded),
  // else 2 for boolean and trigger, the range's integers for integer; −1 when
  // it asks for none.
  int GetInfoPositionsCount() const;

private:
  void OnInfoChanged();
  // Any thread.
  void OnMetadataCountChanged();
  // Widget's thread, posted by OnMetadataCountChanged.
  void OnScheduledRefresh();
  void FollowMetadata();
  void ReleaseMetadataCount();
  void CacheRange();
  void RefreshIfDirty();
  double PositionOfValue(bool clip, double value, int zoomedCount) const;
  // The positions zoom before truncation (1 when off).
  double PositionsZoomFactor() const;
  double NormalizedValue(double value) const;
  double ValueOfNormalized(double normalized) const;

  // What turning a value into a position reads, first and together: a frame
  // of hundreds of widgets meets each viewer once.
  int m_positionsCount = -1;
  int m_defaultPositionsCount = -1;
  bool m_reverse = false;
  bool m_logScale = false;
  bool m_fixedPositionsCount = false;
  bool m_positionsZoomEnabled = false;
  bool m_useParameterCurve = true;
  // Set on any thread by the entry's notification; read and cleared here.
  std::atomic<bool> m_dirty{false};
  const Objects::IConstParamInfo* m_info = nullptr;
  const Math::IFunction* m_valueToPosition;
  double m_zoom = 1.0;
  double m_zoomShift = 0.0;
  // The linear mapping's, when the parameter's own curve is not used.
  double m_min = 0.0;
  double m_inverseRange = 1.0;
  double m_positionsZoomBaseFactor = 1.0;
  double m_inverseLogRatio = 0.0;

  const Math::IFunction* m_positionToValue;
  double m_offset = 0.0;
  double m_maxPositionsZoom = -1.0;
  double m_max = 1.0;
  double m_maxToMinRatio = 1.0;
  // The metadata's "positions_count" entry, owned through the metadata.
  IConstCaptureParam* m_metadataCount = nullptr;
  const Runtime::IClonableNamedObjectsFactory* m_metadataSeen = nullptr;
  Core::CEventProvider m_reverseChanged;
  Core::CEventProvider m_zoomChanged;
  Core::CEventProvider m_offsetChanged;
  Core::CEventProvider m_configChanged;
  Core::CEventProvider m_auxiliary;
  Core::TCommand<CParamViewerConfig> m_dirtyCommand{this, &CParamViewerConfig::OnMetadataCountChanged};
  Core::TCommand<CParamViewerConfig> m_infoCommand{this, &CParamViewerConfig::OnInfoChanged};
  Core::TCommand<CParamViewerConfig> m_refreshCommand{this, &CParamViewerConfig::OnScheduledRefresh};
  // Set on any thread by a posting notification, cleared by the posted
  // refresh on the widget's thread.
  std::atomic<bool> m_refreshPending{false};
  // Posts the refresh (null: no scheduler). Read by the entry's notification
  // on any thread, so it is replaced only while no entry is followed; closed
  // by the destructor so that a refresh arriving afterwards does nothing.
  std::unique_ptr<CGatedInvoker> m_scheduler;
};
} // namespace Korva::DataModel::Controls
