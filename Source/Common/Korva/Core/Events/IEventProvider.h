#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::Core {
// A list of listener commands run when the provider is notified. Providers
// never own their listeners: only the deleting RemoveListener deletes one.
class IEventProvider
{
public:
  virtual void AddListener(ICommand* listener) = 0;
  virtual void AddListener(ICommand& listener) = 0;
  // Removes the first registration of listener; when deleteIt is true the
  // listener is deleted and the caller's pointer cleared, registered or not.
  virtual void RemoveListener(ICommand*& listener, bool deleteIt) = 0;
  virtual void RemoveListener(ICommand* listener) = 0;
  virtual ~IEventProvider() = default;
};

class INotify
{
public:
  virtual void Notify() = 0;
  virtual ~INotify() = default;
};

class IValueChangedEventProvider
{
public:
  virtual IEventProvider& GetValueChangedEvent() = 0;
  virtual ~IValueChangedEventProvider() = default;
};

// Providers whose listeners take an argument.
template <typename A>
class TIArgEventProvider
{
public:
  virtual void AddListener(TIArgCommand<A>* listener) = 0;
  virtual void AddListener(TIArgCommand<A>& listener) = 0;
  virtual void RemoveListener(TIArgCommand<A>*& listener, bool deleteIt) = 0;
  virtual void RemoveListener(TIArgCommand<A>* listener) = 0;
  virtual ~TIArgEventProvider() = default;
};

template <typename A>
class TIArgNotify
{
public:
  virtual void Notify(A argument) = 0;
  virtual ~TIArgNotify() = default;
};
} // namespace Korva::Core
