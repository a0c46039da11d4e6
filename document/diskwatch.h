// Watches the open document's file for changes made by other programs: a
// rewrite, a replacement by rename (a new file under the same name) or a
// deletion. The owner asks the user when its window is active again.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

// What identifies one version of a file on disk.
struct DiskFingerprint {
    bool exists = false;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const DiskFingerprint& o) const {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && device == o.device &&
               inode == o.inode;
    }
    bool operator!=(const DiskFingerprint& o) const { return !(*this == o); }
    static DiskFingerprint of(const std::string& path);
    // One line of decimal fields, and back; false when the text is not one.
    std::string toText() const;
    static bool fromText(const std::string& text, DiskFingerprint& out);
};

class DiskWatch : public QObject {
    Q_OBJECT
public:
    enum class State { Unchanged, Changed, Deleted };

    explicit DiskWatch(QObject* parent = nullptr);

    // Watches `path` (the file name's bytes); the file as it is now counts as the document's.
    void watch(const std::string& path);
    // Watches `path` as the document's version of it was `base`: a file that
    // differs from it now counts as changed by another program (a save asks),
    // though the user is not told of it until it changes again.
    void watch(const std::string& path, const DiskFingerprint& base);
    // Watches nothing (an untitled document).
    void stop();
    const std::string& path() const { return m_path; }

    // The file on disk as it is now is the document's (after a load or save).
    void acceptCurrent();
    // The document's version of the file.
    DiskFingerprint accepted() const { return m_accepted; }
    // How the file differs from the document's version.
    State state() const;
    bool changedOnDisk() const { return state() != State::Unchanged; }

    // A change the user has not been told of yet; markReported() remembers the
    // present version as told, so that the question is asked once per change.
    // changedOnDisk() stays true until acceptCurrent().
    bool hasUnreportedChange() const;
    void markReported();

signals:
    // The file was changed, replaced or deleted (it may be raised more than
    // once for one change).
    void fileChanged();

private:
    void rearm();
    void onEvent();

    QFileSystemWatcher m_watcher;
    // What is looked at is the byte path; the system watcher only takes a
    // QString, so for a name that is not valid UTF-8 the directory's events
    // are what tell of a change.
    std::string m_path;
    DiskFingerprint m_accepted;
    DiskFingerprint m_reported;
    DiskFingerprint m_lastSeen;
};
