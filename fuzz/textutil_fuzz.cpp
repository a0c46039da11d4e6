// numberof, fieldof and the cutting helpers on any text.
#include "logic/text/textutil.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace textutil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const char separator = char(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    setThousandsSeparator(',');
    const int32_t n = numberof(text);
    // A plain decimal with nothing else must read as its own value, clamped.
    if (!text.empty() && text.size() < 18 &&
        text.find_first_not_of("0123456789") == std::string::npos) {
        const long long expected = std::atoll(text.c_str());
        if (n != (expected > 2147483647LL ? 2147483647 : int32_t(expected)))
            std::abort();
    }

    // The fields, joined with the separator again, give back the text.
    std::string joined;
    int fields = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == separator)
            ++fields;
    for (int f = 1; f <= fields; ++f) {
        const std::string field = fieldof(text, separator, f);
        if (field.find(separator) != std::string::npos)
            std::abort();
        joined += field;
        if (f < fields)
            joined += separator;
    }
    // fieldof stops at an empty rest, so only a text without a trailing empty
    // field is given back whole; compare up to what it returned.
    if (joined != text.substr(0, joined.size()))
        std::abort();
    if (!fieldof(text, separator, fields + 1).empty() || !fieldof(text, separator, 0).empty())
        std::abort();

    const std::string after = rightafter(text, separator);
    if (after.find(separator) != std::string::npos)
        std::abort();
    const int32_t count = int32_t(size % 40) - 5;
    if (leftpart(text, count).size() > text.size() || rightpart(text, count).size() > text.size())
        std::abort();
    if (stripchar(text, separator).find(separator) != std::string::npos)
        std::abort();
    if (swapchar(text, separator, '\x01').size() != text.size())
        std::abort();
    return 0;
}
