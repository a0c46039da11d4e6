#include "app/mainwindow.h"
#include "logic/settings/commandargs.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>

namespace {

QString helpText() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Scrivlet, the script editor for Verdigan. Each FILE is opened in turn; "
                       "the last one stays open. After -- every argument is a FILE."));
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
    EditorControl::installPlainAccessibility();
    std::unique_ptr<MainWindow> window(createWindows(arguments.files));
    window->show();
    return app.exec();
}
