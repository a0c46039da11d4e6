#include "app/furthereditors.h"
#include "app/mainwindow.h"
#include "logic/settings/commandargs.h"
#include "platform/desktopidentity.h"
#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/processlauncher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString helpText() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Scrivlet, the script editor for Verdigan. The first FILE opens in this "
                       "window; each further FILE opens in an editor of its own. After -- every "
                       "argument is a FILE."));
    parser.addOption(
        QCommandLineOption(QStringLiteral("help"), QStringLiteral("Shows this help and ends.")));
    parser.addOption(QCommandLineOption(QStringLiteral("version"),
                                        QStringLiteral("Shows the version and ends.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A file to open."),
                                 QStringLiteral("[--] [FILE...]"));
    return parser.helpText();
}

} // namespace

int main(int argc, char** argv) {
    // The arguments are read here, as bytes, before Qt sees any: Qt would take
    // the options of its own (-style, -reverse, ...) out of the list, and its
    // QString copies cannot hold a name that is not valid UTF-8.
    const EditorArguments arguments = parseEditorArguments(argc, argv);
    static char fallbackName[] = "scrivlet";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};

    if (arguments.action != EditorArguments::Action::Run) {
        // No window: the texts need no display.
        QCoreApplication core(qtArgc, qtArgv);
        const QString text =
            arguments.action == EditorArguments::Action::Help
                ? helpText()
                : QStringLiteral("Scrivlet %1\n").arg(QStringLiteral(SCRIVLET_VERSION));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    QApplication::setApplicationVersion(QStringLiteral(SCRIVLET_VERSION));
    applyDesktopIdentity();
    EditorControl::installPlainAccessibility();
    const auto afterFirst = arguments.files.begin() + (arguments.files.empty() ? 0 : 1);
    std::unique_ptr<MainWindow> window(createWindows({arguments.files.begin(), afterFirst}));
    // Started once this window has claimed any recovery copies, from the
    // event loop, so that a question or message in this window does not hold
    // them back.
    ProcessLauncher launcher;
    const std::vector<std::string> furtherFiles(afterFirst, arguments.files.end());
    size_t started = 0;
    QTimer::singleShot(0, &launcher, [&] {
        startFurtherEditors(launcher, editorProgram(), furtherFiles, window.get(), started);
    });
    window->show();
    return app.exec();
}
