// Start-up to the first paint of an empty editor window, against a bare Qt
// window holding a QsciScintilla. Each start is a fresh process: the program
// runs itself as a child, which shows its window and exits at the first paint.
#include "app/mainwindow.h"
#include "benchutil.h"
#include "platform/editorcontrol.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Ends the process as soon as the watched widget has painted once.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};

int child(int argc, char** argv, bool editor) {
    QApplication app(argc, argv);
    FirstPaint watcher;
    if (editor) {
        QApplication::setApplicationName(QStringLiteral("Scrivlet"));
        EditorControl::installPlainAccessibility();
        MainWindow* main = createWindows({});
        main->editor()->viewport()->installEventFilter(&watcher);
        main->show();
    } else {
        auto* window = new QMainWindow;
        auto* editorWidget = new QsciScintilla(window);
        window->setCentralWidget(editorWidget);
        editorWidget->viewport()->installEventFilter(&watcher);
        window->show();
    }
    return app.exec();
}

double startMs(const QString& self, const QString& mode, const QString& config) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config + QStringLiteral("/config"));
    // Recovery copies of the user's own would ask their question first.
    env.insert(QStringLiteral("XDG_STATE_HOME"), config + QStringLiteral("/state"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(self, {mode});
    process.waitForFinished(60000);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--editor") == 0)
        return child(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return child(argc, argv, false);

    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> editor, bare;
    // Alternate the two so that both see the same state of the machine.
    for (int i = 0; i < 7; ++i) {
        bare.push_back(startMs(self, QStringLiteral("--bare"), config.path()));
        editor.push_back(startMs(self, QStringLiteral("--editor"), config.path()));
    }
    bench::row("start-up to the first paint", "empty", bench::median(editor), bench::median(bare),
               1.3, 0);
    return 0;
}
