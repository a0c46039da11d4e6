#include "document/recoverystore.h"

#include "platform/filesystem.h"
#include "platform/settingspath.h"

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
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

const QByteArray kMagic = "SCRIVLET RECOVERY 1";
const QString kCopySuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");
constexpr qsizetype kMaxHeader = 64 * 1024;

QByteArray checksumOf(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

struct Header {
    std::string path;
    std::string base;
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
    bodyStart = end + 2;
    return header.size >= 0 && !header.checksum.isEmpty();
}

// A copy written a piece at a time. The header comes first, with room for
// the checksum, which is filled in once the last piece is there, and with the
// size the text had when it began, which is put right then too: it may have
// changed meanwhile, to a number of as many digits.
class CopyFile {
public:
    explicit CopyFile(const QString& path) : m_file(path), m_hash(QCryptographicHash::Sha256) {}

    bool begin(const RecoveryHeader& fields, qint64 size) {
        QByteArray header = kMagic + '\n';
        header +=
            "path " + QByteArray::fromStdString(fields.originalPath).toPercentEncoding("/") + '\n';
        // Readers that do not know a key pass over it.
        if (!fields.base.empty())
            header += "base " + QByteArray::fromStdString(fields.base).toPercentEncoding() + '\n';
        header += "size ";
        m_sizeAt = header.size();
        m_sizeDigits = QByteArray::number(size).size();
        header += QByteArray::number(size) + '\n';
        header += "sha256 ";
        m_checksumAt = header.size();
        header += QByteArray(kChecksumLength, '0') + "\n\n";
        return m_file.open(QIODevice::WriteOnly) && m_file.write(header) == header.size();
    }
    bool add(std::string_view piece) {
        const QByteArrayView bytes(piece.data(), qsizetype(piece.size()));
        m_hash.addData(bytes);
        m_written += qint64(piece.size());
        return m_file.write(bytes.data(), bytes.size()) == bytes.size();
    }
    bool sizeFits() const { return QByteArray::number(m_written).size() == m_sizeDigits; }
    bool commit() {
        const QByteArray checksum = m_hash.result().toHex();
        const QByteArray size = QByteArray::number(m_written);
        return sizeFits() && checksum.size() == kChecksumLength && m_file.seek(m_sizeAt) &&
               m_file.write(size) == size.size() && m_file.seek(m_checksumAt) &&
               m_file.write(checksum) == checksum.size() && m_file.commit();
    }
    // Gives the copy up; the reason it failed, if it did.
    QString fail() {
        QString why = m_file.errorString();
        m_file.cancelWriting();
        return why.isEmpty() || m_file.error() == QFileDevice::NoError
                   ? QStringLiteral("Unknown error")
                   : why;
    }

private:
    static constexpr int kChecksumLength = 64;
    QSaveFile m_file;
    QCryptographicHash m_hash;
    qint64 m_checksumAt = 0;
    qint64 m_sizeAt = 0;
    qsizetype m_sizeDigits = 0;
    qint64 m_written = 0;
};

QString damaged(const QString& file) {
    return QStringLiteral("The recovery copy %1 is damaged and cannot be restored")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace

QString RecoveryStore::defaultDirectory() {
    return fsys::toQt(stateDirectory());
}

namespace {
// Stores made in the same millisecond by one process still get names of their own.
std::atomic<int> storesMade{0};
} // namespace

RecoveryStore::RecoveryStore(QString directory)
    : m_directory(std::move(directory)), m_base(QStringLiteral("copy-%1-%2-%3")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(QDateTime::currentMSecsSinceEpoch())
                                                    .arg(++storesMade)) {}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::ownCopyPath() const {
    return m_directory + '/' + m_base + kCopySuffix;
}

QString RecoveryStore::lockPathOf(const QString& copyFile) {
    QString path = copyFile;
    path.chop(kCopySuffix.size());
    return path + kLockSuffix;
}

RecoveryStore::TakenLock RecoveryStore::takeOwnLock() const {
    TakenLock taken;
    if (!QDir().mkpath(m_directory)) {
        taken.error = QStringLiteral("Cannot create the directory %1").arg(m_directory);
        return taken;
    }
    auto lock = std::make_unique<QLockFile>(lockPathOf(ownCopyPath()));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        taken.error = QStringLiteral("Cannot lock the recovery copy %1").arg(ownCopyPath());
        return taken;
    }
    taken.lock = std::move(lock);
    return taken;
}

RecoveryStore::Lock RecoveryStore::adoptTakenLock(QString* error) {
    return adopt(m_lockTaking.get(), error);
}

RecoveryStore::Lock RecoveryStore::adopt(TakenLock taken, QString* error) {
    if (!taken.lock) {
        if (error)
            *error = taken.error;
        return Lock::Failed;
    }
    m_ownLock = std::move(taken.lock);
    return Lock::Held;
}

bool RecoveryStore::lockOwn(QString* error) {
    if (m_ownLock)
        return true;
    const Lock lock = m_lockTaking.valid() ? adoptTakenLock(error) : adopt(takeOwnLock(), error);
    return lock == Lock::Held;
}

RecoveryStore::Lock RecoveryStore::lockOwnAside(QString* error) {
    if (m_ownLock)
        return Lock::Held;
    if (!m_lockTaking.valid()) {
        m_lockTaking = std::async(std::launch::async, [this] { return takeOwnLock(); });
        return Lock::Pending;
    }
    if (m_lockTaking.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return Lock::Pending;
    return adoptTakenLock(error);
}

bool RecoveryStore::write(const RecoveryHeader& header, std::string_view bytes, QString* error) {
    return lockOwn(error) && writeCopy(ownCopyPath(), header, bytes, error);
}

bool RecoveryStore::writeCopy(const QString& copyFile, const RecoveryHeader& header,
                              std::string_view bytes, QString* error) {
    return writeCopy(copyFile, header, std::vector<std::string_view>{bytes}, error);
}

bool RecoveryStore::writeCopy(const QString& copyFile, const RecoveryHeader& header,
                              const std::vector<std::string_view>& pieces, QString* error) {
    qint64 size = 0;
    for (std::string_view piece : pieces)
        size += qint64(piece.size());
    CopyFile file(copyFile);
    bool written = file.begin(header, size);
    for (size_t i = 0; written && i < pieces.size(); ++i)
        written = file.add(pieces[i]);
    if (written && file.commit())
        return true;
    const QString why = file.fail();
    if (error)
        *error = why;
    return false;
}

bool RecoveryStore::hasOwn() const {
    return QFileInfo(ownCopyPath()).isFile();
}

void RecoveryStore::removeOwn() {
    QFile::remove(ownCopyPath());
    if (m_lockTaking.valid())
        adoptTakenLock(nullptr);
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
            if (parseHeader(in.read(kMaxHeader + 2), header, body))
                copy.originalPath = header.path;
        }
        found.push_back(std::move(copy));
    }
    std::sort(found.begin(), found.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written < b.written; });
    return found;
}

