// Helpers shared by the fuzz targets: readable inputs split into fields, values made from text,
// checks.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace rowdeck::fuzz {

// Splits an input into nFields fields at its first nFields - 1 line feeds; the
// last field keeps the rest, line feeds included. Missing fields are empty.
// Inputs are plain text files this way, so the seed corpus can be read and
// written by hand.
inline std::vector<std::string> SplitFields(const std::uint8_t* pData, std::size_t nSize,
                                            std::size_t nFields) {
    std::vector<std::string> fields;
    std::string input(reinterpret_cast<const char*>(pData), nSize);
    std::size_t nStart = 0;
    while (fields.size() + 1 < nFields) {
        std::size_t nEnd = input.find('\n', nStart);
        if (nEnd == std::string::npos) {
            break;
        }
        fields.push_back(input.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    fields.push_back(nStart <= input.size() ? input.substr(nStart) : std::string());
    fields.resize(nFields);
    return fields;
}

// A broken invariant: print what broke and abort, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool bHolds, const char* what, const std::string& detail = {}) {
    if (!bHolds) {
        Fail(what, detail);
    }
}

// Reads text as strtoll reads it: any base prefix, out-of-range values clamped.
inline long long ReadInteger(const std::string& text) {
    errno = 0;
    return std::strtoll(text.c_str(), nullptr, 0);
}

// Any integer squeezed into [nMin, nMax] by wrapping, so every bit pattern of
// the target type can be reached from text.
inline long long Wrap(long long value, long long nMin, long long nMax) {
    auto nSpan = static_cast<unsigned long long>(nMax) - static_cast<unsigned long long>(nMin) + 1;
    unsigned long long nOffset =
        static_cast<unsigned long long>(value) - static_cast<unsigned long long>(nMin);
    return static_cast<long long>(static_cast<unsigned long long>(nMin) + nOffset % nSpan);
}

// The value a data source could hand over, chosen by a type letter and made
// from text: e empty, b bool, 1 UI1, 2 I2, 4 I4, 8 I8, f R4, d R8, c currency
// (the scaled integer), m decimal, t date ("Y M D h m s"), s text, y bytes.
// Numbers are read with strtoll/strtod, so "nan", "inf", "0x7fffffff" and
// "1e308" all reach the value. Date fields stay within what an ODBC
// SQL_TIMESTAMP_STRUCT can carry. Any other letter picks a type by its code.
inline Variant MakeValue(char type, const std::string& text) {
    static const char kLetters[] = "eb1248fdcmtsy";
    if (std::strchr(kLetters, type) == nullptr || type == '\0') {
        type = kLetters[static_cast<unsigned char>(type) % (sizeof kLetters - 1)];
    }
    switch (type) {
        case 'e':
            return Variant();
        case 'b':
            return Variant::FromBool(ReadInteger(text) != 0);
        case '1':
            return Variant::FromUI1(static_cast<std::uint8_t>(Wrap(ReadInteger(text), 0, 255)));
        case '2':
            return Variant::FromI2(
                static_cast<std::int16_t>(Wrap(ReadInteger(text), -32768, 32767)));
        case '4':
            return Variant::FromI4(static_cast<std::int32_t>(
                Wrap(ReadInteger(text), std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max())));
        case '8':
            return Variant::FromI8(ReadInteger(text));
        case 'f':
            return Variant::FromR4(std::strtof(text.c_str(), nullptr));
        case 'd':
            return Variant::FromR8(std::strtod(text.c_str(), nullptr));
        case 'c':
            return Variant::FromCurrency(Currency{ReadInteger(text)});
        case 'm':
            try {
                return Variant::FromDecimal(text);
            } catch (const std::exception&) {
                return Variant::FromDecimal("0");
            }
        case 't': {
            long long fields[6] = {1899, 12, 30, 0, 0, 0};
            const char* pText = text.c_str();
            for (long long& field : fields) {
                char* pEnd = nullptr;
                long long value = std::strtoll(pText, &pEnd, 10);
                if (pEnd == pText) {
                    break;
                }
                field = value;
                pText = pEnd;
            }
            DateTime date;
            date.nYear = static_cast<int>(Wrap(fields[0], -32768, 32767));
            date.nMonth = static_cast<int>(Wrap(fields[1], 0, 65535));
            date.nDay = static_cast<int>(Wrap(fields[2], 0, 65535));
            date.nHour = static_cast<int>(Wrap(fields[3], 0, 65535));
            date.nMinute = static_cast<int>(Wrap(fields[4], 0, 65535));
            date.nSecond = static_cast<int>(Wrap(fields[5], 0, 65535));
            return Variant::FromDate(date);
        }
        case 'y':
            return Variant::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        default:
            return Variant::FromText(text);
    }
}

}  // namespace rowdeck::fuzz
