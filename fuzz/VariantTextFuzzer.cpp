// Fuzz target: the Variant conversions from text (and back), as typed seek values and text columns
// meet them.
//
// Input: any bytes, taken as one text. The conversions may only fail with
// ConversionError ("Type mismatch" or "Overflow"), and their results must
// agree with one another: an integer that fits in 32 bits converts the same
// way to I4 and I8, a number of text converts to the double nearest it,
// ChangeType gives what the To... functions give, and numbers written as
// text read back to the same number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/Error.h"
#include "core/Variant.h"
#include "fuzz/FuzzSupport.h"

namespace {

using rowdeck::ConversionError;
using rowdeck::Variant;
using rowdeck::VariantType;
using rowdeck::fuzz::Check;

// The outcome of one conversion: its value, or the description of its error.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::string strError;
};

template <typename T>
Outcome<T> Try(const std::function<T()>& convert) {
    Outcome<T> outcome;
    try {
        outcome.value = convert();
    } catch (const ConversionError& error) {
        Check(error.Description() == "Type mismatch" || error.Description() == "Overflow",
              "conversion error description", error.Description());
        outcome.strError = error.Description();
    }
    return outcome;
}

void CheckIntegerTargets(const Variant& value, const std::string& detail) {
    auto i8 = Try<std::int64_t>([&] { return value.ToI8(); });
    auto i4 = Try<std::int32_t>([&] { return value.ToI4(); });
    auto ui1 = Try<std::uint8_t>([&] { return value.ToUI1(); });
    if (i8.value) {
        std::int64_t n = *i8.value;
        bool bFitsI4 = n >= std::numeric_limits<std::int32_t>::min() &&
                       n <= std::numeric_limits<std::int32_t>::max();
        Check(i4.value.has_value() == bFitsI4, "I4 succeeds exactly when the I8 value fits",
              detail);
        Check(!i4.value || *i4.value == n, "I4 and I8 agree", detail);
        Check(bFitsI4 || i4.strError == "Overflow", "I4 out of range is an overflow", detail);
        bool bFitsUI1 = n >= 0 && n <= 255;
        Check(ui1.value.has_value() == bFitsUI1, "UI1 succeeds exactly when the value fits",
              detail);
        Check(!ui1.value || *ui1.value == n, "UI1 and I8 agree", detail);
    } else {
        Check(!i4.value && !ui1.value, "no narrower integer when I8 fails", detail);
        Check(i4.strError == i8.strError && ui1.strError == i8.strError,
              "narrower targets fail the same way", detail);
    }
    if (i8.value) {
        Check(value.ChangeType(VariantType::I8) == Variant::FromI8(*i8.value),
              "ChangeType(I8) is ToI8", detail);
    }
    if (i4.value) {
        Check(value.ChangeType(VariantType::I4) == Variant::FromI4(*i4.value),
              "ChangeType(I4) is ToI4", detail);
    }
}

void CheckText(const std::string& text) {
    Variant value = Variant::FromText(text);
    Check(value.ToText() == text, "text converts to itself");
    Check(value.ChangeType(VariantType::Text) == value, "ChangeType(Text) keeps a text");
    CheckIntegerTargets(value, text);

    auto r8 = Try<double>([&] { return value.ToR8(); });
    auto i8 = Try<std::int64_t>([&] { return value.ToI8(); });
    if (r8.value) {
        Check(std::isfinite(*r8.value), "a number of text is finite", text);
        Check(value.ChangeType(VariantType::R8) == Variant::FromR8(*r8.value),
              "ChangeType(R8) is ToR8", text);
    }
    if (i8.value) {
        Check(r8.value.has_value(), "a whole number of text is also a double", text);
        Check(*r8.value == static_cast<double>(*i8.value), "whole number and double agree", text);
    }

    // A decimal column delivers its text; it must round as the double does.
    std::optional<Variant> decimal;
    try {
        decimal = Variant::FromDecimal(text);
    } catch (const ConversionError& error) {
        Check(error.Description() == "Type mismatch", "a refused decimal is a type mismatch", text);
    }
    if (decimal) {
        Check(*decimal == *decimal, "a decimal equals itself", text);
        Check(Variant::FromDecimal(decimal->ToText()) == *decimal, "decimal text reads back", text);
        CheckIntegerTargets(*decimal, text);
        auto decimalR8 = Try<double>([&] { return decimal->ToR8(); });
        auto decimalI8 = Try<std::int64_t>([&] { return decimal->ToI8(); });
        if (decimalR8.value && decimalI8.value && std::fabs(*decimalR8.value) < 0x1p52) {
            Check(std::fabs(*decimalR8.value - static_cast<double>(*decimalI8.value)) <= 0.5,
                  "a decimal rounds to its nearest whole number", text);
        }
    }
}

// Numbers written as text by ToText read back to the same number.
void CheckRoundTrips(const std::uint8_t* pData, std::size_t nSize) {
    std::int64_t nInteger = 0;
    double real = 0;
    float realSingle = 0;
    std::memcpy(&nInteger, pData, std::min(nSize, sizeof nInteger));
    std::memcpy(&real, pData, std::min(nSize, sizeof real));
    std::memcpy(&realSingle, pData, std::min(nSize, sizeof realSingle));

    std::string integerText = Variant::FromI8(nInteger).ToText();
    Check(Variant::FromText(integerText).ToI8() == nInteger, "I8 text reads back", integerText);

    if (std::isfinite(real)) {
        std::string realText = Variant::FromR8(real).ToText();
        Check(Variant::FromText(realText).ToR8() == real, "R8 text reads back", realText);
        auto rounded = Try<std::int64_t>([&] { return Variant::FromR8(real).ToI8(); });
        if (rounded.value) {
            Check(static_cast<double>(*rounded.value) == std::nearbyint(real),
                  "R8 rounds half to even", realText);
        }
    } else {
        auto rounded = Try<std::int64_t>([&] { return Variant::FromR8(real).ToI8(); });
        Check(!rounded.value, "NaN and infinity have no integer");
    }
    if (std::isfinite(realSingle)) {
        std::string singleText = Variant::FromR4(realSingle).ToText();
        Check(static_cast<float>(Variant::FromText(singleText).ToR8()) == realSingle,
              "R4 text reads back", singleText);
    }

    rowdeck::Currency money{nInteger};
    std::string moneyText = Variant::FromCurrency(money).ToText();
    Variant moneyDecimal = Variant::FromDecimal(moneyText);
    Check(moneyDecimal.ToText() == moneyText, "currency text is a decimal", moneyText);
    auto moneyI8 = Try<std::int64_t>([&] { return Variant::FromCurrency(money).ToI8(); });
    auto decimalI8 = Try<std::int64_t>([&] { return moneyDecimal.ToI8(); });
    Check(moneyI8.value == decimalI8.value, "currency and its decimal text round alike", moneyText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CheckText(std::string(reinterpret_cast<const char*>(pData), nSize));
    CheckRoundTrips(pData, nSize);
    return 0;
}
