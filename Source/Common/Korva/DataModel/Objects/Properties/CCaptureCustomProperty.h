#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Capture/TCaptureObject.h"

#include <memory>

namespace Korva::DataModel::Objects {
// Prepares the values of one custom property: it learns the property's info,
// then fills each new value before it is stored (its Execute is Init).
class ICustomPropertyInit : public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
  virtual void SetInfo(const IConstCustomPropertyInfo& info) = 0;
  ~ICustomPropertyInit() override = default;
  virtual void Init(IDynamicPropertyValue* value) = 0;
  void Execute(IDynamicPropertyValue* value) override { Init(value); }
};

class ICustomPropertyInitFactory
{
public:
  // A new initialiser owned by the caller, or null.
  virtual ICustomPropertyInit* CreateInit() = 0;
  virtual ~ICustomPropertyInitFactory() = default;
};

// The stored custom property: an owned clone of the value set. With an
// initialiser factory, the first set makes an initialiser, and every value is
// cloned and handed to it before it is stored.
class CCaptureCustomProperty : public TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo>
{
public:
  explicit CCaptureCustomProperty(ICustomPropertyInitFactory* initFactory = nullptr) : m_initFactory(initFactory) {}

protected:
  void DoSetValue(const IDynamicPropertyValue& value) override;

private:
  ICustomPropertyInitFactory* m_initFactory; // not owned
  std::unique_ptr<ICustomPropertyInit> m_init;
};
} // namespace Korva::DataModel::Objects
