// Variant: construction, conversion and comparison of Rowdeck's values.
#include "core/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "core/Error.h"
#include "core/Text.h"

namespace rowdeck {

namespace {

// Builds tagged values, converts them to numbers and text, compares decimals and dates, and reads
// dates back from text. ToUI1, ToI4 and ToI8 differ only in the range they hand to ToInteger,
// which switches on the held type and passes it to a rounding or parsing helper. ToR8 and ToText
// do their own switch, and ChangeType is built on top of these conversions. A conversion that
// fails throws one of two errors: Type mismatch when the value has no reading in the target,
// Overflow when it lies outside the range. ParseDateText reports failure by returning false
// instead.
constexpr const char* kTypeMismatch = "Type mismatch";
constexpr const char* kOverflow = "Overflow";
// Signed on purpose: ToInteger divides a negative nScaled by it and relies on truncation toward
// zero and a remainder with the sign of the value.
constexpr std::int64_t kCurrencyScale = 10000;

// Marked noreturn so that functions returning a value can end in this call without a return
// statement after it.
[[noreturn]] void ThrowTypeMismatch() {
    throw ConversionError(kTypeMismatch);
}
[[noreturn]] void ThrowOverflow() {
    throw ConversionError(kOverflow);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when text is [sign] digits [. digits] with at least one digit, or
// [sign] . digits: the form of an exact decimal number.
bool IsDecimalText(std::string_view text) {
    // A single index walks sign, whole digits, point and fraction; the text is valid only if it
    // ends exactly at the end. Counting the digits on both sides together lets "5." and ".5"
    // through but rejects "." and "+".
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t nDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++nDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++nDigits;
        }
    }
    return nDigits > 0 && i == text.size();
}

// True when text is a decimal number with an optional exponent (e.g. "1.5e3").
bool IsFloatingText(std::string_view text) {
    // Splitting at the first e or E is enough: a second one lands in the exponent, where the digit
    // check rejects it.
    std::size_t nExponent = text.find_first_of("eE");
    if (nExponent == std::string_view::npos) {
        return IsDecimalText(text);
    }
    std::string_view exponent = text.substr(nExponent + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        exponent.remove_prefix(1);
    }
    // Catches "1e" and "1e+", which have no exponent digits; the loop below would accept an empty
    // exponent.
    if (exponent.empty()) {
        return false;
    }
    for (char c : exponent) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return IsDecimalText(text.substr(0, nExponent));
}

// The canonical form of a decimal text: no sign for zero, no leading zeros in
// the whole part, no trailing zeros in the fraction ("-007.50" -> "-7.5").
std::string CanonicalDecimal(std::string_view text) {
    bool bNegative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        bNegative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t nPoint = text.find('.');
    // Without a point nPoint is npos, and substr then takes the whole text.
    std::string_view whole = text.substr(0, nPoint);
    std::string_view fraction =
        nPoint == std::string_view::npos ? std::string_view() : text.substr(nPoint + 1);
    while (!whole.empty() && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    // A whole part stripped down to nothing gets one zero back, so ".5" and "0.50" both become
    // "0.5".
    std::string result(whole.empty() ? "0" : whole);
    if (!fraction.empty()) {
        result += '.';
        result += fraction;
    }
    // Decided after stripping, so "-0.00" has already become "0" and loses its sign, while "-0.5"
    // keeps it.
    if (bNegative && result != "0") {
        result.insert(result.begin(), '-');
    }
    return result;
}

// Expects text without blanks whose form has been checked: from_chars alone would also read words
// such as "inf" and "nan", which IsFloatingText and IsDecimalText keep out.
double ParseDouble(std::string_view text) {
    // from_chars rejects a leading '+', which a typed number may carry.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        ThrowOverflow();
    }
    // Parsing must use up the whole text; a number followed by anything else is a mismatch, not a
    // partial result.
    if (error != std::errc() || end != text.data() + text.size()) {
        ThrowTypeMismatch();
    }
    return value;
}

// A floating value rounded half to even, or Overflow when it lies outside
// [nMin, nMax] or is not a number.
std::int64_t RoundToInteger(double value, double nMin, double nMax) {
    if (std::isnan(value)) {
        ThrowOverflow();
    }
    double rounded = std::nearbyint(value);  // the default rounding mode: half to even
    // nMax + 1 is a power of two, exact as a double even where nMax itself is
    // not (INT64_MAX rounds up to 2^63, which no int64 holds).
    if (!(rounded >= nMin && rounded < nMax + 1.0)) {
        ThrowOverflow();
    }
    return static_cast<std::int64_t>(rounded);
}

// Text to a whole number within [nMin, nMax]: blanks around it are allowed,
// anything else that is not a whole number is a type mismatch.
std::int64_t ParseInteger(std::string_view text, std::int64_t nMin, std::int64_t nMax) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // With the plus removed, from_chars would accept the minus and read "+-5" as -5.
        if (!text.empty() && text.front() == '-') {
            ThrowTypeMismatch();
        }
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // This covers numbers too large for int64 itself; the narrower range of the target is checked
    // at the end. Empty text comes back as an invalid argument and so ends as a mismatch.
    if (error == std::errc::result_out_of_range) {
        ThrowOverflow();
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        ThrowTypeMismatch();
    }
    if (value < nMin || value > nMax) {
        ThrowOverflow();
    }
    return value;
}

