// The base protocol's framing: header lines, each ending in CR LF, an empty
// line, then a body of exactly Content-Length bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace lsp {

class MessageFramer {
public:
    enum class Result { needMore, message, error };

    // Bytes as they arrive, in pieces of any size.
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    void append(const char* data, qsizetype size) { m_buffer.append(data, size); }

    // The next whole body, or the reason a header block was thrown away.
    // A header block without a usable Content-Length is skipped up to the
    // next "Content-Length:" that follows it, so that the stream picks up
    // again at the next message.
    Result next(QByteArray& body, QString& error);

    // A body that was no JSON may hold the start of the next message when
    // its Content-Length said too much: gives that part back to the framer.
    void giveBack(const QByteArray& body);

    // A Content-Length larger than this is refused (and its body skipped).
    static constexpr qsizetype kMaxBody = qsizetype(1) << 31;

private:
    QByteArray m_buffer;
    qsizetype m_skip = 0; // body bytes still to drop
};

// "Content-Length: N\r\n\r\n" and the body.
QByteArray frame(const QByteArray& body);

} // namespace lsp
