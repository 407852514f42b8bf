#pragma once

#include "Korva/Audio/PluginHost/Macros/CParameterListener.h"

#include <atomic>
#include <cstdint>

namespace Korva::Audio::PluginHost {

// Makes a macro follow the hosted parameter it is mapped to when the user
// moves that parameter (in the plug-in's own editor, say): between the
// hosted parameter's begin and end of capture every change is converted
// back through the mapping (min, max, curve of the table entry) and written
// to the macro, inside one capture of the macro. Changes without a capture
// (the hosted plug-in's automation) leave the macro alone, so the macro,
// which drives the parameter, and the parameter cannot chase each other.
//
// The load-plug-in action is to keep a list of these, one per mapping of its
// cell; the lifetime rules are the base's.
class CMappedParameter : public CParameterListener
{
public:
  // When source is capturing already, target's capture begins at once; the
  // changes of that gesture are not followed (capturing stays false until the
  // source's next begin), its end still ends the target's capture.
  CMappedParameter(System::IThreadInvoker* invoker, DataModel::ICaptureParam* source,
                   DataModel::ICaptureParam* target, int32_t curve, double min, double max);
  ~CMappedParameter() override;

  // Also ends the target's capture when it is open, and forgets the target.
  void Disconnect() override;

  // Null after Disconnect.
  DataModel::ICaptureParam* GetTarget() const { return m_target; }
  bool IsCapturing() const { return m_capturing.load(std::memory_order_acquire); }

protected:
  void OnBeginCapture() override;
  void OnValueChanged() override;
  void OnEndCapture() override;
  void DoBeginCapture() override;
  void DoValueChanged() override;
  void DoEndCapture() override;

private:
  void ForgetTarget();

  // Model thread only.
  DataModel::ICaptureParam* m_target;
  // Written and read by the threads that raise the source's events.
  std::atomic<bool> m_capturing{false};
  double m_min;
  double m_max;
  int32_t m_curve;
};

} // namespace Korva::Audio::PluginHost