bool RecoveryStore::remove(const QString& copyFile) {
    const QString file = QFileInfo(copyFile).absoluteFilePath();
    if (file == QFileInfo(ownCopyPath()).absoluteFilePath()) {
        removeOwn();
        return true;
    }
    const auto it = m_claims.find(file);
    if (it == m_claims.end())
        return false;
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
    if (!parseHeader(data, header, body) || data.size() - body != header.size) {
        error = damaged(copyFile);
        return false;
    }
    const std::string_view content(data.constData() + body, size_t(header.size));
    if (checksumOf(content) != header.checksum) {
        error = damaged(copyFile);
        return false;
    }
    originalPath = header.path;
    if (base)
        *base = header.base;
    bytes.assign(content);
    return true;
}

// What the owner and the worker share while a copy is written.
struct RecoveryWriter::Job {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> pieces;
    size_t held = 0;        // bytes handed over and not yet written
    bool allTaken = false;  // the last piece is handed over
    bool cancelled = false; // by the owner, or by the worker when the write failed
    bool ownerWaits = false;
    bool committing = false;      // the copy goes to disk, whatever the owner says now
    bool removeCommitted = false; // the document is clean: the worker removes the copy
};

namespace {
// How often a copy that waits for its lock looks again.
constexpr int kLockPollMs = 10;

// The piece of `length` bytes at `from` of a text in two parts.
std::string pieceOf(const RecoveryWriter::Text& text, size_t from, size_t length) {
    std::string piece;
    piece.reserve(length);
    if (from < text.before.size())
        piece.append(text.before.substr(from, length));
    if (piece.size() < length) {
        const size_t inAfter = from + piece.size() - text.before.size();
        piece.append(text.after.substr(inAfter, length - piece.size()));
    }
    return piece;
}
} // namespace

