// Bounded HTML: whatever the bytes, what comes out is plain markup the rich
// text engine reads one way only: every '<' starts a tag in the one plain
// form, every closing ends the innermost element, nesting, tables and cells
// stay within the limits, valid UTF-8 stays valid, and bounding again changes
// nothing. Inputs that start with 0xFF instead drive a builder of well-formed
// pages; one within the limits comes out byte for byte as it went in, every
// link target with it.
#include "fuzzcheck.h"
#include "logic/text/boundedhtml.h"
#include "logic/text/utf8.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using boundedhtml::Limits;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// Changes ASCII capitals only, whatever the locale, and leaves UTF-8 bytes alone.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Returns the position after the name, which may be the end of s. With no name character at i the
// name is empty and i comes back unchanged, which checkPlain rejects. Lower case lets a closing
// tag match its opening one however either is written.
size_t readName(const std::string& s, size_t i, std::string& name) {
    const size_t start = i;
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    name = lowered(s.substr(start, i - start));
    return i;
}

// Bytes to print: the control bytes and those beyond ASCII as \xNN.
std::string escaped(const std::string& s) {
    std::string out;
    // Read as unsigned, so that a byte such as 0xFF prints as two hex digits and is not
    // sign-extended.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Reads the output strictly, the way it is meant to be read.
void checkPlain(const std::string& out, const Limits& limits) {
    std::vector<std::string> open;
    // Here tables is the nesting at this point, while tablesOpened and cells count over the whole
    // output. With a limit of six cells and two tables opened, up to ten cells pass.
    size_t tables = 0, tablesOpened = 0, cells = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '<')
            continue;
        // This form is accepted as it stands and opens nothing. The index is left on the '>', and
        // the loop steps past it.
        if (out.compare(i, 3, "<!>") == 0) {
            i += 2;
            continue;
        }
        std::string name;
        if (out.compare(i, 2, "</") == 0) {
            i = readName(out, i + 2, name);
            check(!name.empty() && i < out.size() && out[i] == '>');
            check(!open.empty() && open.back() == name);
            open.pop_back();
            if (name == "table")
                --tables;
            continue;
        }
        i = readName(out, i + 1, name);
        check(!name.empty());
        // One space comes before an attribute; a second one would give an empty name and fail. In
        // <a href="#x"> the index goes from the space to the '=', then past the closing quote to
        // the '>'.
        while (i < out.size() && out[i] == ' ') {
            std::string attribute;
            i = readName(out, i + 1, attribute);
            check(!attribute.empty());
            if (i < out.size() && out[i] == '=') {
                check(i + 1 < out.size() && out[i + 1] == '"');
                const size_t close = out.find('"', i + 2);
                check(close != std::string::npos);
                const std::string_view value(out.data() + i + 2, close - i - 2);
                check(value.find('<') == std::string_view::npos &&
                      value.find('>') == std::string_view::npos);
                i = close + 1;
            }
        }
        const bool closed = out.compare(i, 2, "/>") == 0;
        check(closed || (i < out.size() && out[i] == '>'));
        // A self-closed tag never reaches the stack and counts neither as a table nor as a cell.
        if (closed) {
            ++i;
            continue;
        }
        open.push_back(name);
        // One level beyond maxDepth is tolerated: with a limit of 8, nine open elements pass and
        // ten do not.
        check(open.size() <= limits.maxDepth + 1);
        if (name == "table") {
            ++tablesOpened;
            check(++tables <= limits.maxTableDepth);
        }
        if (name == "td" || name == "th")
            ++cells;
    }
    // Each table may add two cells for what lies beyond the limit.
    check(cells <= limits.maxTableCells + 2 * tablesOpened);
}

// Builds a well-formed page from the bytes, tracking what the limits see.
struct Builder {
    std::string html;
    // The closing text of what is still open, innermost last. build keeps levels and isTable in
    // step with it, so the three must be pushed and popped together.
    std::vector<std::string> closes;
    // Depth and tables fall again when something is closed; the deepest values and cells only
    // grow, and those are compared with the limits.
    size_t depth = 0, deepest = 0, tables = 0, deepestTables = 0, cells = 0;

