// A file's own line breaks. The editor holds every break as CR LF; a file is
// read with whatever breaks it has and written back with the same kind, so
// that a file nobody edited keeps its bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LineBreakStyle { CrLf, Lf, Cr };

// "CR LF", "LF" or "CR".
const char* lineBreakName(LineBreakStyle style);
// The bytes of one break in that style.
std::string_view lineBreakBytes(LineBreakStyle style);

// Counts the breaks of a text that arrives in pieces, in the pass that reads
// them, and the longest line in bytes. A CR at the end of a piece waits for
// the next one, since it may be the first half of a CR LF.
class LineBreakCounter {
public:
    void feed(std::string_view piece);
    // Ends the text: a CR still waiting is a lone one.
    void finish();

    size_t crLf() const { return m_crLf; }
    size_t loneCr() const { return m_cr; }
    size_t loneLf() const { return m_lf; }
    size_t longestLine() const { return m_longest; }
    // The style to write the text back in: its own when every break is of one
    // kind; CR LF for a text without breaks, as for a new one, and for mixed
    // breaks, which cannot all be kept.
    LineBreakStyle style() const;

private:
    void endLine();

    size_t m_crLf = 0, m_cr = 0, m_lf = 0;
    size_t m_line = 0; // bytes of the line so far
    size_t m_longest = 0;
    bool m_heldCr = false;
};

// Writes a text with every break (CR LF, lone CR, lone LF) in the given style,
// a piece at a time: `out` receives the result in pieces of about `bufferSize`
// bytes, so a large text is never copied whole. The text may arrive in pieces
// cut anywhere, also between the CR and the LF of a break.
class LineBreakWriter {
public:
    using Sink = std::function<void(std::string_view)>;
    LineBreakWriter(LineBreakStyle style, Sink out, size_t bufferSize = size_t(1) << 20);
    void feed(std::string_view piece);
    void finish();

private:
    void put(std::string_view bytes);
    void flush();

    std::string_view m_break;
    Sink m_out;
    size_t m_bufferSize;
    std::string m_buffer;
    bool m_heldCr = false;
};

// A text with its breaks in the style, whole: for texts of block size.
std::string withLineBreaks(std::string_view text, LineBreakStyle style);
// The same for a text in pieces (a document around its gap), as pieces of
// about a megabyte, which a write takes one after the other.
std::vector<std::string> withLineBreaks(const std::vector<std::string_view>& pieces,
                                        LineBreakStyle style);
