#pragma once

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::AppEngine {
// Run on every entry a read of a model state appends, before the entry is
// read. Both hold the state's factory at the time of the read (not owned).

// Gives a new property entry an initializer of the factory, which the value
// reader runs on a value it creates for the entry before reading its
// content. Without a factory it does nothing.
class CPropNameValueInit : public virtual Core::TIArgCommand<CModelState::CPropertyEntry&>
{
public:
  explicit CPropNameValueInit(DataModel::Objects::ICustomPropertyInitFactory* factory) : m_factory(factory) {}
  void Execute(CModelState::CPropertyEntry& entry) override;

private:
  DataModel::Objects::ICustomPropertyInitFactory* m_factory;
};

// Gives the nested state of a new group or metadata entry the factory.
class CModelStateNameValueInit : public virtual Core::TIArgCommand<CModelState::CStateEntry&>
{
public:
  explicit CModelStateNameValueInit(DataModel::Objects::ICustomPropertyInitFactory* factory) : m_factory(factory) {}
  void Execute(CModelState::CStateEntry& entry) override;

private:
  DataModel::Objects::ICustomPropertyInitFactory* m_factory;
};

// Gives entry the initializer (owned, may be null) unless it holds that very
// command already.
void SetEntryInitializer(CModelState::CPropertyEntry& entry, DataModel::Objects::ICustomPropertyInit* initializer);
} // namespace Korva::AppEngine
