#pragma once

#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/Core/Values/IDirty.h"

#include <optional>

namespace Korva::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Math {
class IFunction;
class IBinaryFunction;
} // namespace Korva::Math

namespace Korva::Serialization {
class ISerializable;
} // namespace Korva::Serialization

namespace Korva::Audio::DSP {

class IConstFilterProductInfo;
class IConstFilterProperties;
class IIOConfiguration;
class IOutputDataSync;
class IProcessInfo;

// Every processing object of the system: it describes its inputs and outputs,
// is initialised for a sample rate and a channel configuration, receives
// property values between blocks and processes blocks of audio and MIDI. A
// filter is driven by one thread at a time.
class IFilter
{
public:
  template <class I>
  using Infos = Containers::IConstVector<I>;
  using DirtyFlags = Containers::IConstVector<Core::IDirty>;

  // A new filter of the same class and state, owned by the caller.
  virtual IFilter* Clone() const = 0;
  virtual const IConstFilterProductInfo& GetProductInfo() const = 0;
  virtual void Initialize(const FilterInitRecord& record, double sampleRate) = 0;
  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateInputParamsInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const = 0;
  virtual const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const = 0;
  virtual void SetProperties(const IConstFilterProperties& properties) = 0;
  virtual const IProcessInfo& GetProcessInfo() const = 0;
  virtual const IIOConfiguration& GetCurrentIOConfiguration() const = 0;
  // -1 means an endless tail.
  virtual int GetTailSize() const = 0;
  // The tail as the filter itself last published it (after its last block,
  // preparation or change), readable on any thread while blocks run: a
  // plug-in's host asks for the tail on its main thread, where the filter
  // must not be walked. Empty from a filter that publishes none; its owner
  // reads GetTailSize on the processing thread instead.
  virtual std::optional<int> GetPublishedTailSize() const { return std::nullopt; }
  // Whether GetPublishedTailSize answers a value, asked without reading it:
  // a filter may publish only once someone reads.
  virtual bool PublishesTailSize() const { return false; }
  virtual int GetLatency() const = 0;
  // Whether a block with silent input must still be processed.
  virtual bool NeedsProcessing(const FilterProcessRecord& record) const = 0;
  virtual void SetSuspended(bool suspended) = 0;
  virtual void Process(const FilterProcessRecord& record) = 0;
  // A block whose input is silent; answers whether the filter ran.
  virtual bool ProcessIdle(const FilterProcessRecord& record) = 0;
  virtual void Reset() = 0;
  virtual bool ProducesMIDI() const = 0;
  virtual void SetBypass(bool bypassed) = 0;
  virtual bool IsSpilloverEnabled() const = 0;
  virtual bool PassesMIDIWhenBypassed() const = 0;
  virtual void OnHostEvent(int value) = 0;
  virtual Serialization::ISerializable* GetDSPState() = 0;
  virtual void CaptureDSPState() = 0;
  virtual void RestoreDSPState() = 0;
  virtual IOutputDataSync* GetOutputDataSync() = 0;
  virtual bool UpdateOutputParams() = 0;
  virtual bool UpdateOutputData() = 0;
  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const = 0;
  virtual const Containers::IConstValueVector<double>& GetOutputParamsValues() const = 0;
  virtual const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const = 0;
  virtual const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const = 0;
  virtual const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const = 0;
  virtual const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const = 0;
  virtual const DirtyFlags& GetOutputStringsDirtyFlags() const = 0;
  virtual const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const = 0;
  virtual const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const = 0;
  virtual const DirtyFlags& GetOutputCurvesDirtyFlags() const = 0;
  virtual const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const = 0;
  virtual const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfaces() const = 0;
  virtual const DirtyFlags& GetOutputSurfacesDirtyFlags() const = 0;
  virtual const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const = 0;
  virtual const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
  GetOutputCustomProperties() const = 0;
  virtual const DirtyFlags& GetOutputCustomPropertiesDirtyFlags() const = 0;
  // No caller; null and -1.
  virtual void* GetReservedObject() const = 0;
  virtual int GetReservedIndex() const = 0;
  virtual ~IFilter() = default;
};

} // namespace Korva::Audio::DSP
