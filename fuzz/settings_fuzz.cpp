// The settings file: what is written and read again is the same list, and
// setting a name then reading it gives the value back. The window placements
// it holds, fitted to a few screen set-ups, always land on a screen at a size
// that fits.
#include "fuzzcheck.h"
#include "logic/settings/namevaluelist.h"
#include "logic/settings/screenfit.h"
#include "logic/settings/settingsfile.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using screenfit::Rect;

bool pointOnScreens(int64_t x, int64_t y, const std::vector<Rect>& screens) {
    for (const Rect& s : screens)
        if (x >= s.x && x < int64_t(s.x) + s.width && y >= s.y && y < int64_t(s.y) + s.height)
            return true;
    return false;
}

void checkPlacements(const NameValueList& settings) {
    static const std::vector<std::vector<Rect>> setups = {
        {{0, 0, 1920, 1040}},
        {{0, 0, 1920, 1040}, {1920, 200, 1280, 984}},
        {{-1280, -300, 1280, 1024}, {0, 0, 800, 600}, {800, 0, 2560, 1400}},
    };
    const Rect current{40, 30, 640, 480};
    for (const char* prefix : {"window", "help", "info", "error"}) {
        const screenfit::Stored stored = screenfit::readStored(settings, prefix);
        const Rect wanted = screenfit::wantedRect(stored, current);
        for (size_t primary = 0; primary < setups.size(); ++primary) {
            const std::vector<Rect>& screens = setups[primary];
            const Rect r = screenfit::fitToScreens(wanted, screens, primary % screens.size());
            int maxWidth = 0, maxHeight = 0;
            for (const Rect& s : screens) {
                maxWidth = std::max(maxWidth, s.width);
                maxHeight = std::max(maxHeight, s.height);
            }
            check(r.width >= 1 && r.height >= 1);
            check(r.width <= maxWidth && r.height <= maxHeight);
            const int64_t right = int64_t(r.x) + r.width - 1, bottom = int64_t(r.y) + r.height - 1;
            check(pointOnScreens(r.x, r.y, screens));
            check(pointOnScreens(right, r.y, screens));
            check(pointOnScreens(r.x, bottom, screens));
            check(pointOnScreens(right, bottom, screens));
            check(pointOnScreens((r.x + right) / 2, (r.y + bottom) / 2, screens));
            // A window that already fits one screen is left where it is.
            for (const Rect& s : screens)
                if (wanted.width > 0 && wanted.height > 0 && wanted.x >= s.x && wanted.y >= s.y &&
                    int64_t(wanted.x) + wanted.width <= int64_t(s.x) + s.width &&
                    int64_t(wanted.y) + wanted.height <= int64_t(s.y) + s.height)
                    check(r == wanted);
            check(screenfit::fitToScreens(r, screens, primary % screens.size()) == r);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = parseSettingsText(bytes);
    for (const auto& l : lines)
        if (l.find('\r') != std::string::npos || l.find('\n') != std::string::npos)
            std::abort();
    if (parseSettingsText(settingsText(lines)) != lines)
        std::abort();

    NameValueList list(lines);
    checkPlacements(list);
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
