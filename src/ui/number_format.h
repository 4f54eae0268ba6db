#pragma once
// The program's ways of writing a number.
#include <string>
#include <string_view>

namespace quendal {

// The item form: up to 16 significant digits, no blanks, ".5", "-.25",
// "5E-002", "1E+016", "0".
std::string numberItemText(double value);

// The plain number format: a blank or "-", the digits, one blank (" 5 ").
std::string plainNumber(double value);

// A "#", "," and "." pattern such as "#######.##" or "######,.##": rounded,
// right-aligned, commas between groups where the pattern has one. A number that
// does not fit gives "%" and the plain format without its leading blank.
std::string formatPattern(double value, std::string_view pattern);

// A record's numeric field as the record screen and the printouts show it:
// a blank and "#######.##".
std::string recordValueText(double value);

// The leading decimal number of a text, 0 if there is none.
double leadingNumber(std::string_view text);

// How decimalValue read a number.
enum class DecimalRead { ok, outOfRange, invalid };

// The value of a decimal "digits[.digits][E[+-]digits]" (E or e, no sign, no
// blank), correctly rounded, whatever the locale: as from_chars reads it, so
// outOfRange where it overflows, or rounds to 0 from a digit that is not,
// and invalid where the text is not wholly such a number.
DecimalRead decimalValue(std::string_view text, double& value);

}  // namespace quendal