// An exact decimal text rounded half to even to a whole number in [nMin, nMax].
std::int64_t DecimalToInteger(const std::string& text, std::int64_t nMin, std::int64_t nMax) {
    // The canonical form has no trailing zeros in the fraction, and the rounding below depends on
    // that: a fraction of exactly "5" is a half, and a 5 followed by more digits is above it.
    std::string canonical = CanonicalDecimal(text);
    std::size_t nPoint = canonical.find('.');
    if (nPoint == std::string::npos) {
        return ParseInteger(canonical, nMin, nMax);
    }
    // The sign is taken from the text because the parsed whole part loses it: "-0.7" has the whole
    // part "-0", which parses to 0, yet must round to -1.
    bool bNegative = canonical.front() == '-';
    std::string whole = canonical.substr(0, nPoint);
    std::string fraction = canonical.substr(nPoint + 1);
    // Parse the whole part with one digit of room, then round on the fraction.
    std::int64_t nWhole =
        ParseInteger(whole == "-" ? "0" : whole, std::numeric_limits<std::int64_t>::min() + 1,
                     std::numeric_limits<std::int64_t>::max() - 1);
    // fraction[0] exists here, since CanonicalDecimal writes a point only before a fraction that
    // is not empty.
    bool bAboveHalf = fraction[0] > '5' || (fraction[0] == '5' && fraction.size() > 1);
    bool bExactlyHalf = fraction[0] == '5' && fraction.size() == 1;
    // A half moves only an odd whole part, which makes the result even: "2.5" gives 2, "3.5" gives
    // 4, and "2.51" gives 3 because it is above the half.
    bool bRoundAway = bAboveHalf || (bExactlyHalf && nWhole % 2 != 0);
    if (bRoundAway) {
        nWhole += bNegative ? -1 : 1;
    }
    // Rounding may have stepped over the limit: "255.5" has the valid whole part 255 but becomes
    // 256, an Overflow for a range ending at 255.
    if (nWhole < nMin || nWhole > nMax) {
        ThrowOverflow();
    }
    return nWhole;
}

// to_chars without a precision writes the fewest digits that read back as the same double, and
// does not depend on the locale.
std::string ShortestText(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// A separate overload for float, because widening first would show digits the float never had:
// 0.1f gives "0.1" here, but as a double it would read "0.10000000149011612".
std::string ShortestText(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Splits the magnitude into whole units and four decimals, and puts the sign back at the end. An
// nScaled of -12500 has the magnitude 12500, which gives "1" and "2500", then "1.25" and finally
// "-1.25".
std::string CurrencyText(Currency currency) {
    std::int64_t nScaled = currency.nScaled;
    bool bNegative = nScaled < 0;
    // Work on the magnitude in unsigned arithmetic so INT64_MIN has one.
    std::uint64_t nMagnitude =
        bNegative ? 0 - static_cast<std::uint64_t>(nScaled) : static_cast<std::uint64_t>(nScaled);
    std::string text = std::to_string(nMagnitude / kCurrencyScale);
    std::uint64_t nFraction = nMagnitude % kCurrencyScale;
    if (nFraction != 0) {
        char digits[8];
        // The padding to four digits keeps the place value: a remainder of 5 is "0005", not "5".
        // The trimming loop ends because a remainder other than zero has a digit other than zero.
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(nFraction));
        std::string fraction(digits);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += '.' + fraction;
    }
    return bNegative ? '-' + text : text;
}

// Days from 1 March of year 0 of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t nYear, unsigned nMonth, unsigned nDay) {
    // January and February count as the end of the previous year, so that a leap day is the last
    // day of its year and does not shift the months after it.
    nYear -= nMonth <= 2;
    // Division truncates toward zero, so negative years are lowered by 399 first to get the floor.
    // That keeps nYearOfEra within 0 to 399.
    std::int64_t nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    auto nYearOfEra = static_cast<unsigned>(nYear - nEra * 400);
    // Month numbers run from March = 0 to February = 11, and the integer formula yields the days
    // before each month. For 1 January the month is 10, (153 * 10 + 2) / 5 is 306, and 306 is the
    // day counted from 1 March.
    unsigned nDayOfYear = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1;
    unsigned nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    // The Gregorian calendar repeats every 400 years, which are 146097 days.
    return nEra * 146097 + static_cast<std::int64_t>(nDayOfEra);
}

