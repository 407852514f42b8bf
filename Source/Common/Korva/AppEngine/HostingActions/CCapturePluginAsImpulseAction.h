#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <memory>
#include <string>

namespace Korva::Audio {
class CAudioData;
} // namespace Korva::Audio

namespace Korva::Audio::Plugin {
class IAudioProcessor;
} // namespace Korva::Audio::Plugin

namespace Korva::Runtime {
class INamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::AppEngine::HostingActions {

// "Capture As Impulse": renders the impulse response of the plug-in a cell
// holds into "IRCapture<n>.wav" of the user's documents folder. It works on
// a private, offline copy made from the cell value's saved state, so the live
// plug-in is never touched. A capture never replaces a file: n is the first
// number from the running count whose file does not exist yet. Without an
// absolute documents folder nothing is written and the user is told (in the
// message log when one is set, and in an alert of the hosting core's
// dialogs): a relative path would land wherever the process happens to run.
//
// Threads: the skin model's thread; Execute blocks it for the rendering (up
// to 30 seconds of audio plus the plug-in's latency, as fast as it renders).
class CCapturePluginAsImpulseAction : public CBaseCustomAction
{
public:
  // Gives the folder captures go to; empty when there is none.
  using FolderProvider = std::string (*)();

  CCapturePluginAsImpulseAction() = default;
  CCapturePluginAsImpulseAction(const CCapturePluginAsImpulseAction&) = delete;
  CCapturePluginAsImpulseAction& operator=(const CCapturePluginAsImpulseAction&) = delete;
  ~CCapturePluginAsImpulseAction() override = default;

  void SetObjectIds(std::string cellPropertyId, std::string sampleRateParamId, std::string maxBlockSizeParamId);
  // The user's documents folder by default.
  void SetFolderProvider(FolderProvider provider) { m_folder = provider; }

  // True when the cell property and the sample-rate parameter are bound.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override { (void)Capture(); }
  // The path written, or empty (the reason in the message log).
  std::string Capture();

  // The offline audio set-up of the copy, from the bound parameters.
  Audio::DSP::AudioInitSettings MakeAudioInitData() const;

  // The response of processor (initialised by the caller) to a unit impulse
  // on every input after about a second of silence, recorded until about a
  // second of silence (or 30 seconds plus the latency), trailing silence
  // trimmed, identical channels reduced to one. Blocks of blockSize samples
  // (4096 when 0 or less).
  static std::unique_ptr<Audio::CAudioData> RenderImpulseResponse(Audio::Plugin::IAudioProcessor& processor,
                                                                  int blockSize, double sampleRate);
  // RenderImpulseResponse written to path as 32-bit float WAV.
  static bool CaptureImpulseResponse(Audio::Plugin::IAudioProcessor& processor, int blockSize, const char* path,
                                     double sampleRate);
  // "<folder>/IRCapture<n>.wav" with n the first number from first whose
  // file does not exist; n is given back.
  static std::string NextFreeCapturePath(const std::string& folder, int first, int& n);
  // The user's documents folder, "" when the system names none.
  static std::string UserDocumentsFolder();

  // Magnitudes at or below this count as silence.
  static constexpr float kSilence = 1e-10f;
  static constexpr int kDefaultBlockSize = 4096;
  static constexpr double kMaxSeconds = 30.0;

private:
  void Report(const std::string& text) const;

  std::string m_cellId;
  std::string m_sampleRateId;
  std::string m_maxBlockSizeId;
  FolderProvider m_folder = &UserDocumentsFolder;

  const DataModel::IConstCaptureCustomProperty* m_cell = nullptr;
  const DataModel::IConstCaptureParam* m_sampleRate = nullptr;
  const DataModel::IConstCaptureParam* m_maxBlockSize = nullptr;
  const DataModel::IConstCaptureParam* m_inputs = nullptr;
  const DataModel::IConstCaptureParam* m_outputs = nullptr;
  const DataModel::IConstCaptureParam* m_inputBuses = nullptr;
  const DataModel::IConstCaptureParam* m_outputBuses = nullptr;
  Runtime::INamedObjectsFactory* m_globals = nullptr;
};

} // namespace Korva::AppEngine::HostingActions