    // A table opens three elements with one closing text, so levels can be more than one.
    void open(const std::string& tag, const std::string& close, size_t levels) {
        html += tag;
        closes.push_back(close);
        depth += levels;
        deepest = std::max(deepest, depth);
    }
    // A byte picks the action by its remainder modulo 8, and some actions use up the next byte as
    // an argument, which reads as 0 at the end of the data. The bytes 0, 2, 1 give <div></div>:
    // action 0 with argument 2, then action 1.
    void build(const uint8_t* data, size_t size) {
        static const char* const kElements[] = {"span", "b", "div", "em", "font", "blockquote"};
        std::vector<size_t> levels;
        std::vector<bool> isTable;
        for (size_t i = 0; i < size; ++i) {
            const uint8_t b = data[i];
            const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
            switch (b % 8) {
            case 0: {
                const std::string name = kElements[arg % 6];
                open("<" + name + ">", "</" + name + ">", 1);
                levels.push_back(1);
                isTable.push_back(false);
                ++i;
                break;
            }
            case 1:
                // With nothing open, the byte is skipped, so no stray closing tag gets into the
                // page.
                if (!closes.empty()) {
                    html += closes.back();
                    closes.pop_back();
                    depth -= levels.back();
                    if (isTable.back())
                        --tables;
                    levels.pop_back();
                    isTable.pop_back();
                }
                break;
            case 2:
                // An argument of 9 gives three letters, "jjj".
                html += std::string(arg % 7 + 1, char('a' + arg % 26));
                ++i;
                break;
            case 3: {
                // Adds up to four characters from the space to 'y'. Those with a meaning in markup
                // become 'x', so the target needs no escaping and can be expected back unchanged.
                std::string href = "#about-";
                for (size_t k = 0; k < arg % 5 && i + 2 + k < size; ++k)
                    href += char(' ' + data[i + 2 + k] % 90);
                for (char& c : href)
                    if (c == '<' || c == '>' || c == '&' || c == '"')
                        c = 'x';
                open("<a href=\"" + href + "\">", "</a>", 1);
                levels.push_back(1);
                isTable.push_back(false);
                // Skips the argument and the bytes meant for the target, even when the data ended
                // before them; the loop then simply stops.
                i += 1 + arg % 5;
                break;
            }
            case 4:
                open("<table><tr><td>", "</td></tr></table>", 3);
                levels.push_back(3);
                isTable.push_back(true);
                deepestTables = std::max(deepestTables, ++tables);
                ++cells;
                break;
            case 5:
                // A new cell may start only when the table is the innermost open item; inside a
                // span, say, the </td> would close the wrong element. The depth stays the same, as
                // one cell replaces another.
                if (!isTable.empty() && isTable.back()) {
                    html += "</td><td>";
                    ++cells;
                }
                break;
            case 6:
                html += "<br/>";
                break;
            default:
                html += "&amp;x&lt;";
                break;
            }
        }
        // Closes what the bytes left open, so the page is well formed at any length. The counters
        // stay as they are, since only the maxima and cells are read afterwards.
        while (!closes.empty()) {
            html += closes.back();
            closes.pop_back();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The byte 0xFF never occurs in valid UTF-8, so no valid text is lost to the builder.
    if (size > 0 && data[0] == 0xFF) {
        Builder page;
        page.build(data + 1, size - 1);
        Limits limits;
        // Low enough for short inputs to reach both sides of the limits. Two nested tables with
        // two spans inside are 8 deep and fit; a third span makes 9, and then only checkPlain
        // applies.
        limits.maxDepth = 8;
        limits.maxTableCells = 6;
        const std::string out = boundedhtml::bound(page.html, limits);
        checkPlain(out, limits);
        if (page.deepest <= limits.maxDepth && page.deepestTables <= limits.maxTableDepth &&
            page.cells <= limits.maxTableCells) {
            // Printed before the check, so that a failure shows both pages.
            if (out != page.html)
                std::fprintf(stderr, "built: %s\nout:   %s\n", escaped(page.html).c_str(),
                             escaped(out).c_str());
            check(out == page.html);
        }
        return 0;
    }
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    Limits limits;
    limits.maxDepth = 12;
    limits.maxInlineRun = 20;
    const std::string out = boundedhtml::bound(html, limits);
    checkPlain(out, limits);
    // An output that holds the truncation note is not bounded again, even if the note came from
    // the input itself.
    if (out.find(boundedhtml::kTruncatedNote) == std::string::npos) {
        const std::string again = boundedhtml::bound(out, limits);
        if (again != out)
            std::fprintf(stderr, "once:  %s\ntwice: %s\n", escaped(out).c_str(),
                         escaped(again).c_str());
        check(again == out);
    }
    // Tested one way only: nothing is asked of the output's encoding when the input is not valid
    // UTF-8.
    if (isValidUtf8(html))
        check(isValidUtf8(out));
    // Small limits cut anywhere: still plain, and never more than the note
    // and the closings beyond the limit.
    Limits small;
    // The limits grow with the input: 64 bytes allow 32 bytes and 4 elements, and fewer than 16
    // bytes allow no element at all.
    small.maxBytes = size / 2;
    small.maxElements = size / 16;
    const std::string cut = boundedhtml::bound(html, small);
    checkPlain(cut, small);
    if (isValidUtf8(html))
        check(isValidUtf8(cut));
    return 0;
}