// A date as an automation date: days since 30 December 1899, the time of day
// as the fraction.
double DateSerial(const DateTime& date) {
    // Both dates are counted from the same origin, which cancels out in the difference: 1 January
    // 1900 gives 2.
    std::int64_t nDays = DaysFromCivil(date.nYear, static_cast<unsigned>(date.nMonth),
                                       static_cast<unsigned>(date.nDay)) -
                         DaysFromCivil(1899, 12, 30);
    double fraction =
        (date.nHour * 3600 + date.nMinute * 60 + date.nSecond + date.nNanosecond / 1e9) / 86400.0;
    // Before the epoch the fraction counts away from zero, as automation dates do.
    return nDays < 0 ? static_cast<double>(nDays) - fraction
                     : static_cast<double>(nDays) + fraction;
}

bool IsZeroDate(const DateTime& date) {
    return date.nYear == 1899 && date.nMonth == 12 && date.nDay == 30;
}

// HH:MM:SS, then the fraction of the second: with a column's shape its
// digits (more where the value has a fraction they would cut), by the value
// alone at least the milliseconds and more only where the value has them.
std::string TimeText(const DateTime& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", date.nHour, date.nMinute, date.nSecond);
    std::string text = buffer;
    const bool bByColumn = date.shape != DateTime::Shape::FromValue;
    // A fraction of zero is written only when the column asks for digits: with nFractionDigits = 3
    // a full second ends in ".000", by the value alone it ends after the seconds.
    if (date.nNanosecond == 0 && (!bByColumn || date.nFractionDigits <= 0)) {
        return text;
    }
    // Nine padded digits keep leading zeros of the fraction, so 5000000 nanoseconds read as
    // "005000000" and then shorten to "005".
    std::snprintf(buffer, sizeof buffer, "%09d", date.nNanosecond);
    std::string fraction = buffer;
    const std::size_t nKeep =
        bByColumn ? static_cast<std::size_t>(std::min(date.nFractionDigits, 9)) : 3;
    // Only zeros are cut, down to nKeep digits. By the value, 120000000 becomes "120" and
    // 123456000 becomes "123456"; a column with 0 digits still shows 500000000 as "5".
    while (fraction.size() > nKeep && fraction.back() == '0') {
        fraction.pop_back();
    }
    return text + '.' + fraction;
}

std::string CalendarText(const DateTime& date) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.nYear, date.nMonth, date.nDay);
    return buffer;
}

// The column's shape where it is known; by the value, the date alone at
// midnight, the time alone on the zero date, both otherwise.
std::string DateText(const DateTime& date) {
    switch (date.shape) {
        case DateTime::Shape::Date:
            return CalendarText(date);
        case DateTime::Shape::Time:
            return TimeText(date);
        case DateTime::Shape::DateAndTime:
            return CalendarText(date) + " " + TimeText(date);
        case DateTime::Shape::FromValue:
            break;
    }
    const bool bMidnight =
        date.nHour == 0 && date.nMinute == 0 && date.nSecond == 0 && date.nNanosecond == 0;
    // The zero date at midnight is not taken for a time alone; it falls through and reads as
    // "1899-12-30".
    if (IsZeroDate(date) && !bMidnight) {
        return TimeText(date);
    }
    return bMidnight ? CalendarText(date) : CalendarText(date) + " " + TimeText(date);
}

