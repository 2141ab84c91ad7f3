// The value type of Rowdeck: field values, sort keys and seek values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rowdeck {

// The types a Variant can hold. The order matches the alternatives of
// Variant's storage, so the index of one is the other.
enum class VariantType : std::uint8_t {
    Empty,  // missing value and SQL NULL
    Bool,
    UI1,  // unsigned 8-bit
    I2,
    I4,
    I8,
    R4,
    R8,
    Currency,  // fixed point, 4 decimal places
    Decimal,   // exact decimal number kept as its text
    Date,
    Text,  // UTF-8
    Bytes,
};

// A local date and time, to the nanosecond. The date 30 December 1899 (the
// zero date) with a time of day stands for a time alone.
struct DateTime {
    int nYear = 1899;
    int nMonth = 12;
    int nDay = 30;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nNanosecond = 0;  // the fraction of the second, 0..999999999

    // How the value reads as text. FromValue: by the value itself (the date
    // alone at midnight, the time alone on the zero date, the fraction's
    // digits as it needs them). The others, set where a column's type is
    // known, give every value of the column one shape: the date, the time
    // of day, or both, with nFractionDigits digits of the second (more only
    // when the value has a fraction they would cut). Not part of the value:
    // equality ignores it.
    enum class Shape : unsigned char { FromValue, Date, Time, DateAndTime };
    Shape shape = Shape::FromValue;
    int nFractionDigits = 0;

    bool operator==(const DateTime& other) const;
    bool operator!=(const DateTime& other) const { return !(*this == other); }
};

// A money value in units of 1/10000.
struct Currency {
    std::int64_t nScaled = 0;
    bool operator==(const Currency& other) const { return nScaled == other.nScaled; }
    bool operator!=(const Currency& other) const { return !(*this == other); }
};

// An exact decimal number, kept as the validated text it came from
// ("-52000.50"). Two decimals are equal when their values are equal.
struct Decimal {
    std::string strText;
    bool operator==(const Decimal& other) const;
    bool operator!=(const Decimal& other) const { return !(*this == other); }
};

// A tagged value. Conversions (To...) never change the value; they return a
// converted copy or throw ConversionError("Type mismatch" / "Overflow").
class Variant {
  public:
    Variant() = default;

    static Variant FromBool(bool b);
    static Variant FromUI1(std::uint8_t n);
    static Variant FromI2(std::int16_t n);
    static Variant FromI4(std::int32_t n);
    static Variant FromI8(std::int64_t n);
    static Variant FromR4(float r);
    static Variant FromR8(double r);
    static Variant FromCurrency(Currency c);
    // Throws ConversionError("Type mismatch") unless text is a decimal number.
    static Variant FromDecimal(const std::string& text);
    static Variant FromDate(DateTime date);
    // The date that text spells in the form ToText gives a date
    // ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fraction]" or "HH:MM:SS[.fraction]"),
    // or false when text is anything else (also when the date does not exist).
    static bool ParseDateText(const std::string& text, DateTime& date);
    static Variant FromText(std::string text);
    static Variant FromBytes(std::vector<std::uint8_t> bytes);

    // The value becomes text (bytes) in place: a Variant that holds a text
    // (bytes) already keeps its storage, so one read value after value
    // allocates only when a value outgrows it.
    void AssignText(std::string_view text);
    void AssignBytes(const std::uint8_t* pBytes, std::size_t nBytes);
    // The same for numbers, without a Variant in between.
    void AssignI8(std::int64_t n) { Assign(n); }
    void AssignR8(double r) { Assign(r); }

    VariantType GetType() const { return static_cast<VariantType>(m_value.index()); }
    bool IsEmpty() const { return GetType() == VariantType::Empty; }

    // Direct access; the caller guarantees the type (checked by std::get).
    bool GetBool() const { return std::get<bool>(m_value); }
    std::uint8_t GetUI1() const { return std::get<std::uint8_t>(m_value); }
    std::int16_t GetI2() const { return std::get<std::int16_t>(m_value); }
    std::int32_t GetI4() const { return std::get<std::int32_t>(m_value); }
    std::int64_t GetI8() const { return std::get<std::int64_t>(m_value); }
    float GetR4() const { return std::get<float>(m_value); }
    double GetR8() const { return std::get<double>(m_value); }
    Currency GetCurrency() const { return std::get<Currency>(m_value); }
    const Decimal& GetDecimal() const { return std::get<Decimal>(m_value); }
    const DateTime& GetDate() const { return std::get<DateTime>(m_value); }
    const std::string& GetText() const { return std::get<std::string>(m_value); }
    const std::vector<std::uint8_t>& GetBytes() const {
        return std::get<std::vector<std::uint8_t>>(m_value);
    }

    std::uint8_t ToUI1() const;
    std::int32_t ToI4() const;
    std::int64_t ToI8() const;
    double ToR8() const;
    std::string ToText() const;  // the empty text for Empty (SQL NULL)

    // The same value as a Variant of the target type; only UI1, I4, I8, R8 and
    // Text are conversion targets (any other target is a type mismatch).
    Variant ChangeType(VariantType target) const;

    // Same type and same value; defined for every type.
    bool operator==(const Variant& other) const { return m_value == other.m_value; }
    bool operator!=(const Variant& other) const { return !(*this == other); }

  private:
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t,
                                 std::int64_t, float, double, Currency, Decimal, DateTime,
                                 std::string, std::vector<std::uint8_t>>;
    template <typename T>
    static Variant Make(T value);
    template <typename T>
    void Assign(T value) {
        if (T* pHeld = std::get_if<T>(&m_value)) {
            *pHeld = value;
        } else {
            m_value.emplace<T>(value);
        }
    }

    Storage m_value;
};

}  // namespace rowdeck
