#include "platform/filedrop.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

std::vector<std::string> droppedFiles(const QMimeData* mime) {
    std::vector<std::string> files;
    if (!mime || !mime->hasUrls())
        return files;
    // The list as it was sent: a name's percent-encoded bytes are taken as
    // they are, where QUrl would decode them as UTF-8 and lose the others.
    const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
    for (const QByteArray& entry : list.split('\n')) {
        const QByteArray line = entry.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (!url.isLocalFile())
            continue;
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!url.host().isEmpty())
            path.prepend("//" + url.host().toUtf8());
        if (!path.isEmpty())
            files.push_back(path.toStdString());
    }
    return files;
}

FileDropFilter::FileDropFilter(std::function<void(const std::vector<std::string>&)> open,
                               QObject* parent)
    : QObject(parent), m_open(std::move(open)) {}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!m_enabled ||
        (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> files = droppedFiles(drop->mimeData());
    if (files.empty())
        return QObject::eventFilter(watched, event);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The source of the drag waits until the drop returns: questions and
        // loading come after that.
        QTimer::singleShot(0, this, [this, files = std::move(files)] { m_open(files); });
    }
    return true;
}
