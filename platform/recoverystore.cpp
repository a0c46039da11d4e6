/*
 * Keeps a copy of unsaved text on disk while a document is edited, and finds the copies that ended
 * editors left behind. RecoveryStore names one copy per instance and guards it with a lock file;
 * orphans() claims the copies whose lock it can take, and read() checks a copy before handing out
 * its bytes. RecoveryWriter decides when to write: documentChanged() starts a timer, tick()
 * collects the text on its own thread and writes it on another, and documentClean() removes the
 * copy. One write at a time is held in m_writing, and finishWrite() collects it before the next
 * starts or the copy is removed.
 */
#include "platform/recoverystore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

const QByteArray kMagic = "SCRIVLET RECOVERY 1";
const QString kCopySuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");
// Limits the offset of the empty line that ends a header. orphans() reads two bytes more, 65538 in
// all, so that a header of just this length still shows its "\n\n".
constexpr qsizetype kMaxHeader = 64 * 1024;

QByteArray checksumOf(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

struct Header {
    std::string path;
    std::string base;
    // Stays -1 until a size line is read, which lets parseHeader() tell a missing size from an
    // empty body.
    qint64 size = -1;
    QByteArray checksum;
};

// The header's lines up to the empty line; false when it is not a header.
bool parseHeader(const QByteArray& data, Header& header, qsizetype& bodyStart) {
    const qsizetype end = data.indexOf("\n\n");
    if (end < 0 || end > kMaxHeader)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    if (lines.isEmpty() || lines.first() != kMagic)
        return false;
    for (const QByteArray& line : lines.mid(1)) {
        // Only the first blank divides key from value, so a value may hold blanks itself.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            return false;
        const QByteArray key = line.left(blank), value = line.mid(blank + 1);
        if (key == "path") {
            header.path = QByteArray::fromPercentEncoding(value).toStdString();
        } else if (key == "base") {
            header.base = QByteArray::fromPercentEncoding(value).toStdString();
        } else if (key == "size") {
            bool ok = false;
            header.size = value.toLongLong(&ok);
            if (!ok || header.size < 0)
                return false;
        } else if (key == "sha256") {
            header.checksum = value;
        }
    }
    // With the "\n\n" at offset 120, the body starts at 122.
    bodyStart = end + 2;
    // Size and checksum must be there; a missing path or base is accepted and leaves its string
    // empty.
    return header.size >= 0 && !header.checksum.isEmpty();
}

QString damaged(const QString& file) {
    return QStringLiteral("The recovery copy %1 is damaged and cannot be restored")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace

QString RecoveryStore::defaultDirectory() {
    // The XDG rules have a relative path ignored, so it is treated like an unset one.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/scrivlet");
}

namespace {
// Stores made in the same millisecond by one process still get names of their own.
std::atomic<int> storesMade{0};
} // namespace

// The name is fixed for the life of the store, so each write replaces the store's earlier copy
// instead of adding another.
RecoveryStore::RecoveryStore(QString directory)
    : m_directory(std::move(directory)), m_base(QStringLiteral("copy-%1-%2-%3")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(QDateTime::currentMSecsSinceEpoch())
                                                    .arg(++storesMade)) {}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::ownCopyPath() const {
    return m_directory + '/' + m_base + kCopySuffix;
}

// Turns copy-7-1000-1.recovery into copy-7-1000-1.lock. The argument must end in kCopySuffix,
// since that many characters are cut without a check.
QString RecoveryStore::lockPathOf(const QString& copyFile) {
    QString path = copyFile;
    path.chop(kCopySuffix.size());
    return path + kLockSuffix;
}

// The lock must be held before the first copy appears: an unlocked copy would pass for an orphan
// in another editor's orphans(). Later calls return at once until removeOwn() lets the lock go.
bool RecoveryStore::lockOwn(QString* error) {
    if (m_ownLock)
        return true;
    if (!QDir().mkpath(m_directory)) {
        if (error)
            *error = QStringLiteral("Cannot create the directory %1").arg(m_directory);
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPathOf(ownCopyPath()));
    // An editor can hold this lock for hours, far beyond the 30 seconds after which QLockFile by
    // default takes a lock for stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (error)
            *error = QStringLiteral("Cannot lock the recovery copy %1").arg(ownCopyPath());
        return false;
    }
    m_ownLock = std::move(lock);
    return true;
}

bool RecoveryStore::write(const RecoveryHeader& header, std::string_view bytes, QString* error) {
    return lockOwn(error) && writeCopy(ownCopyPath(), header, bytes, error);
}

// Works on its arguments alone, without a store object, which lets tick() run it on another
// thread.
bool RecoveryStore::writeCopy(const QString& copyFile, const RecoveryHeader& fields,
                              std::string_view bytes, QString* error) {
    QByteArray header = kMagic + '\n';
    // Percent-encoding keeps a line break in a name from ending the line: "a\nb" is stored as
    // a%0Ab. Slashes stay readable.
    header +=
        "path " + QByteArray::fromStdString(fields.originalPath).toPercentEncoding("/") + '\n';
    // Readers that do not know a key pass over it.
    if (!fields.base.empty())
        header += "base " + QByteArray::fromStdString(fields.base).toPercentEncoding() + '\n';
    header += "size " + QByteArray::number(qint64(bytes.size())) + '\n';
    header += "sha256 " + checksumOf(bytes) + "\n\n";
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the previous copy whole.
    QSaveFile file(copyFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool RecoveryStore::hasOwn() const {
    return QFileInfo(ownCopyPath()).isFile();
}

// The copy goes before its lock; the other way round, another editor could claim it in between.
void RecoveryStore::removeOwn() {
    QFile::remove(ownCopyPath());
    if (m_ownLock) {
        m_ownLock->unlock();
        m_ownLock.reset();
    }
}

std::vector<RecoveryCopy> RecoveryStore::orphans() {
    std::vector<RecoveryCopy> found;
    const QFileInfoList entries =
        QDir(m_directory).entryInfoList({QStringLiteral("*") + kCopySuffix}, QDir::Files);
    for (const QFileInfo& entry : entries) {
        const QString file = entry.absoluteFilePath();
        if (entry.fileName() == m_base + kCopySuffix)
            continue;
        // Claims last from one call to the next. A second QLockFile on a claimed copy would fail,
        // as the owner, this process, is alive, and the copy would drop out of the list.
        if (!m_claims.count(file)) {
            auto lock = std::make_unique<QLockFile>(lockPathOf(file));
            // Only a dead owner makes a lock stale, never its age.
            lock->setStaleLockTime(0);
            if (!lock->tryLock(0))
                continue; // its editor is running
            m_claims[file] = std::move(lock);
        }
        RecoveryCopy copy;
        copy.file = file;
        copy.written = entry.lastModified();
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) {
            Header header;
            qsizetype body = 0;
            // A copy with an unreadable header is still listed, with an empty path; it is read()
            // that refuses it.
            if (parseHeader(in.read(kMaxHeader + 2), header, body))
                copy.originalPath = header.path;
        }
        found.push_back(std::move(copy));
    }
    // Oldest copy first.
    std::sort(found.begin(), found.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written < b.written; });
    return found;
}

// Deletes only the store's own copy or one claimed by orphans(); for another file it returns false
// and leaves it alone.
bool RecoveryStore::remove(const QString& copyFile) {
    const QString file = QFileInfo(copyFile).absoluteFilePath();
    if (file == QFileInfo(ownCopyPath()).absoluteFilePath()) {
        removeOwn();
        return true;
    }
    const auto it = m_claims.find(file);
    if (it == m_claims.end())
        return false;
    // A copy that is already gone counts as removed. The claim is dropped even when the deletion
    // fails, so a later orphans() can list the copy again.
    const bool removed = QFile::remove(file) || !QFileInfo::exists(file);
    it->second->unlock();
    m_claims.erase(it);
    return removed;
}

bool RecoveryStore::read(const QString& copyFile, std::string& originalPath, std::string& bytes,
                         QString& error, std::string* base) {
    QFile file(copyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    Header header;
    qsizetype body = 0;
    // The size must match exactly, so extra bytes after the body count as damage just as missing
    // ones do.
    if (!parseHeader(data, header, body) || data.size() - body != header.size) {
        error = damaged(copyFile);
        return false;
    }
    const std::string_view content(data.constData() + body, size_t(header.size));
    if (checksumOf(content) != header.checksum) {
        error = damaged(copyFile);
        return false;
    }
    // The results are set only after both checks, so a damaged copy leaves the caller's strings as
    // they were.
    originalPath = header.path;
    if (base)
        *base = header.base;
    bytes.assign(content);
    return true;
}

RecoveryWriter::RecoveryWriter(RecoveryStore& store, std::function<bool()> modified,
                               std::function<std::string()> originalPath,
                               std::function<std::string()> bytes, int intervalMs, QObject* parent)
    : QObject(parent), m_store(store), m_modified(std::move(modified)),
      m_originalPath(std::move(originalPath)), m_bytes(std::move(bytes)),
      m_timer(new QTimer(this)) {
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &RecoveryWriter::tick);
}

// Waits for a write still running, so the result callback may be called from here.
RecoveryWriter::~RecoveryWriter() {
    finishWrite();
}

void RecoveryWriter::documentChanged() {
    m_pending = true;
    // A running timer is left alone; restarting it at each change would put the copy off for as
    // long as the user types.
    if (!m_timer->isActive())
        m_timer->start();
}

void RecoveryWriter::documentClean() {
    m_timer->stop();
    // A copy still being written would come back after the removal.
    finishWrite();
    // Cleared after finishWrite(), which sets it again when the write failed.
    m_pending = false;
    m_store.removeOwn();
}

void RecoveryWriter::finishWrite() {
    if (!m_writing.valid())
        return;
    // Blocks until the write is done. get() also empties the future, so each result is reported
    // once.
    const QString error = m_writing.get();
    if (!error.isEmpty())
        m_pending = true; // tried again at the next tick
    report(error.isEmpty(), error);
}

void RecoveryWriter::report(bool written, const QString& error) {
    if (m_onResult)
        m_onResult(written, error);
}

RecoveryHeader RecoveryWriter::header() const {
    return {m_originalPath(), m_base ? m_base() : std::string()};
}

bool RecoveryWriter::copyDue() {
    // Comes before the test of m_pending, because a failed write sets that flag and makes a copy
    // due again.
    finishWrite();
    if (!m_pending) {
        m_timer->stop();
        return false;
    }
    if (!m_modified()) {
        documentClean();
        return false;
    }
    return true;
}

// A write slower than the interval makes this tick pass without waiting, so the timer does not
// hold up the editor.
void RecoveryWriter::tick() {
    if (m_writing.valid() &&
        m_writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (!copyDue())
        return;
    QString error;
    if (!m_store.lockOwn(&error)) {
        report(false, error);
        return;
    }
    // Cleared before the write starts: a change made while it runs sets the flag again and the
    // next tick writes the newer text. Clearing it afterwards would lose that change.
    m_pending = false;
    // The captures are evaluated here, on the calling thread, so the task never calls into the
    // document and works on its own text.
    m_writing = std::async(
        std::launch::async, [file = m_store.ownCopyPath(), header = header(), bytes = m_bytes()] {
            QString error;
            if (!RecoveryStore::writeCopy(file, header, bytes, &error) && error.isEmpty())
                error = QStringLiteral("Unknown error");
            return error;
        });
}

// Writes on the calling thread and returns once that is done, after waiting for a write already
// under way.
void RecoveryWriter::flush() {
    if (!copyDue())
        return;
    // A copy that cannot be written is tried again at the next tick.
    QString error;
    const bool written = m_store.write(header(), m_bytes(), &error);
    if (written)
        m_pending = false;
    report(written, error);
}