RecoveryWriter::RecoveryWriter(RecoveryStore& store, std::function<bool()> modified,
                               std::function<std::string()> originalPath,
                               std::function<Text()> text, int intervalMs, QObject* parent)
    : QObject(parent), m_store(store), m_modified(std::move(modified)),
      m_originalPath(std::move(originalPath)), m_text(std::move(text)), m_timer(new QTimer(this)),
      m_feeder(new QTimer(this)) {
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &RecoveryWriter::tick);
    m_feeder->setInterval(0);
    connect(m_feeder, &QTimer::timeout, this, &RecoveryWriter::feed);
}

RecoveryWriter::~RecoveryWriter() {
    // Whoever listens is being torn down too (the writer is usually a child of
    // its window, destroyed after the window's own members): the copy waited
    // for here is not reported.
    m_onResult = nullptr;
    finishWrite();
}

void RecoveryWriter::documentChanged() {
    // A copy being taken follows the change, or gives up, at its next piece.
    m_pending = true;
    if (!m_timer->isActive())
        m_timer->start();
}

void RecoveryWriter::documentClean() {
    m_timer->stop();
    m_feeder->stop();
    m_pending = false;
    // A copy still being written is given up without waiting for it; one
    // already going to disk is removed by its worker once it is there.
    bool committing = false;
    if (m_job) {
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->cancelled = true;
        committing = m_job->committing;
        m_job->removeCommitted = committing;
        m_job->wake.notify_one();
        m_jobCleaned = true;
    }
    // Until then the lock stays, so that no other editor takes that copy.
    if (!committing)
        m_store.removeOwn();
}

void RecoveryWriter::documentSaving() {
    if (!m_job)
        return;
    m_feeder->stop();
    std::lock_guard<std::mutex> lock(m_job->mutex);
    m_job->cancelled = true;
    m_job->wake.notify_one();
}

void RecoveryWriter::cancelTaking() {
    if (!m_job)
        return;
    std::lock_guard<std::mutex> lock(m_job->mutex);
    if (!m_job->allTaken) {
        m_job->cancelled = true;
        m_job->wake.notify_one();
    }
}

void RecoveryWriter::finishWrite() {
    m_feeder->stop();
    if (!m_writing.valid())
        return;
    // The worker cannot finish a copy whose text this thread has not handed over.
    cancelTaking();
    const Outcome outcome = m_writing.get();
    m_job.reset();
    if (std::exchange(m_jobCleaned, false)) {
        // Written or not, that copy is gone now; so goes its lock.
        m_store.removeOwn();
        return;
    }
    if (outcome.kind != Outcome::Written)
        m_pending = true; // tried again at the next tick
    if (outcome.kind != Outcome::GivenUp)
        report(outcome.kind == Outcome::Written, outcome.error);
}

void RecoveryWriter::report(bool written, const QString& error) {
    if (m_onResult)
        m_onResult(written, error);
}

RecoveryHeader RecoveryWriter::header() const {
    return {m_originalPath(), m_base ? m_base() : std::string()};
}

bool RecoveryWriter::copyDue() {
    finishWrite();
    if (!m_pending) {
        m_timer->stop();
        return false;
    }
    if (!m_modified()) {
        documentClean();
        return false;
    }
    return !m_ready || m_ready();
}

