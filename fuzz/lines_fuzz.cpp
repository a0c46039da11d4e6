// Line splitting and joining, CR LF conversion and the UTF-8 check in pieces.
#include "logic/settings/recentlist.h"
#include "logic/text/lines.h"
#include "logic/text/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = splitLines(text);
    const std::string joined = joinLines(lines);
    // The round trip is compared as lines, not bytes, so the joined text may use other line breaks
    // than the input.
    if (splitLines(joined) != lines)
        std::abort();
    const std::string crlf = toCrLf(text);
    if (!isCrLfOnly(crlf) || splitLines(crlf) != lines)
        std::abort();
    if (isCrLfOnly(text) && crlf != text)
        std::abort();

    const bool whole = isValidUtf8(text);
    // Pieces of 1 to 7 bytes can split a multi-byte character between feeds: a first byte of 0xE2
    // (226) gives 226 % 7 + 1 = 3. A piece of 0 would keep the loop from advancing.
    const size_t piece = size ? size_t(data[0] % 7) + 1 : 1;
    Utf8Checker checker;
    for (size_t i = 0; i < size; i += piece)
        checker.feed(text.substr(i, piece));
    if (checker.finish() != whole)
        std::abort();

    NameValueList cur(lines);
    addRecentPath(cur, std::string(text.substr(0, 20)),
                  [](const std::string& a, const std::string& b) { return a == b; });
    // Only slot 0 must be present, and only when the added path was not empty; for later slots the
    // lookup just has to run.
    for (int i = 0; i < kRecentSlots; ++i)
        if (cur.indexOf(recentSlotName(i)) < 0 && i == 0 && !text.substr(0, 20).empty())
            std::abort();
    return 0;
}