// Reads exactly nDigits digits at text[i] into nValue.
bool ReadDigits(std::string_view text, std::size_t& i, std::size_t nDigits, int& nValue) {
    // The length is checked up front so that the loop can index without a test. After a failure i
    // and nValue may be half advanced, and the callers give up the whole parse.
    if (i + nDigits > text.size()) {
        return false;
    }
    nValue = 0;
    for (std::size_t n = 0; n < nDigits; ++n, ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        nValue = nValue * 10 + (text[i] - '0');
    }
    return true;
}

// Moves i only on a match, which lets ReadTime use it to test for an optional fraction.
bool ReadSeparator(std::string_view text, std::size_t& i, char c) {
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// nMonth must be 1 to 12, as it indexes the table. Century years are leap years only when
// divisible by 400: 2000 has a 29 February, 1900 does not.
int DaysInMonth(int nYear, int nMonth) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    return nMonth == 2 && bLeap ? 29 : kDays[nMonth - 1];
}

// HH:MM:SS[.fraction of 1 to 9 digits] at text[i].
bool ReadTime(std::string_view text, std::size_t& i, DateTime& date) {
    if (!ReadDigits(text, i, 2, date.nHour) || !ReadSeparator(text, i, ':') ||
        !ReadDigits(text, i, 2, date.nMinute) || !ReadSeparator(text, i, ':') ||
        !ReadDigits(text, i, 2, date.nSecond) || date.nHour > 23 || date.nMinute > 59 ||
        date.nSecond > 59) {
        return false;
    }
    if (ReadSeparator(text, i, '.')) {
        const std::size_t nStart = i;
        // The first digit counts tenths of a second, and each further one a tenth of that: ".25"
        // gives 200000000 + 50000000 nanoseconds.
        int nScale = 100000000;
        date.nNanosecond = 0;
        // Stops after nine digits. A tenth stays unread, and ParseDateText then rejects the text
        // because i is not at its end.
        while (i < text.size() && IsDigit(text[i]) && i - nStart < 9) {
            date.nNanosecond += (text[i] - '0') * nScale;
            nScale /= 10;
            ++i;
        }
        if (i == nStart) {
            return false;
        }
    }
    return true;
}

std::string BytesText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    text.reserve(2 + bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // The high half of the byte comes first, so 10 reads "0A". No bytes at all give just "0x".
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

// The value as a whole number within [nMin, nMax], by the rules shared by
// every integer target.
std::int64_t ToInteger(const Variant& value, std::int64_t nMin, std::int64_t nMax) {
    auto checked = [&](std::int64_t n) {
        if (n < nMin || n > nMax) {
            ThrowOverflow();
        }
        return n;
    };
    switch (value.GetType()) {
        case VariantType::Empty:
            // Returned without a range check, as are the 0 and 1 of a Bool; the ranges passed by
            // ToUI1, ToI4 and ToI8 all contain both.
            return 0;
        case VariantType::Bool:
            return value.GetBool() ? 1 : 0;
        case VariantType::UI1:
            return checked(value.GetUI1());
        case VariantType::I2:
            return checked(value.GetI2());
        case VariantType::I4:
            return checked(value.GetI4());
        case VariantType::I8:
            return checked(value.GetI8());
        case VariantType::R4:
            return RoundToInteger(value.GetR4(), static_cast<double>(nMin),
                                  static_cast<double>(nMax));
        case VariantType::R8:
            return RoundToInteger(value.GetR8(), static_cast<double>(nMin),
                                  static_cast<double>(nMax));
        case VariantType::Currency: {
            std::int64_t nScaled = value.GetCurrency().nScaled;
            std::int64_t nWhole = nScaled / kCurrencyScale;
            std::int64_t nRest = nScaled % kCurrencyScale;
            std::int64_t nHalf = kCurrencyScale / 2;
            std::int64_t nAbsRest = nRest < 0 ? -nRest : nRest;
            // Half to even on the scaled integer, with no detour through double. 25000 is 2 rest
            // 5000 and stays 2; 35000 becomes 4; -35000 is -3 rest -5000 and becomes -4.
            if (nAbsRest > nHalf || (nAbsRest == nHalf && nWhole % 2 != 0)) {
                nWhole += nRest < 0 ? -1 : 1;
            }
            return checked(nWhole);
        }
        case VariantType::Decimal:
            return DecimalToInteger(value.GetDecimal().strText, nMin, nMax);
        case VariantType::Date:
            return RoundToInteger(DateSerial(value.GetDate()), static_cast<double>(nMin),
                                  static_cast<double>(nMax));
        // Text must spell a whole number: "3.5" and "1e3" are mismatches here, although the
        // Decimal 3.5 rounds to 4 and ToR8 reads both texts.
        case VariantType::Text: {
            std::string_view text = TrimBlanks(value.GetText());
            return ParseInteger(text, nMin, nMax);
        }
        case VariantType::Bytes:
            break;
    }
    // Reached for Bytes, which have no reading as a number.
    ThrowTypeMismatch();
}

}  // namespace

