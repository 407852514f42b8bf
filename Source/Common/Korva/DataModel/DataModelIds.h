#pragma once

// Every interface id and type name text of the data model, in one place. The
// ids are compared as exact byte strings (their letter case is part of the
// id): copy them character for character and never respell them.
namespace Korva::DataModel::Ids {
// Capture objects, writable and read-only, by value kind.
inline constexpr const char kICaptureParam[] = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
inline constexpr const char kIConstCaptureParam[] = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
inline constexpr const char kICaptureString[] = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
inline constexpr const char kIConstCaptureString[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
inline constexpr const char kICaptureCurve[] = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
inline constexpr const char kIConstCaptureCurve[] = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
inline constexpr const char kICaptureSurface[] = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
inline constexpr const char kIConstCaptureSurface[] = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
inline constexpr const char kICaptureCustomProperty[] = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
inline constexpr const char kIConstCaptureCustomProperty[] = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";

// Infos and values.
inline constexpr const char kIConstObjectInfo[] = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
inline constexpr const char kIConstParamInfo[] = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
inline constexpr const char kIDynamicPropertyValue[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
inline constexpr const char kIConstAction[] = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";

// Classes created by class id.
inline constexpr const char kCEmptyDynamicPropertyValue[] = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

// Faces of capture objects that dynamic objects are asked for.
inline constexpr const char kIValueChangedEventProvider[] = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
inline constexpr const char kIConstCapture[] = "{40047891-EDD1-426A-877A-93CEEF991585}";
inline constexpr const char kICapture[] = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";
} // namespace Korva::DataModel::Ids
