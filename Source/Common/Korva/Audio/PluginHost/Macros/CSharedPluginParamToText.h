#pragma once

#include "Korva/Audio/PluginHost/Macros/PluginParamData.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"

#include <memory>

namespace Korva::Audio::PluginHost {

// The text of a macro while it is mapped: the macro value goes through the
// reference mapping into the hosted parameter's own text, and a text typed
// for the macro is read by the hosted parameter and mapped back. While
// nothing valid is mapped, the fallback converter speaks for the macro.
// Any thread: every read of the record holds its reader lock, calls into
// the hosted parameter's converter and mapper included.
class CSharedPluginParamToText : public virtual DataModel::Objects::IParamValueToText
{
public:
  // Adds a reference to the record and keeps clones of the fallback and of
  // the macro's own position mapper.
  CSharedPluginParamToText(PluginParamDataItem& record, const DataModel::Objects::IParamValueToText& fallback,
                           const DataModel::Objects::IParamPositionMapper& mapper);
  CSharedPluginParamToText(const CSharedPluginParamToText&) = delete;
  CSharedPluginParamToText& operator=(const CSharedPluginParamToText&) = delete;
  ~CSharedPluginParamToText() override;

  void ValueToText(double value, char*& text) const override;
  // With a valid mapping the value is written even when the hosted
  // converter refuses the text, and the answer is the hosted converter's.
  bool TextToValue(const char* text, double& value) const override;
  IParamValueToText* Clone() const override;

private:
  PluginParamDataItem& m_record;
  std::unique_ptr<const DataModel::Objects::IParamValueToText> m_fallback;
  std::unique_ptr<const DataModel::Objects::IParamPositionMapper> m_mapper;
};

} // namespace Korva::Audio::PluginHost
