// Blocks: taking the lines of a selection and putting them back gives the
// selection, the transforms do what the block menu promises line by line,
// keep the closing empty line, and agree with the literal frame of joining,
// setting the closing line aside and splitting again.
#include "fuzzcheck.h"
#include "logic/edit/blocks.h"
#include "logic/text/lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using blocks::Lines;

namespace {

bool blank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

std::string asciiMapped(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool endsWithLoneBreak(std::string_view text) {
    if (text.empty())
        return false;
    if (text.back() == '\r')
        return true;
    return text.back() == '\n' && (text.size() < 2 || text[text.size() - 2] != '\r');
}

bool endsWithBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

// The frame of the line-wise commands written out step by step: join, set
// the closing empty line aside, split, transform, put the empty line back.
Lines literalFrame(const Lines& block, const blocks::LineTransform& transform) {
    bool removed = false;
    Lines lines = splitLines(blocks::breakremover(joinLines(block), removed));
    transform(lines);
    if (removed)
        lines = splitLines(joinLines(lines) + "\r\n");
    return lines;
}

bool byteLess(const std::string& a, const std::string& b) {
    return a < b;
}

// A line-wise command as the user meets it: on the selected text, leaving
// the result selected for the next command.
std::string command(const std::string& selected, const blocks::LineTransform& transform) {
    return blocks::toText(blocks::transformLines(blocks::fromSelection(selected), transform));
}

void checkTransforms(const Lines& block) {
    const auto strip = [](Lines& l) { blocks::stripBlankLines(l); };
    const auto indent = [](Lines& l) { blocks::indentLines(l); };
    const auto unindent = [](Lines& l) { blocks::unindentLines(l); };
    const auto sort = [](Lines& l) { std::stable_sort(l.begin(), l.end(), byteLess); };
    const auto identity = [](Lines&) {};
    for (const blocks::LineTransform& t :
         {blocks::LineTransform(strip), blocks::LineTransform(indent),
          blocks::LineTransform(unindent), blocks::LineTransform(sort),
          blocks::LineTransform(identity)})
        check(blocks::transformLines(block, t) == literalFrame(block, t));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    // The editor hands over selections with CR LF line breaks only.
    const std::string selected = toCrLf(raw);
    const Lines block = blocks::fromSelection(selected);
    check(blocks::toText(block) == selected);
    for (const std::string& line : block)
        check(line.find_first_of("\r\n") == std::string::npos);
    check(!block.empty() || selected.empty());

    // Any text: its line breaks come back as CR LF, a final lone one dropped.
    std::string expected = toCrLf(raw);
    if (endsWithLoneBreak(raw))
        expected.resize(expected.size() - 2);
    check(blocks::toText(blocks::fromSelection(raw)) == expected);

    // A block file always ends with a line break once inserted.
    const Lines fileBlock = blocks::fromFile(raw);
    check(fileBlock.back().empty());
    check(blocks::toText(fileBlock) ==
          toCrLf(raw) + (raw.empty() || endsWithBreak(raw) ? "" : "\r\n"));

    bool removed = false;
    const std::string kept = blocks::breakremover(std::string(raw), removed);
    check(removed == (raw.size() >= 4 && raw.substr(raw.size() - 4) == "\r\n\r\n"));
    check(kept + (removed ? "\r\n" : "") == raw);

    // The line-wise transforms, against the literal frame; also on blocks
    // whose lines hold line breaks (lines cut at NUL instead).
    checkTransforms(block);
    Lines odd;
    size_t start = 0;
    for (size_t i = 0; i <= raw.size(); ++i)
        if (i == raw.size() || raw[i] == '\0') {
            odd.emplace_back(raw.substr(start, i - start));
            start = i + 1;
        }
    checkTransforms(odd);

    // What each command does to the lines of a selection. The closing empty
    // line of a selection ending in CR LF is never touched.
    const bool closing = selected.size() >= 2 && selected.substr(selected.size() - 2) == "\r\n";
    Lines body = block;
    if (closing)
        body.pop_back();
    const auto withClosing = [closing](Lines lines) {
        if (closing)
            lines.emplace_back();
        return lines;
    };

    Lines indented = blocks::transformLines(block, [](Lines& l) { blocks::indentLines(l); });
    check(indented.size() == block.size());
    Lines expectIndent = body;
    for (std::string& line : expectIndent)
        line.insert(0, 1, ' ');
    check(indented == withClosing(expectIndent));
    check(blocks::transformLines(indented, [](Lines& l) { blocks::unindentLines(l); }) == block);
    check(command(blocks::toText(indented), [](Lines& l) { blocks::unindentLines(l); }) ==
          selected);

    Lines unindented = blocks::transformLines(block, [](Lines& l) { blocks::unindentLines(l); });
    check(unindented.size() == block.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const std::string& line = body[i];
        const bool leading = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        check(unindented[i] == (leading ? line.substr(1) : line));
    }

    Lines stripped = blocks::transformLines(block, [](Lines& l) { blocks::stripBlankLines(l); });
    Lines expectStrip;
    for (const std::string& line : body)
        if (!blank(line))
            expectStrip.push_back(line);
    check(stripped == withClosing(expectStrip));
    // Applied again to its own result, which is left selected, strip blanks
    // changes nothing more; so does sort.
    const std::string strippedText = blocks::toText(stripped);
    check(command(strippedText, [](Lines& l) { blocks::stripBlankLines(l); }) == strippedText);

    Lines sorted = blocks::transformLines(
        block, [](Lines& l) { std::stable_sort(l.begin(), l.end(), byteLess); });
    Lines expectSort = body;
    std::sort(expectSort.begin(), expectSort.end());
    check(sorted == withClosing(expectSort));
    const std::string sortedText = blocks::toText(sorted);
    check(command(sortedText, [](Lines& l) { std::stable_sort(l.begin(), l.end(), byteLess); }) ==
          sortedText);

    // Sorting by a key computed once per line: ordered by the key, equal
    // keys in their first order.
    Lines byKey = body;
    blocks::sortLinesByKey<std::string>(
        byKey, [](const std::string& l) { return asciiMapped(l, false); },
        [](const std::string& a, const std::string& b) { return a < b; });
    Lines expectByKey = body;
    std::stable_sort(expectByKey.begin(), expectByKey.end(),
                     [](const std::string& a, const std::string& b) {
                         return asciiMapped(a, false) < asciiMapped(b, false);
                     });
    check(byKey == expectByKey);
    // The same from keys given as bytes.
    Lines byKeys = body;
    std::vector<std::string> keys;
    for (const std::string& line : body)
        keys.push_back(asciiMapped(line, false));
    blocks::sortLinesByKeys(byKeys, std::vector<std::string_view>(keys.begin(), keys.end()));
    check(byKeys == expectByKey);

    // The case commands change ASCII letters only and keep every line.
    const Lines upper = blocks::toUpperBlock(block);
    const Lines lower = blocks::toLowerBlock(block);
    check(upper.size() == block.size() && lower.size() == block.size());
    check(blocks::toText(upper) == asciiMapped(selected, true));
    check(blocks::toText(lower) == asciiMapped(selected, false));
    check(blocks::toUpperBlock(upper) == upper);
    check(blocks::toLowerBlock(upper) == lower);
    return 0;
}
