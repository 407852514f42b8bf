/*
 * Defines the id texts by which function objects and their interfaces are recognised, as constants
 * with no code of their own. The unary part feeds TFunction, whose class-id macro puts a k before
 * a FunctionsLibrary member's name and takes the constant so named as the class id. A name in that
 * part is therefore tied to its member, and renaming one without the other stops the build. The
 * text itself is what TFunction's GetTypeId returns.
 */
#pragma once

// Every interface id and class id text of the formula engine's function
// objects, in one place. The texts are compared as exact byte strings by the
// factory registry and by every loader, so their letter case is part of the
// id: copy them character for character and never respell them.
namespace Korva::Math::Ids {
// Interfaces.
inline constexpr const char kIFunction[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
inline constexpr const char kIBinaryFunction[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
inline constexpr const char kIConstant[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

// Constants.
inline constexpr const char kCConstant[] = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";
inline constexpr const char kCConstantFunction[] = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
// A class id stands for one concrete class, so each constant in this group has a text of its own;
// two equal texts would leave a loader no way to tell the classes apart.
inline constexpr const char kCConstantBinaryFunction[] = "{D21815E0-885C-4996-B493-90E08E953055}";
inline constexpr const char kCConstantComposition[] = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

// The unary family, in the order of registration.
inline constexpr const char kIdentity[] = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
inline constexpr const char kNegate[] = "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}";
inline constexpr const char kSquare[] = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
inline constexpr const char kSquareRoot[] = "{9BA5267D-D300-4315-8C25-BDF46423F139}";
// Capital and small letters are not uniform in this list: the third group is 48B8 here and 420a in
// kSquare. Changing either to match the other would make a different id.
inline constexpr const char kSignedSquare[] = "{9753A270-3E4D-48B8-AA98-37483A960268}";
inline constexpr const char kSignedSquareRoot[] = "{44A1E876-9610-4AF3-8684-D90A779E2E7B}";
inline constexpr const char kNormSymSquare[] = "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}";
inline constexpr const char kNormSymSquareRoot[] = "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}";
inline constexpr const char kExp[] = "{40211AEA-B310-4254-BE94-B7E5B99CE707}";
inline constexpr const char kLog[] = "{7367BBAB-A156-48b9-A512-4F1912C56839}";
inline constexpr const char kNormExp[] = "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}";
inline constexpr const char kNormLog[] = "{94E073D9-BACD-49be-B08C-A70980F5E84E}";
inline constexpr const char kNormExp1[] = "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}";
inline constexpr const char kNormLog1[] = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
inline constexpr const char kNormExp2[] = "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}";
inline constexpr const char kNormLog2[] = "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}";
inline constexpr const char kNormExp3[] = "{F9CA1474-22AE-400b-AFC8-D9A077738A81}";
inline constexpr const char kNormLog3[] = "{7F4CF089-3DF2-40e4-83F3-736603B40160}";
// The spelling follows the member name TodB, which the macro pastes unchanged, so it must stay as
// it is.
inline constexpr const char kTodB[] = "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}";
inline constexpr const char kFromdB[] = "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}";
inline constexpr const char kNot[] = "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}";
inline constexpr const char kCos[] = "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}";
inline constexpr const char kSin[] = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
inline constexpr const char kTan[] = "{4E0F4888-B561-4e5a-9563-315B667D1E18}";
inline constexpr const char kCosh[] = "{83C7C189-D7BB-4b92-899F-892D82545E44}";
inline constexpr const char kSinh[] = "{07429AE8-D018-4df8-B2F3-C9534773818F}";
inline constexpr const char kTanh[] = "{37350F24-0D6A-43ac-BAF2-EC78838DA237}";
inline constexpr const char kFloor[] = "{D40F8690-718C-4618-8C0F-0557C0DE4093}";
inline constexpr const char kCeil[] = "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}";
inline constexpr const char kRound[] = "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}";
// A further unary function needs a constant here and a KORVA_MATH_UNARY_CLASS_ID line in
// TFunction.h.
inline constexpr const char kAbs[] = "{7D162F87-5903-4052-9DE6-1A40211A5812}";
} // namespace Korva::Math::Ids
