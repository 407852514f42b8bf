#pragma once

#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::GUI {
class IWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class ISkinModel;

// The interface ids that the objects of a model answer and that no
// interface of a lower layer names itself. The others come with their
// interfaces (Runtime::TInterfaceTraits, DataModel::Ids). The ids are
// compared as exact byte strings, letter case included.
namespace Ids {
inline constexpr const char kIWidget[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
inline constexpr const char kISkinModel[] = "{B016A005-F4AF-4481-90F5-E26269045BAE}";
// Core::IRefreshTime of an object that refreshes itself on a timer.
inline constexpr const char kIRefreshTime[] = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
} // namespace Ids
} // namespace Korva::AppEngine

namespace Korva::Runtime {
template <>
struct TInterfaceTraits<GUI::IWidget>
{
  static const char* GetInterfaceId() { return AppEngine::Ids::kIWidget; }
  static const char* GetInterfaceName() { return "IWidget"; }
};

template <>
struct TInterfaceTraits<AppEngine::ISkinModel>
{
  static const char* GetInterfaceId() { return AppEngine::Ids::kISkinModel; }
  static const char* GetInterfaceName() { return "ISkinModel"; }
};
} // namespace Korva::Runtime
