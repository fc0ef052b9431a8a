#include "import/spreadsheet_number.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text/cp437.h"

namespace kx {

namespace {

constexpr char32_t kInvalid = 0xFFFD;

// The bytes as characters: UTF-8 sequences, or code page 437 bytes.
std::u32string Characters(std::string_view bytes, TextCharset charset) {
  std::u32string out;
  out.reserve(bytes.size());
  if (charset == TextCharset::kCp437) {
    for (unsigned char b : bytes) out.push_back(b < 128 ? char32_t{b} : Cp437ToUnicode(b));
    return out;
  }
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > bytes.size()) {
      out.push_back(kInvalid);
      ++i;
      continue;
    }
    static constexpr unsigned kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = b & kLeadBits[length];
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(valid ? c : kInvalid);
    i += valid ? length : 1;
  }
  return out;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The blanks spreadsheets put between digit groups and between a number and
// its sign: the blank, the no-break spaces and the thin spaces.
bool IsBlank(char32_t c) { return c == U' ' || c == 0x00A0 || c == 0x202F || (c >= 0x2000 && c <= 0x200A); }

// Apostrophes group digits too ("1'234.50").
bool IsApostrophe(char32_t c) { return c == U'\'' || c == 0x2019; }

bool IsSign(char32_t c) { return c == U'-' || c == U'+' || c == 0x2212; }

bool IsCurrencySign(char32_t c) {
  return c == U'$' || (c >= 0x00A2 && c <= 0x00A5) || c == 0x0192 || c == 0x058F || c == 0x060B || c == 0x09F2 ||
         c == 0x09F3 || c == 0x0E3F || c == 0x17DB || (c >= 0x20A0 && c <= 0x20C0) || c == 0xFDFC || c == 0xFE69 ||
         c == 0xFF04 || c == 0xFFE0 || c == 0xFFE1 || c == 0xFFE5 || c == 0xFFE6;
}

bool IsAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The currency codes in use (ISO 4217), in order.
constexpr std::string_view kCurrencyCodes[] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD", "BIF",
    "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF", "CLP", "CNY", "COP", "CRC",
    "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS",
    "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HTG", "HUF", "IDR", "ILS", "INR", "IQD", "IRR", "ISK", "JMD",
    "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL",
    "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK", "MXN", "MYR", "MZN", "NAD",
    "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD",
    "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE", "SOS", "SRD", "SSP", "STN", "SVC", "SYP",
    "SZL", "THB", "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VES",
    "VND", "VUV", "WST", "XAF", "XCD", "XOF", "XPF", "YER", "ZAR", "ZMW", "ZWG", "ZWL"};

// Three letters at `at` that name a currency, standing apart from other
// letters.
bool IsCurrencyCode(const std::u32string& text, size_t at) {
  if (at + 3 > text.size()) return false;
  if (at > 0 && IsAsciiLetter(text[at - 1])) return false;
  if (at + 3 < text.size() && IsAsciiLetter(text[at + 3])) return false;
  std::string code;
  for (size_t i = at; i < at + 3; ++i) {
    if (!IsAsciiLetter(text[i])) return false;
    code.push_back(static_cast<char>(text[i] & ~0x20u));
  }
  return std::binary_search(std::begin(kCurrencyCodes), std::end(kCurrencyCodes), code);
}

// Blanks here are every Unicode space a spreadsheet may write around a
// number (IsBlank), not only " " as in a field's value.
void TrimBlanks(std::u32string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  text = text.substr(first, last - first);
}

bool TakeSign(std::u32string& text, bool* negative) {
  if (text.empty() || !IsSign(text[0])) return false;
  *negative = text[0] != U'+';
  text.erase(0, 1);
  TrimBlanks(text);
  return true;
}

// The digits with `decimal` as the decimal separator; any one character of
// the others (a blank, an apostrophe, or the other separator) may group the
// whole part by three. Nothing when the text is not such a number.
std::optional<std::string> ReadWith(const std::u32string& core, char32_t decimal, bool negative) {
  const char32_t other = decimal == U'.' ? U',' : U'.';
  const size_t point = core.find(decimal);
  if (point != std::u32string::npos && core.find(decimal, point + 1) != std::u32string::npos) return std::nullopt;
  const std::u32string whole = core.substr(0, point);
  std::string digits;
  std::string decimals;
  if (point != std::u32string::npos) {
    if (point + 1 == core.size()) return std::nullopt;
    for (size_t i = point + 1; i < core.size(); ++i) {
      if (!IsDigit(core[i])) return std::nullopt;
      decimals.push_back(static_cast<char>(core[i]));
    }
  }
  char32_t separator = 0;
  size_t group = 0;  // digits in the group being read
  size_t groups = 0;
  for (char32_t c : whole) {
    if (IsDigit(c)) {
      digits.push_back(static_cast<char>(c));
      ++group;
      continue;
    }
    if (c != other && !IsBlank(c) && !IsApostrophe(c)) return std::nullopt;
    if (separator != 0 && c != separator) return std::nullopt;
    separator = c;
    // The first group has one to three digits and does not begin with 0;
    // every later one has three.
    if (groups == 0 ? group == 0 || group > 3 || digits[0] == '0' : group != 3) return std::nullopt;
    ++groups;
    group = 0;
  }
  if (groups > 0 && group != 3) return std::nullopt;
  if (digits.empty() && decimals.empty()) return std::nullopt;
  // No zeros before the whole part, as the files of the system write it.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty() && decimals.empty()) digits = "0";
  std::string number = negative ? "-" : "";
  number += digits;
  if (!decimals.empty()) number += "." + decimals;
  return number;
}

}  // namespace

bool IsTypedNumberText(std::string_view text) {
  return text.find_first_not_of("0123456789-.+ DEde'\"") == std::string_view::npos;
}

NumberReadings ReadSpreadsheetNumber(std::string_view bytes, TextCharset charset) {
  std::u32string text = Characters(bytes, charset);
  TrimBlanks(text);
  if (!text.empty() && text.back() == U'%') {
    text.pop_back();
    TrimBlanks(text);
  }
  bool negative = false;
  bool signed_ = TakeSign(text, &negative);
  bool currency = false;
  if (!text.empty() && IsCurrencySign(text[0])) {
    text.erase(0, 1);
    currency = true;
  } else if (IsCurrencyCode(text, 0)) {
    text.erase(0, 3);
    currency = true;
  }
  TrimBlanks(text);
  if (!signed_) signed_ = TakeSign(text, &negative);
  if (!currency && !text.empty()) {
    if (IsCurrencySign(text.back())) {
      text.pop_back();
    } else if (text.size() >= 3 && IsCurrencyCode(text, text.size() - 3)) {
      text.erase(text.size() - 3);
    }
    TrimBlanks(text);
  }
  NumberReadings readings;
  if (text.empty()) return readings;
  readings.point = ReadWith(text, U'.', negative);
  readings.comma = ReadWith(text, U',', negative);
  return readings;
}

}  // namespace kx
