/*
 * Tells whether a file has changed on disk by comparing fingerprints of its metadata, never its
 * content. m_accepted is what state() compares with, m_reported serves hasUnreportedChange(), and
 * m_lastSeen lets onEvent() pass over repeated events. watch() with a path alone and
 * acceptCurrent() set all three to the file as it is now, while markReported() moves only
 * m_reported. Watcher events for the file or its directory both reach onEvent(), which emits
 * fileChanged() when the fingerprint differs from the last one seen.
 */
#include "document/diskwatch.h"

#include "platform/filesystem.h"

#include <QDateTime>
#include <QFileInfo>

#include <sstream>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

DiskFingerprint DiskFingerprint::of(const std::string& path) {
    DiskFingerprint f;
    if (path.empty())
        return f;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return f;
    f.exists = true;
    f.size = int64_t(st.st_size);
    f.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
#else
    const QFileInfo info(fsys::toQt(path));
    if (!info.isFile())
        return f;
    f.exists = true;
    f.size = info.size();
    // Milliseconds are scaled to the nanoseconds of the field; device and inode keep their
    // defaults here.
    f.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return f;
}

std::string DiskFingerprint::toText() const {
    return std::to_string(int(exists)) + ' ' + std::to_string(size) + ' ' +
           std::to_string(mtimeNs) + ' ' + std::to_string(device) + ' ' + std::to_string(inode);
}

bool DiskFingerprint::fromText(const std::string& text, DiskFingerprint& out) {
    std::istringstream in(text);
    int exists = 0;
    DiskFingerprint f;
    // Reading into f leaves out untouched when a field is missing or exists is neither 0 nor 1.
    if (!(in >> exists >> f.size >> f.mtimeNs >> f.device >> f.inode) ||
        (exists != 0 && exists != 1))
        return false;
    f.exists = exists == 1;
    out = f;
    return true;
}

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DiskWatch::onEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::onEvent);
}

void DiskWatch::watch(const std::string& path) {
    stop();
    m_path = fsys::absolutePath(path);
    acceptCurrent();
    rearm();
}

void DiskWatch::watch(const std::string& path, const DiskFingerprint& base) {
    watch(path);
    // Only the accepted state becomes base: state() can differ at once, while
    // hasUnreportedChange() waits for a further change.
    m_accepted = base;
}

void DiskWatch::stop() {
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    m_accepted = m_reported = m_lastSeen = DiskFingerprint();
}

void DiskWatch::acceptCurrent() {
    m_accepted = DiskFingerprint::of(m_path);
    m_reported = m_lastSeen = m_accepted;
    rearm();
}

DiskWatch::State DiskWatch::state() const {
    if (m_path.empty())
        return State::Unchanged;
    const DiskFingerprint now = DiskFingerprint::of(m_path);
    if (now == m_accepted)
        return State::Unchanged;
    return now.exists ? State::Changed : State::Deleted;
}

bool DiskWatch::hasUnreportedChange() const {
    return !m_path.empty() && DiskFingerprint::of(m_path) != m_reported;
}

void DiskWatch::markReported() {
    m_reported = DiskFingerprint::of(m_path);
}

void DiskWatch::rearm() {
    if (m_path.empty())
        return;
    // A file replaced by rename is a new file the watcher no longer follows;
    // the directory tells of a file that comes back after a deletion.
    const QString shown = fsys::toQt(m_path);
    // addPath does not renew a path already watched, so the old watch has to go first.
    if (m_watcher.files().contains(shown))
        m_watcher.removePath(shown);
    if (fsys::fileExists(m_path))
        m_watcher.addPath(shown);
    const QString dir = QFileInfo(shown).absolutePath();
    if (!m_watcher.directories().contains(dir))
        m_watcher.addPath(dir);
}

void DiskWatch::onEvent() {
    if (m_path.empty())
        return;
    const DiskFingerprint now = DiskFingerprint::of(m_path);
    // This must come before m_lastSeen is updated; a second event for the same change then finds
    // no difference.
    const bool differs = now != m_lastSeen;
    const bool newFile = now.exists != m_lastSeen.exists || now.inode != m_lastSeen.inode ||
                         now.device != m_lastSeen.device;
    m_lastSeen = now;
    // The watcher drops a deleted file from its list, so a missing entry also calls for rearming.
    if (newFile || !m_watcher.files().contains(fsys::toQt(m_path)))
        rearm();
    if (differs)
        emit fileChanged();
}
