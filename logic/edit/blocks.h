// Blocks: the selected text taken as a list of lines, and the line-wise
// transforms of the block menu. Data in, data out; the editor is not touched here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace blocks {

// The largest selection, and the largest block file, the block commands take.
constexpr int64_t kLimit = 32767;

using Lines = std::vector<std::string>;

// The block of a selected text: its lines, plus one empty line when the text
// ends with CR LF. NUL is an ordinary byte.
Lines fromSelection(std::string_view selected);
// The text that goes back in place of the selection: every line followed by
// CR LF, without the last CR LF. Inverse of fromSelection for CR LF text.
std::string toText(const Lines& block);
// The block of a block file: its lines and one empty line, so that the text
// inserted always ends with a line break.
Lines fromFile(std::string_view bytes);

// Sets aside the closing empty line: a text ending in CR LF CR LF loses its
// last CR LF and `removed` becomes true; any other text stays as it is.
std::string breakremover(const std::string& text, bool& removed);

// Line transforms.
using LineTransform = std::function<void(Lines&)>;
void stripBlankLines(Lines& lines);
void indentLines(Lines& lines);
void unindentLines(Lines& lines);

// Orders lines by keys[i], the key of lines[i], compared as unsigned bytes;
// lines with equal keys keep their order.
void sortLinesByKeys(Lines& lines, const std::vector<std::string_view>& keys);

// The same with a key computed once per line (a collation key, say), so that
// the costly part runs n times rather than n log n times.
template <class Key, class MakeKey, class KeyLess>
void sortLinesByKey(Lines& lines, MakeKey makeKey, KeyLess keyLess);

// The frame of the line-wise commands: the closing empty line is set aside,
// the transform runs on the other lines, and the empty line is put back.
Lines transformLines(Lines block, const LineTransform& transform);

// The case commands: ASCII letters only, every other byte unchanged.
Lines toUpperBlock(Lines block);
Lines toLowerBlock(Lines block);

} // namespace blocks

template <class Key, class MakeKey, class KeyLess>
void blocks::sortLinesByKey(Lines& lines, MakeKey makeKey, KeyLess keyLess) {
    std::vector<Key> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines)
        keys.push_back(makeKey(line));
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keyLess(keys[a], keys[b]); });
    Lines sorted;
    sorted.reserve(lines.size());
    for (size_t i : order)
        sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}
