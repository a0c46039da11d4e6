#include "server/framing.h"

#include <QList>

namespace lsp {

namespace {

const QByteArray kLengthName = "content-length:";

qsizetype findLengthHeader(const QByteArray& bytes, qsizetype from) {
    return bytes.toLower().indexOf(kLengthName, from);
}

} // namespace

MessageFramer::Result MessageFramer::next(QByteArray& body, QString& error) {
    if (m_skip > 0) {
        const qsizetype dropped = qMin(m_skip, m_buffer.size());
        m_buffer.remove(0, dropped);
        m_skip -= dropped;
        if (m_skip > 0)
            return Result::needMore;
    }
    const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Headers are short: a long run without an end is no header.
        if (m_buffer.size() > 64 * 1024) {
            const qsizetype again = findLengthHeader(m_buffer, 1);
            m_buffer.remove(0, again > 0 ? again : m_buffer.size() - 3);
            error = QStringLiteral("header without an end");
            return Result::error;
        }
        return Result::needMore;
    }
    const QByteArray header = m_buffer.left(headerEnd);
    qsizetype length = -1;
    bool bad = false;
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0) {
            bad = true;
            continue;
        }
        if (trimmed.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const QByteArray digits = trimmed.mid(colon + 1).trimmed();
        const qlonglong value = digits.toLongLong(&ok);
        if (ok && value >= 0 && digits.front() != '+' && digits.front() != '-')
            length = qsizetype(value);
        else
            bad = true;
    }
    if (length < 0 || (bad && length < 0)) {
        // Start again at the next Content-Length after the broken header.
        const qsizetype again = findLengthHeader(m_buffer, 1);
        m_buffer.remove(0, again > 0 && again < headerEnd ? again : headerEnd + 4);
        error = QStringLiteral("missing or invalid Content-Length");
        return Result::error;
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (length > kMaxBody) {
        m_buffer.remove(0, bodyStart);
        m_skip = length;
        error = QStringLiteral("message too large");
        return Result::error;
    }
    if (m_buffer.size() - bodyStart < length)
        return Result::needMore;
    body = m_buffer.mid(bodyStart, length);
    m_buffer.remove(0, bodyStart + length);
    return Result::message;
}

void MessageFramer::giveBack(const QByteArray& body) {
    const qsizetype at = findLengthHeader(body, 0);
    if (at >= 0)
        m_buffer.prepend(body.mid(at));
}

QByteArray frame(const QByteArray& body) {
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace lsp
