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
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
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
