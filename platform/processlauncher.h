// Starts an external program without waiting for it and reports its end.
//
// The program is started detached: it runs in a session of its own, reads
// its standard input from the null device and writes to the editor's own
// standard output and error, so its output never waits on a pipe. A watcher
// thread per running program waits for it to end, reaps it and hands the
// completion to the thread that owns the launcher; completions are delivered
// there one at a time. Destroying the launcher stops the watching: programs
// still running keep running and their end is no longer reported.
#pragma once

#include <QObject>

#include <deque>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class ProcessLauncher : public QObject {
    Q_OBJECT
public:
    explicit ProcessLauncher(QObject* parent = nullptr);
    ~ProcessLauncher() override;

    // What the next start runs. The program is a path, or a bare name that
    // the system looks up on its search path. The parameters are the
    // command line as shown to the user (the native command line where the
    // system takes one); elsewhere the arguments are passed as a list,
    // each entry one argument, never through a shell. An empty working
    // directory leaves the editor's own.
    std::string procFileName;
    std::string procParameters;
    std::vector<std::string> procArguments;
    std::string procCurrentDir;
    std::string procIdentifier;

    // Starts the program and returns at once: true when it runs. A failure
    // emits launchFailed before the call returns. A launch fails when the
    // working directory is no directory, when a program started here earlier
    // with the same path (letter case ignored) and identifier still runs,
    // or when the system refuses to start it.
    bool start();

    // Programs started here that have not been seen to end.
    int runningCount() const { return int(m_running.size()); }
    // The process id of the program the last successful start ran.
    pid_t lastPid() const { return m_lastPid; }

signals:
    void launchFailed(const std::string& program, const std::string& identifier, int errorCode,
                      const std::string& message);
    void procCompleted(const std::string& program, const std::string& identifier, int exitCode,
                       bool timedOut);

protected:
    bool event(QEvent* event) override;

private:
    struct Running {
        pid_t pid;
        std::string program;
        std::string identifier;
    };
    struct Completion {
        std::string program;
        std::string identifier;
        int exitCode;
    };
    struct Watch;

    void fail(int errorCode, const std::string& message);
    void watch(pid_t pid);
    void ended(pid_t pid, int status);
    void deliverPending();

    std::shared_ptr<Watch> m_watch;
    std::vector<Running> m_running;
    std::deque<Completion> m_pending;
    bool m_delivering = false;
    pid_t m_lastPid = 0;
};