bool DateTime::operator==(const DateTime& other) const {
    return nYear == other.nYear && nMonth == other.nMonth && nDay == other.nDay &&
           nHour == other.nHour && nMinute == other.nMinute && nSecond == other.nSecond &&
           nNanosecond == other.nNanosecond;
}

// Compares by value without going through double, so digits beyond a double's precision count:
// "+1.50" equals "1.5".
bool Decimal::operator==(const Decimal& other) const {
    return CanonicalDecimal(strText) == CanonicalDecimal(other.strText);
}

// Naming T in emplace fixes the alternative, and with it the type GetType reports, instead of
// leaving the choice to overload resolution among the number types.
template <typename T>
Variant Variant::Make(T value) {
    Variant variant;
    variant.m_value.emplace<T>(std::move(value));
    return variant;
}

Variant Variant::FromBool(bool b) {
    return Make<bool>(b);
}
Variant Variant::FromUI1(std::uint8_t n) {
    return Make<std::uint8_t>(n);
}
Variant Variant::FromI2(std::int16_t n) {
    return Make<std::int16_t>(n);
}
Variant Variant::FromI4(std::int32_t n) {
    return Make<std::int32_t>(n);
}
Variant Variant::FromI8(std::int64_t n) {
    return Make<std::int64_t>(n);
}
Variant Variant::FromR4(float r) {
    return Make<float>(r);
}
Variant Variant::FromR8(double r) {
    return Make<double>(r);
}
Variant Variant::FromCurrency(Currency c) {
    return Make<Currency>(c);
}
Variant Variant::FromDate(DateTime date) {
    return Make<DateTime>(date);
}
// Replacing the characters of a held string keeps its buffer, while emplace destroys the old
// alternative and builds a new string.
void Variant::AssignText(std::string_view text) {
    if (auto* pText = std::get_if<std::string>(&m_value)) {
        AssignChars(*pText, text);
    } else {
        m_value.emplace<std::string>(text);
    }
}

void Variant::AssignBytes(const std::uint8_t* pBytes, std::size_t nBytes) {
    if (auto* pBytesHeld = std::get_if<std::vector<std::uint8_t>>(&m_value)) {
        pBytesHeld->assign(pBytes, pBytes + nBytes);
    } else {
        m_value.emplace<std::vector<std::uint8_t>>(pBytes, pBytes + nBytes);
    }
}

bool Variant::ParseDateText(const std::string& text, DateTime& date) {
    // Parsing fills a local copy, so date is untouched whenever the result is false.
    DateTime parsed;
    std::size_t i = 0;
    const std::string_view view = text;
    // A colon in third place can only belong to a time, as a date has a digit of the year there.
    // The date fields then keep their defaults, the zero date that marks a time alone.
    if (view.size() >= 3 && view[2] == ':') {
        if (!ReadTime(view, i, parsed) || i != view.size()) {
            return false;
        }
        date = parsed;
        return true;
    }
    // The order of the tests matters: the month is known to be 1 to 12 before DaysInMonth uses it
    // as an index.
    if (!ReadDigits(view, i, 4, parsed.nYear) || !ReadSeparator(view, i, '-') ||
        !ReadDigits(view, i, 2, parsed.nMonth) || !ReadSeparator(view, i, '-') ||
        !ReadDigits(view, i, 2, parsed.nDay) || parsed.nMonth < 1 || parsed.nMonth > 12 ||
        parsed.nDay < 1 || parsed.nDay > DaysInMonth(parsed.nYear, parsed.nMonth)) {
        return false;
    }
    // A date may end here; otherwise exactly one blank and a full time must follow.
    if (i != view.size() && (!ReadSeparator(view, i, ' ') || !ReadTime(view, i, parsed))) {
        return false;
    }
    if (i != view.size()) {
        return false;
    }
    date = parsed;
    return true;
}

