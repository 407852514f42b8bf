#pragma once

namespace Korva::Math {

// The token types of the formula language, as numbered by its grammar's
// vocabulary. The builders dispatch on them; the formula parser checks at
// compile time that the generated recognizers use the same numbers.
enum class EFormulaToken : int
{
  kParam = 4,
  kNegate = 5,
  kString = 6,
  kOr = 7,
  kAnd = 8,
  kEquals = 9,
  kNotEquals = 10,
  kLowerThan = 11,
  kLowerThanEqual = 12,
  kGreaterThan = 13,
  kGreaterThanEqual = 14,
  kPlus = 15,
  kMinus = 16,
  kMult = 17,
  kDiv = 18,
  kMod = 19,
  kPow = 20,
  kNot = 21,
  kInteger = 22,
  kFloat = 23,
  kDateTime = 24,
  kBoolean = 25,
  kIdent = 26,
  kEscapeSequence = 27,
  kUnicodeEscape = 28,
  kHexDigit = 29,
  kWhiteSpace = 30,
  kOpenParenthesis = 31,
  kCloseParenthesis = 32,
  kComma = 33,
};

} // namespace Korva::Math
