// FormatValue: printf-style formatting of one value; the format is checked and
// rebuilt by ValueFormat, so that no user-typed format ever reaches printf unchecked.
#include "engine/FormatValue.h"

namespace rowdeck {

std::string FormatValue(const Variant& value, const std::string& format) {
    return ValueFormat(format).Format(value);
}

}  // namespace rowdeck