Variant Variant::FromText(std::string text) {
    return Make<std::string>(std::move(text));
}
Variant Variant::FromBytes(std::vector<std::uint8_t> bytes) {
    return Make<std::vector<std::uint8_t>>(std::move(bytes));
}

// Only the blanks around the number are dropped; sign and zeros stay as written, so "-007.50" is
// also what ToText returns. ToR8 relies on this check, since ParseDouble does not accept blanks.
Variant Variant::FromDecimal(const std::string& text) {
    std::string_view trimmed = TrimBlanks(text);
    if (!IsDecimalText(trimmed)) {
        ThrowTypeMismatch();
    }
    return Make<Decimal>(Decimal{std::string(trimmed)});
}

std::uint8_t Variant::ToUI1() const {
    return static_cast<std::uint8_t>(ToInteger(*this, 0, 255));
}

std::int32_t Variant::ToI4() const {
    return static_cast<std::int32_t>(ToInteger(*this, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Variant::ToI8() const {
    return ToInteger(*this, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
}

double Variant::ToR8() const {
    switch (GetType()) {
        case VariantType::Empty:
            return 0.0;
        case VariantType::Bool:
            return GetBool() ? 1.0 : 0.0;
        case VariantType::UI1:
            return GetUI1();
        case VariantType::I2:
            return GetI2();
        case VariantType::I4:
            return GetI4();
        case VariantType::I8:
            return static_cast<double>(GetI8());
        case VariantType::R4:
            return GetR4();
        case VariantType::R8:
            return GetR8();
        case VariantType::Currency:
            return static_cast<double>(GetCurrency().nScaled) / kCurrencyScale;
        case VariantType::Decimal:
            return ParseDouble(GetDecimal().strText);
        case VariantType::Date:
            return DateSerial(GetDate());
        case VariantType::Text: {
            std::string_view text = TrimBlanks(GetText());
            // Wider than the integer conversions: "1.5e3" is accepted and gives 1500. Empty text
            // is still a mismatch, unlike an Empty value, which gives 0.
            if (!IsFloatingText(text)) {
                ThrowTypeMismatch();
            }
            return ParseDouble(text);
        }
        case VariantType::Bytes:
            break;
    }
    ThrowTypeMismatch();
}

// Numbers are written without regard to locale. A UI1 reads as its number, not as a character, and
// a Date follows its shape.
std::string Variant::ToText() const {
    switch (GetType()) {
        case VariantType::Empty:
            return {};
        case VariantType::Bool:
            return GetBool() ? "1" : "0";
        case VariantType::UI1:
            return std::to_string(GetUI1());
        case VariantType::I2:
            return std::to_string(GetI2());
        case VariantType::I4:
            return std::to_string(GetI4());
        case VariantType::I8:
            return std::to_string(GetI8());
        case VariantType::R4:
            return ShortestText(GetR4());
        case VariantType::R8:
            return ShortestText(GetR8());
        case VariantType::Currency:
            return CurrencyText(GetCurrency());
        case VariantType::Decimal:
            return GetDecimal().strText;
        case VariantType::Date:
            return DateText(GetDate());
        case VariantType::Text:
            return GetText();
        case VariantType::Bytes:
            return BytesText(GetBytes());
    }
    ThrowTypeMismatch();
}

Variant Variant::ChangeType(VariantType target) const {
    // Comes before the switch so that a value asked for its own type is copied whatever that type
    // is, even a Date or Bytes, which the switch refuses as targets.
    if (target == GetType()) {
        return *this;
    }
    // An Empty value is converted like the rest: it becomes 0 as a number and the empty text as
    // Text, and so is no longer Empty.
    switch (target) {
        case VariantType::UI1:
            return FromUI1(ToUI1());
        case VariantType::I4:
            return FromI4(ToI4());
        case VariantType::I8:
            return FromI8(ToI8());
        case VariantType::R8:
            return FromR8(ToR8());
        case VariantType::Text:
            return FromText(ToText());
        default:
            ThrowTypeMismatch();
    }
}

}  // namespace rowdeck
