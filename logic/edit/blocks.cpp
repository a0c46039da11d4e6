#include "logic/edit/blocks.h"

#include "logic/text/lines.h"

namespace blocks {

namespace {

bool endsWithCrLf(std::string_view text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

bool isBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

Lines mapBytes(Lines block, char from, char to, int shift) {
    for (std::string& line : block)
        for (char& c : line)
            if (c >= from && c <= to)
                c = char(c + shift);
    return block;
}

bool holdsLineBreak(const Lines& lines) {
    for (const std::string& line : lines)
        for (const char c : line)
            if (c == '\r' || c == '\n')
                return true;
    return false;
}

} // namespace

Lines fromSelection(std::string_view selected) {
    Lines lines = splitLines(selected);
    if (endsWithCrLf(selected))
        lines.emplace_back();
    return lines;
}

std::string toText(const Lines& block) {
    std::string text = joinLines(block);
    if (!text.empty())
        text.resize(text.size() - 2);
    return text;
}

Lines fromFile(std::string_view bytes) {
    Lines lines = splitLines(bytes);
    lines.emplace_back();
    return lines;
}

std::string breakremover(const std::string& text, bool& removed) {
    const size_t n = text.size();
    removed = n >= 4 && text.compare(n - 4, 4, "\r\n\r\n") == 0;
    return removed ? text.substr(0, n - 2) : text;
}

void sortLinesByKeys(Lines& lines, const std::vector<std::string_view>& keys) {
    // Eight bytes at a time, most significant first: a range of keys is
    // ordered by the eight bytes at `offset`, and each run that agrees on them
    // and goes on past them is ordered again by the next eight. The lines of
    // a block often share a long indent or a common start, which a plain
    // comparison of strings would read again at every step.
    struct Entry {
        uint64_t digit; // the eight bytes at the offset, NULs past the end
        uint8_t rest;   // bytes left from the offset, 9 for more than eight
        size_t index;
        bool operator<(const Entry& other) const {
            if (digit != other.digit)
                return digit < other.digit;
            if (rest != other.rest)
                return rest < other.rest;
            return index < other.index; // equal keys keep their order
        }
    };
    std::vector<Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        entries[i].index = i;
    auto readDigits = [&](size_t from, size_t to, size_t offset) {
        for (size_t i = from; i < to; ++i) {
            const std::string_view key = keys[entries[i].index];
            const size_t left = key.size() > offset ? key.size() - offset : 0;
            uint64_t digit = 0;
            for (size_t at = offset; at < offset + 8; ++at)
                digit = digit << 8 | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
            entries[i].digit = digit;
            entries[i].rest = static_cast<uint8_t>(std::min<size_t>(left, 9));
        }
    };
    struct Range {
        size_t from, to, offset;
    };
    std::vector<Range> work{{0, entries.size(), 0}};
    while (!work.empty()) {
        const Range range = work.back();
        work.pop_back();
        readDigits(range.from, range.to, range.offset);
        std::sort(entries.begin() + std::ptrdiff_t(range.from),
                  entries.begin() + std::ptrdiff_t(range.to));
        // A key with a NUL where a shorter one ends reads the same digit, but
        // `rest` tells them apart: the shorter key comes first.
        for (size_t run = range.from; run < range.to;) {
            size_t end = run + 1;
            while (end < range.to && entries[end].digit == entries[run].digit &&
                   entries[end].rest == entries[run].rest)
                ++end;
            if (end - run > 1 && entries[run].rest > 8)
                work.push_back({run, end, range.offset + 8});
            run = end;
        }
    }
    Lines sorted;
    sorted.reserve(lines.size());
    for (const Entry& entry : entries)
        sorted.push_back(std::move(lines[entry.index]));
    lines = std::move(sorted);
}

void stripBlankLines(Lines& lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), isBlank), lines.end());
}

void indentLines(Lines& lines) {
    for (std::string& line : lines)
        line.insert(line.begin(), ' ');
}

void unindentLines(Lines& lines) {
    for (std::string& line : lines)
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            line.erase(0, 1);
}

Lines transformLines(Lines block, const LineTransform& transform) {
    bool removed = false;
    if (holdsLineBreak(block)) {
        block = splitLines(breakremover(joinLines(block), removed));
    } else {
        // Without line breaks inside lines, joining, removing the break and
        // splitting again comes down to dropping a last empty line.
        removed = block.size() >= 2 && block.back().empty();
        if (removed)
            block.pop_back();
    }
    transform(block);
    if (removed)
        block.emplace_back();
    return block;
}

Lines toUpperBlock(Lines block) {
    return mapBytes(std::move(block), 'a', 'z', 'A' - 'a');
}

Lines toLowerBlock(Lines block) {
    return mapBytes(std::move(block), 'A', 'Z', 'a' - 'A');
}

} // namespace blocks
