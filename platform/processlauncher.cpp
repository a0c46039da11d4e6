/*
 * Spawns programs with posix_spawn and turns the end of each into a signal on the launcher's own
 * thread. start() records the child in m_running and gives its pid to a detached thread, which
 * blocks in waitpid and posts an EndedEvent. event() passes that to ended(), which moves the
 * record to m_pending, and deliverPending() emits from there. The Watch is what both sides share,
 * under its mutex; the lists are used on the launcher's thread alone and have no lock.
 */
#include "platform/processlauncher.h"

#include "logic/text/textutil.h"
#include "platform/filesystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const QEvent::Type endedEventType = QEvent::Type(QEvent::registerEventType());

class EndedEvent : public QEvent {
public:
    EndedEvent(pid_t pid, int status) : QEvent(endedEventType), pid(pid), status(status) {}
    const pid_t pid;
    const int status;
};

// Folds a wait status into one number as shells do: a program that exits with 3 gives 3, one
// killed by SIGKILL (9) gives 128 + 9 = 137.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Owns the pieces posix_spawn needs and frees them whatever happens.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    // Each later step runs only while this is 0, so the first failure is kept and start() reports
    // it instead of spawning.
    int error = 0;

    explicit SpawnSetup(const std::string& directory) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!error && !directory.empty())
            error = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        // Blocked and ignored signals survive an exec, so without this the program would inherit
        // those of the editor. SIGKILL and SIGSTOP are left out of the set because their action
        // cannot be changed.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        if (!error)
            error = posix_spawnattr_setsigmask(&attributes, &none);
        if (!error)
            error = posix_spawnattr_setsigdefault(&attributes, &all);
        // The mask and the default actions set above take effect only through their flags.
        if (!error)
            error = posix_spawnattr_setflags(
                &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

// Shared between the launcher and its watcher threads: a thread reports an
// end only while the launcher still exists.
struct ProcessLauncher::Watch {
    std::mutex mutex;
    ProcessLauncher* owner = nullptr;
};

ProcessLauncher::ProcessLauncher(QObject* parent)
    : QObject(parent), m_watch(std::make_shared<Watch>()) {
    m_watch->owner = this;
}

ProcessLauncher::~ProcessLauncher() {
    // The watcher threads go on waiting for their programs and reap them,
    // but report nothing more; events already posted die with this object.
    std::lock_guard<std::mutex> lock(m_watch->mutex);
    // The mutex settles the race with a watcher: one that holds it finishes posting while the
    // object still exists, and one that comes later finds null.
    m_watch->owner = nullptr;
}

bool ProcessLauncher::start() {
    const std::string program = procFileName;
    if (!procCurrentDir.empty() && !fsys::isDirectory(procCurrentDir)) {
        fail(ENOTDIR, "The working directory does not exist: " + procCurrentDir);
        return false;
    }
    // A record stays until its EndedEvent is handled, so a program that has just ended still
    // counts as running while that event is queued.
    for (const Running& r : m_running) {
        if (textutil::equalsIgnoringAsciiCase(r.program, program) &&
            r.identifier == procIdentifier) {
            fail(EBUSY, "The program is still running: " + program);
            return false;
        }
    }

    // Everything the child needs is prepared here; the spawn itself runs
    // nothing of ours in the child.
    std::vector<std::string> arguments;
    arguments.reserve(procArguments.size() + 1);
    arguments.push_back(program);
    arguments.insert(arguments.end(), procArguments.begin(), procArguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must neither grow nor go before
    // the spawn call returns.
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnSetup setup(procCurrentDir);
    int error = setup.error;
    pid_t pid = 0;
    if (!error) {
        const bool searchPath = program.find('/') == std::string::npos;
        error = searchPath ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                          argv.data(), environ)
                           : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                         argv.data(), environ);
    }
    if (error) {
        fail(error, std::strerror(error));
        return false;
    }
    // The record goes in before the watcher is made, since watch() takes it out again when no
    // thread can be started.
    m_running.push_back({pid, program, procIdentifier});
    m_lastPid = pid;
    watch(pid);
    return true;
}

void ProcessLauncher::fail(int errorCode, const std::string& message) {
    emit launchFailed(procFileName, procIdentifier, errorCode, message);
}

void ProcessLauncher::watch(pid_t pid) {
    // The thread holds a share of its own, so the mutex outlives a launcher destroyed while the
    // program runs.
    std::shared_ptr<Watch> shared = m_watch;
    try {
        std::thread([shared, pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0) {
                if (errno != EINTR) {
                    status = 0;
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->owner)
                QCoreApplication::postEvent(shared->owner, new EndedEvent(pid, status));
        }).detach();
    } catch (const std::system_error&) {
        // Without a watcher the end cannot be seen; do not let the record
        // block later starts of the same program.
        for (auto it = m_running.begin(); it != m_running.end(); ++it)
            if (it->pid == pid) {
                m_running.erase(it);
                break;
            }
    }
}

bool ProcessLauncher::event(QEvent* event) {
    if (event->type() == endedEventType) {
        const auto* e = static_cast<EndedEvent*>(event);
        ended(e->pid, e->status);
        return true;
    }
    return QObject::event(event);
}

void ProcessLauncher::ended(pid_t pid, int status) {
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->pid == pid) {
            // The record leaves m_running before the signal goes out, so a handler may start the
            // same program again at once.
            m_pending.push_back({it->program, it->identifier, exitCodeOf(status)});
            m_running.erase(it);
            break;
        }
    }
    deliverPending();
}

void ProcessLauncher::deliverPending() {
    // A handler that waits in a dialog lets further ends arrive; they wait in
    // the queue until it returns.
    if (m_delivering)
        return;
    // A handler may delete the launcher. The pointer then turns null, and the loop returns without
    // touching a member, m_delivering included.
    QPointer<ProcessLauncher> alive(this);
    m_delivering = true;
    while (!m_pending.empty()) {
        // Copied and popped before the emit, because the handler may let ended() add to the queue
        // meanwhile.
        const Completion next = m_pending.front();
        m_pending.pop_front();
        emit procCompleted(next.program, next.identifier, next.exitCode, false);
        if (!alive)
            return;
    }
    m_delivering = false;
}
