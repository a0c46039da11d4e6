// Recovery copies of unsaved work. While the document has unsaved changes a
// copy of its bytes is written now and then, atomically, to the user's state
// directory; it is removed on save, on a clean exit and when the changes are
// discarded. A copy left behind by an editor that crashed or was killed is
// offered at the next start.
//
// Each running editor owns its copies through a lock file; a copy whose lock
// is held by a running editor is never offered to another one.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLockFile;
class QTimer;

struct RecoveryCopy {
    QString file;             // the copy itself
    std::string originalPath; // the document it belongs to; empty when the copy is damaged
    QDateTime written;
};

// What a copy says besides its text.
struct RecoveryHeader {
    std::string originalPath;
    // The state of the original file that the unsaved changes were made to, as
    // the owner describes it (one line of text); empty when not known.
    std::string base;
};

class RecoveryStore {
public:
    // $XDG_STATE_HOME/scrivlet, or ~/.local/state/scrivlet when that is unset.
    static QString defaultDirectory();

    explicit RecoveryStore(QString directory = defaultDirectory());
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    QString directory() const { return m_directory; }
    QString ownCopyPath() const;

    // Replaces this editor's copy as a whole; false with the reason when it
    // could not be written (the previous copy then stays as it was).
    bool write(const RecoveryHeader& header, std::string_view bytes, QString* error = nullptr);
    bool write(const std::string& originalPath, std::string_view bytes, QString* error = nullptr) {
        return write(RecoveryHeader{originalPath, {}}, bytes, error);
    }
    // The two halves of write: taking this editor's lock, on the thread that
    // owns the store, and writing the copy file, which touches nothing of the
    // store and so may run on any thread.
    bool lockOwn(QString* error);
    // lockOwn without waiting: the lock file is flushed to disk, which takes
    // a while on a busy disk, so it is taken on another thread; Pending until
    // then, when asking again tells how it went.
    enum class Lock { Held, Pending, Failed };
    Lock lockOwnAside(QString* error);
    static bool writeCopy(const QString& copyFile, const RecoveryHeader& header,
                          std::string_view bytes, QString* error);
    // The same for a text in pieces, written one after the other.
    static bool writeCopy(const QString& copyFile, const RecoveryHeader& header,
                          const std::vector<std::string_view>& pieces, QString* error);
    bool hasOwn() const;
    void removeOwn();

    // Copies left by editors that no longer run, oldest first. They are
    // claimed for this editor: one started meanwhile does not offer them too.
    // A claim ends with remove() or with this store.
    std::vector<RecoveryCopy> orphans();
    // Deletes a claimed copy (or this editor's own) and its lock.
    bool remove(const QString& copyFile);

    // Reads a copy back; false with a message for the user when it cannot be
    // read or is damaged.
    static bool read(const QString& copyFile, std::string& originalPath, std::string& bytes,
                     QString& error, std::string* base = nullptr);

private:
    static QString lockPathOf(const QString& copyFile);
    struct TakenLock {
        std::unique_ptr<QLockFile> lock; // null when it could not be taken
        QString error;
    };
    TakenLock takeOwnLock() const;
    // A lock taken, or the one being taken on another thread, made this store's.
    Lock adopt(TakenLock taken, QString* error);
    Lock adoptTakenLock(QString* error);

    QString m_directory;
    QString m_base; // this editor's file name without extension
    std::unique_ptr<QLockFile> m_ownLock;
    std::future<TakenLock> m_lockTaking;
    std::map<QString, std::unique_ptr<QLockFile>> m_claims;
};

