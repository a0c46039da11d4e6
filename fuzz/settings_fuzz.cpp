// The settings file: what is written and read again is the same list, and
// setting a name then reading it gives the value back.
#include "core/namevaluelist.h"
#include "core/settingsfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = parseSettingsText(bytes);
    for (const auto& l : lines)
        if (l.find('\r') != std::string::npos || l.find('\n') != std::string::npos)
            std::abort();
    if (parseSettingsText(settingsText(lines)) != lines)
        std::abort();

    NameValueList list(lines);
    if (!lines.empty()) {
        // The first line's name, when it has one, is set and read back.
        const std::string& first = lines.front();
        const size_t eq = first.find('=');
        if (eq != std::string::npos) {
            const std::string name = first.substr(0, eq);
            list.setValue(name, "value=with=equals");
            if (list.value(name) != "value=with=equals")
                std::abort();
            const int before = list.count();
            list.setValue(name, "");
            if (list.count() != before - 1)
                std::abort();
        }
    }
    return 0;
}
