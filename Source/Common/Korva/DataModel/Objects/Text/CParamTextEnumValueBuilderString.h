#pragma once

#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

#include <memory>

namespace Korva::DataModel::Objects {
// The "Enum Values" string of an enumeration parameter: its value is the
// ";"-separated item list. Setting it relabels the parameter (the info's
// converter becomes the embedded enumeration) and sets its maximum to the rounded
// minimum plus the separator count; an empty list puts the fallback converter
// back and leaves the range.
class CParamTextEnumValueBuilderString : public CCaptureString,
                                         public virtual TICaptureObjectWrapper<const char*, IConstStringInfo>
{
public:
  // Takes ownership of fallback (may be null) and installs it at once.
  CParamTextEnumValueBuilderString(IParamInfo* info, IParamValueToText* fallback);
  ~CParamTextEnumValueBuilderString() override;

  void SetOutOfBoundsText(const char* text);
  void SetCaseSensitive(bool caseSensitive) { m_enum.SetCaseSensitive(caseSensitive); }
  // Stops listening to the info and forgets it; an info still showing one of
  // this builder's converters is given its own copy of it.
  void Disconnect() override;

protected:
  void DoSetValue(const char* text) override;

private:
  void Rebuild();
  void UpdateItems();
  void OnInfoChanged();
  int RoundedMin() const;

  CEnumToText m_enum{nullptr, 0, false};
  std::unique_ptr<IParamValueToText> m_fallback;
  IParamInfo* m_info; // not owned
  Core::TCommand<CParamTextEnumValueBuilderString> m_infoListener{this,
                                                                  &CParamTextEnumValueBuilderString::OnInfoChanged};
};
} // namespace Korva::DataModel::Objects