// Writes the copy every few seconds while the document is modified and has
// changed since the last copy. Checking and writing a large document takes
// about a second, which would stop typing every few seconds, so the file is
// written on a worker thread. The text is handed to it a piece at a time on
// this thread, between events, from the editor's own buffer: a keystroke
// waits for one piece at most, and no more than a few pieces are ever held
// twice, whatever the document's size.
//
// Typing goes on meanwhile. A change after what was handed over is taken
// along; changes only before it leave the rest of the text as it was, a
// known distance further on, so the copy is the text as it was before the
// first of them. A change that mixes both, or one not described, ends that
// copy unwritten (it would mix two versions of the text); the previous copy
// stays on disk, and the next tick starts again.
class RecoveryWriter : public QObject {
    Q_OBJECT
public:
    // One change: `removed` bytes at `position` gave way to `inserted` bytes.
    struct Edit {
        size_t position = 0, removed = 0, inserted = 0;
    };
    // The text as it lies in memory, valid until its next change, a number
    // that changes with every change, and the changes since the previous
    // time the text was taken, oldest first, when they are known.
    struct Text {
        std::string_view before, after;
        uint64_t version = 0;
        std::vector<Edit> edits;
        bool editsKnown = false;
    };

    RecoveryWriter(RecoveryStore& store, std::function<bool()> modified,
                   std::function<std::string()> originalPath, std::function<Text()> text,
                   int intervalMs = 5000, QObject* parent = nullptr);
    // Where each copy takes its base line from (RecoveryHeader::base).
    void setBase(std::function<std::string()> base) { m_base = std::move(base); }
    // Whether the text may be taken now; while it answers false a copy that
    // is due waits for a later tick.
    void setTextReady(std::function<bool()> ready) { m_ready = std::move(ready); }
    // Told on this thread after every attempt to write a copy: whether the
    // copy is on disk, and why not. A copy given up for a change is no attempt.
    void setOnResult(std::function<void(bool written, const QString& error)> onResult) {
        m_onResult = std::move(onResult);
    }
    // The bytes handed over at a time, and at most held for the worker.
    void setPieceSizes(size_t piece, size_t held) {
        m_piece = piece;
        m_held = held;
    }
    // Waits for a copy whose text is all handed over; gives up one that is not.
    // Reports neither.
    ~RecoveryWriter() override;

    // The text changed (connect EditorControl::changed).
    void documentChanged();
    // Saved, replaced by a new or opened document, changes discarded, or a
    // clean exit: the copy goes, at once or, when a copy being written has
    // reached the disk already, as soon as it is there. Never waits for it.
    void documentClean();
    // The document is about to be saved: a copy being written gives way to
    // the save, which it would slow down, and is written again at the next
    // tick unless the save leaves the document clean.
    void documentSaving();
    // Writes a pending copy now, on this thread, and returns when it is on disk.
    void flush();

private:
    struct Job;
    struct Outcome {
        enum Kind { Written, Failed, GivenUp } kind = GivenUp;
        QString error;
    };

    // The timer's tick: starts writing a pending copy unless one is still
    // being written.
    void tick();
    // Hands the worker the next piece of the text, while it has room.
    void feed();
    // Follows the changes since the text was last taken; false when the
    // copy cannot be finished as the text of one version.
    bool follow(const Text& text);
    // Gives up a copy whose text is not all handed over.
    void cancelTaking();
    // Waits for the copy being written, if any; a copy that failed or was
    // given up is pending again.
    void finishWrite();
    void report(bool written, const QString& error);
    RecoveryHeader header() const;
    // After finishWrite: whether a copy is to be written now. Stops the timer
    // when nothing is pending, and removes the copy of a clean document.
    bool copyDue();

    RecoveryStore& m_store;
    std::function<bool()> m_modified;
    std::function<std::string()> m_originalPath;
    std::function<Text()> m_text;
    std::function<std::string()> m_base;
    std::function<bool()> m_ready;
    std::function<void(bool, const QString&)> m_onResult;
    QTimer* m_timer;
    QTimer* m_feeder;                 // hands over the next piece once the events waiting are done
    size_t m_piece = size_t(1) << 20; // about a millisecond to copy
    size_t m_held = size_t(8) << 20;
    bool m_pending = false;
    // The copy being written: what the worker shares, the text's version
    // last followed, how much of it was handed over, and where in the text
    // the rest begins (moved by changes before it, which also pin the copy
    // to the text as it was).
    std::shared_ptr<Job> m_job;
    uint64_t m_jobVersion = 0;
    size_t m_taken = 0;
    size_t m_restAt = 0;
    bool m_pinned = false;
    bool m_jobCleaned = false; // the document became clean while that copy was written
    std::future<Outcome> m_writing;
};