void RecoveryWriter::tick() {
    if (m_writing.valid() &&
        m_writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (!copyDue())
        return;
    QString error;
    switch (m_store.lockOwnAside(&error)) {
    case RecoveryStore::Lock::Held:
        break;
    case RecoveryStore::Lock::Pending:
        QTimer::singleShot(kLockPollMs, this, &RecoveryWriter::tick);
        return;
    case RecoveryStore::Lock::Failed:
        report(false, error);
        return;
    }
    const Text text = m_text();
    m_pending = false;
    m_job = std::make_shared<Job>();
    m_jobVersion = text.version;
    m_taken = 0;
    m_restAt = 0;
    m_pinned = false;
    const size_t total = text.before.size() + text.after.size();
    // The worker wakes this thread through its event loop, for more text and
    // when it is done; the destructor waits for the worker first.
    auto wakeOwner = [this] {
        QMetaObject::invokeMethod(this, &RecoveryWriter::feed, Qt::QueuedConnection);
    };
    auto done = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_writing.valid() &&
                    m_writing.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                    finishWrite();
            },
            Qt::QueuedConnection);
    };
    m_writing =
        std::async(std::launch::async, [job = m_job, file = m_store.ownCopyPath(),
                                        fields = header(), size = qint64(total), wakeOwner, done] {
            Outcome outcome;
            CopyFile out(file);
            bool ok = out.begin(fields, size);
            while (ok) {
                std::string piece;
                bool wakeUp = false;
                {
                    std::unique_lock<std::mutex> lock(job->mutex);
                    job->wake.wait(lock, [&] {
                        return job->cancelled || !job->pieces.empty() || job->allTaken;
                    });
                    if (job->cancelled) {
                        // Freed here: tens of megabytes freed would stall the owner.
                        std::deque<std::string>().swap(job->pieces);
                        job->held = 0;
                        lock.unlock();
                        out.fail();
                        return outcome; // given up
                    }
                    if (job->pieces.empty())
                        break; // all taken and written
                    piece = std::move(job->pieces.front());
                    job->pieces.pop_front();
                    job->held -= piece.size();
                    wakeUp = std::exchange(job->ownerWaits, false);
                }
                if (wakeUp)
                    wakeOwner();
                ok = out.add(piece);
            }
            if (ok) {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->committing = out.sizeFits() && !job->cancelled;
                if (!job->committing) {
                    out.fail(); // tried again at the next tick
                    return outcome;
                }
            }
            if (ok && out.commit()) {
                outcome.kind = Outcome::Written;
            } else {
                outcome.kind = Outcome::Failed;
                outcome.error = out.fail();
            }
            {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->committing = false;
                job->cancelled = true; // the owner hands over no more
                if (job->removeCommitted)
                    QFile::remove(file);
            }
            done();
            return outcome;
        });
    feed();
}

void RecoveryWriter::feed() {
    if (!m_job)
        return;
    std::unique_lock<std::mutex> lock(m_job->mutex);
    if (m_job->cancelled || m_job->allTaken) {
        m_feeder->stop();
        return;
    }
    const Text text = m_text();
    if (!follow(text)) {
        // The copy would mix two texts.
        m_job->cancelled = true;
        m_job->wake.notify_one();
        m_pending = true;
        m_feeder->stop();
        return;
    }
    const size_t total = text.before.size() + text.after.size();
    if (m_job->held >= m_held && m_restAt < total) {
        m_job->ownerWaits = true;
        m_feeder->stop();
        return;
    }
    lock.unlock();
    std::string piece = pieceOf(text, m_restAt, std::min(m_piece, total - m_restAt));
    m_taken += piece.size();
    m_restAt += piece.size();
    lock.lock();
    m_job->held += piece.size();
    if (!piece.empty())
        m_job->pieces.push_back(std::move(piece));
    m_job->allTaken = m_restAt >= total;
    m_job->wake.notify_one();
    lock.unlock();
    // One piece at a time: the events that came meanwhile go first.
    if (m_job->allTaken)
        m_feeder->stop();
    else if (!m_feeder->isActive())
        m_feeder->start();
}

bool RecoveryWriter::follow(const Text& text) {
    if (text.version == m_jobVersion)
        return true;
    if (!text.editsKnown)
        return false;
    for (const Edit& edit : text.edits) {
        if (edit.position >= m_restAt) {
            // In the rest: taken along, unless the copy is pinned to the text as it was.
            if (m_pinned)
                return false;
        } else if (edit.position + edit.removed <= m_restAt) {
            m_pinned = true;
            m_restAt = m_restAt + edit.inserted - edit.removed;
        } else {
            return false; // across the end of what was handed over
        }
    }
    m_jobVersion = text.version;
    return true;
}

void RecoveryWriter::flush() {
    if (!copyDue())
        return;
    // A copy that cannot be written is tried again at the next tick.
    QString error;
    const Text text = m_text();
    const bool written =
        m_store.lockOwn(&error) && RecoveryStore::writeCopy(m_store.ownCopyPath(), header(),
                                                            {text.before, text.after}, &error);
    if (written)
        m_pending = false;
    report(written, error);
}
