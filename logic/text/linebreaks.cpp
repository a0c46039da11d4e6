#include "logic/text/linebreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Calls `take(run, brk)` for each run of bytes up to a CR or LF (`brk` is that
// byte, or 0 when the run ends the text; an empty last run is left out). Breaks are found with
// memchr, since lines run to tens of bytes and most of the text is skipped in wide steps.
template <class Take> void forEachRun(std::string_view text, Take&& take) {
    const char* start = text.data();
    const char* const end = start + text.size();
    if (start == end)
        return;
    const auto next = [end](const char* from, char c) {
        const void* hit = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = next(start, '\r');
    const char* lf = next(start, '\n');
    while (true) {
        const char* brk = std::min(cr, lf);
        if (brk == end) {
            // Nothing after a final break: a CR there stays open for the next piece.
            if (start < end)
                take(std::string_view(start, size_t(end - start)), '\0');
            return;
        }
        take(std::string_view(start, size_t(brk - start)), *brk);
        start = brk + 1;
        if (cr < start)
            cr = next(start, '\r');
        if (lf < start)
            lf = next(start, '\n');
    }
}

} // namespace

const char* lineBreakName(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::Lf:
        return "LF";
    case LineBreakStyle::Cr:
        return "CR";
    case LineBreakStyle::CrLf:
        break;
    }
    return "CR LF";
}

std::string_view lineBreakBytes(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::Lf:
        return "\n";
    case LineBreakStyle::Cr:
        return "\r";
    case LineBreakStyle::CrLf:
        break;
    }
    return "\r\n";
}

// Counting ---------------------------------------------------------------------

void LineBreakCounter::endLine() {
    m_longest = std::max(m_longest, m_line);
    m_line = 0;
}

namespace {

// Bit i set where bytes[i] is a CR or an LF, for the `n` (at most 64) bytes at `bytes`.
uint64_t breakMaskTail(const char* bytes, size_t n) {
    uint64_t mask = 0;
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n')
            mask |= uint64_t(1) << i;
    return mask;
}

// The same for 64 bytes, sixteen at a time.
uint64_t breakMask64(const char* bytes) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        mask |= uint64_t(uint16_t(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return mask;
#else
    return breakMaskTail(bytes, 64);
#endif
}

int lowestBit(uint64_t mask) {
    return __builtin_ctzll(mask);
}

} // namespace

void LineBreakCounter::feed(std::string_view piece) {
    const char* const p = piece.data();
    const size_t n = piece.size();
    size_t lineStart = 0; // where the bytes of the current line start in the piece
    if (m_heldCr && n > 0) {
        // A CR that ended the piece before: an LF that opens this one completes a CR LF.
        m_heldCr = false;
        if (p[0] == '\n') {
            ++m_crLf;
            lineStart = 1;
        } else {
            ++m_cr;
        }
    }
    // The breaks are found 64 bytes at a time, as a mask of their places;
    // each is then taken in turn; one before the line's start is the LF of a CR LF.
    for (size_t block = 0; block < n; block += 64) {
        uint64_t mask =
            n - block >= 64 ? breakMask64(p + block) : breakMaskTail(p + block, n - block);
        while (mask) {
            const size_t at = block + size_t(lowestBit(mask));
            mask &= mask - 1;
            if (at < lineStart)
                continue;
            m_line += at - lineStart;
            endLine();
            if (p[at] == '\n') {
                ++m_lf;
                lineStart = at + 1;
            } else if (at + 1 == n) {
                m_heldCr = true;
                lineStart = n;
            } else if (p[at + 1] == '\n') {
                ++m_crLf;
                lineStart = at + 2;
            } else {
                ++m_cr;
                lineStart = at + 1;
            }
        }
    }
    m_line += n - lineStart;
}

void LineBreakCounter::finish() {
    if (m_heldCr)
        ++m_cr;
    m_heldCr = false;
    endLine();
}

LineBreakStyle LineBreakCounter::style() const {
    if (m_crLf == 0 && m_cr == 0 && m_lf > 0)
        return LineBreakStyle::Lf;
    if (m_crLf == 0 && m_lf == 0 && m_cr > 0)
        return LineBreakStyle::Cr;
    return LineBreakStyle::CrLf;
}

// Writing ----------------------------------------------------------------------

LineBreakWriter::LineBreakWriter(LineBreakStyle style, Sink out, size_t bufferSize)
    : m_break(lineBreakBytes(style)), m_out(std::move(out)),
      m_bufferSize(std::max<size_t>(bufferSize, 1)) {
    m_buffer.reserve(m_bufferSize);
}

void LineBreakWriter::put(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t room = m_bufferSize - m_buffer.size();
        const size_t n = std::min(room, bytes.size());
        m_buffer.append(bytes.data(), n);
        bytes.remove_prefix(n);
        if (m_buffer.size() >= m_bufferSize)
            flush();
    }
}

void LineBreakWriter::flush() {
    if (m_buffer.empty())
        return;
    m_out(m_buffer);
    m_buffer.clear();
}

void LineBreakWriter::feed(std::string_view piece) {
    forEachRun(piece, [this](std::string_view run, char brk) {
        if (m_heldCr) {
            m_heldCr = false;
            put(m_break);
            if (run.empty() && brk == '\n')
                return; // the LF of that CR LF
        }
        put(run);
        if (brk == '\r')
            m_heldCr = true;
        else if (brk == '\n')
            put(m_break);
    });
}

void LineBreakWriter::finish() {
    if (m_heldCr)
        put(m_break);
    m_heldCr = false;
    flush();
}

std::string withLineBreaks(std::string_view text, LineBreakStyle style) {
    std::string out;
    LineBreakWriter writer(
        style, [&out](std::string_view bytes) { out.append(bytes); }, text.size() + 1);
    writer.feed(text);
    writer.finish();
    return out;
}

std::vector<std::string> withLineBreaks(const std::vector<std::string_view>& pieces,
                                        LineBreakStyle style) {
    std::vector<std::string> out;
    LineBreakWriter writer(style, [&out](std::string_view bytes) { out.emplace_back(bytes); });
    for (const std::string_view piece : pieces)
        writer.feed(piece);
    writer.finish();
    return out;
}
