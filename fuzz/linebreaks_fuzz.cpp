// A file's own line breaks: counted in pieces as when loaded whole, and a
// file whose breaks are all of one kind written back byte for byte from the
// CR LF text the editor holds.
#include "fuzzcheck.h"
#include "logic/text/linebreaks.h"
#include "logic/text/lines.h"

#include <cstdint>
#include <string>
#include <string_view>

#define CHECK(condition) checkAt((condition), #condition, __LINE__)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t cut = size ? size_t(data[0]) % (size + 1) : 0;

    LineBreakCounter whole, pieces;
    whole.feed(text);
    whole.finish();
    pieces.feed(text.substr(0, cut));
    pieces.feed(text.substr(cut));
    pieces.finish();
    CHECK(whole.crLf() == pieces.crLf() && whole.loneCr() == pieces.loneCr() &&
          whole.loneLf() == pieces.loneLf() && whole.longestLine() == pieces.longestLine());
    CHECK(whole.longestLine() <= size);

    const std::string held = toCrLf(text);
    const LineBreakStyle style = whole.style();
    const bool pure = (whole.loneCr() == 0) + (whole.loneLf() == 0) + (whole.crLf() == 0) >= 2;
    if (pure)
        CHECK(withLineBreaks(held, style) == text);

    for (const LineBreakStyle to : {LineBreakStyle::CrLf, LineBreakStyle::Lf, LineBreakStyle::Cr}) {
        const std::string out = withLineBreaks(held, to);
        CHECK(toCrLf(out) == held);
        std::string inPieces;
        LineBreakWriter writer(
            to, [&](std::string_view bytes) { inPieces.append(bytes); }, cut + 1);
        writer.feed(std::string_view(held).substr(0, cut));
        writer.feed(std::string_view(held).substr(cut));
        writer.finish();
        CHECK(inPieces == out);
        if (to == LineBreakStyle::Lf)
            CHECK(out.find('\r') == std::string::npos);
        if (to == LineBreakStyle::Cr)
            CHECK(out.find('\n') == std::string::npos);
    }
    return 0;
}
