#pragma once

namespace Korva::AppEngineAngelScript {

// The kinds of proxies; each goes with one script base type in "Kv" and
// one model interface (ProxyRegistration.h).
enum EProxyKind : int
{
  kObjectKind = 0,
  kParamKind = 1,
  kConstParamKind = 2,
  kStringKind = 3,
  kConstStringKind = 4,
  kCurveKind = 5,
  kConstCurveKind = 6,
  kSurfaceKind = 7,
  kConstSurfaceKind = 8,
  kPropertyKind = 9,
  kConstPropertyKind = 10,
  kGroupKind = 11,
  kConstGroupKind = 12,
  kActionKind = 13,
  kCollectionKind = 14,
  kEventKind = 15,
};

} // namespace Korva::AppEngineAngelScript
