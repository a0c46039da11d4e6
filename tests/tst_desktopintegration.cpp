// What the desktop sees of the editor: the desktop entry and icon its windows
// name, the manual pages beside the programs' help, and the several files a
// file manager hands over at once.
#include "platform/desktopidentity.h"
#include "platform/processlauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using Args = QList<QByteArray>;
using ArgLists = QList<Args>;

namespace {

QString dataDir() {
    return QStringLiteral(SCRIVLET_DATA_DIR);
}

QString programPath(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/../app/" + name;
}

// What both texts say: the command line after the program's name, the first
// paragraph of the description, and the options and arguments, each entry as
// "what is typed | what it does".
struct Usage {
    QString synopsis;
    QString description;
    QStringList options;
    QStringList arguments;
};

// QCommandLineParser's help: "Usage: PROGRAM SYNOPSIS", the description, then
// "Options:" and "Arguments:" with one entry a line, long texts wrapped onto
// indented lines.
Usage parseHelp(const QString& help) {
    Usage usage;
    const QStringList lines = help.split('\n');
    usage.synopsis = lines.value(0).section(' ', 2);
    usage.description = lines.value(1);
    QStringList* list = nullptr;
    for (const QString& line : lines.mid(2)) {
        if (line == "Options:")
            list = &usage.options;
        else if (line == "Arguments:")
            list = &usage.arguments;
        else if (!list || line.trimmed().isEmpty())
            continue;
        else if (line.startsWith("  ") && !line.startsWith("   ")) {
            const QString entry = line.trimmed();
            const int gap = entry.indexOf(QRegularExpression("\\s{2,}"));
            QString term = entry.left(gap);
            term.remove('<').remove('>');
            list->append(term + " | " + entry.mid(gap).trimmed());
        } else if (!list->isEmpty()) {
            list->last() += ' ' + line.trimmed();
        }
    }
    return usage;
}

// The text of one roff line: font macros join their arguments, font escapes
// and "\-" become plain text.
QString roffText(const QString& line) {
    QString text = line;
    static const QRegularExpression fontMacro("^\\.(B|I|BI|BR|IR|RB|RI|IB)\\s");
    if (fontMacro.match(text).hasMatch()) {
        const QString args = text.section(' ', 1);
        static const QRegularExpression token("\"([^\"]*)\"|(\\S+)");
        QString joined;
        const bool alternating = text.indexOf(' ') > 2;
        auto it = token.globalMatch(args);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            joined += m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            if (!alternating)
                joined += ' ';
        }
        text = joined.trimmed();
    }
    text.replace(QRegularExpression("\\\\f[BIRP]"), QString());
    text.replace("\\-", "-");
    return text;
}

// The manual page's SYNOPSIS (without the program's name), the first
// paragraph of its DESCRIPTION and the .TP entries of OPTIONS and ARGUMENTS.
Usage parseManPage(const QString& page) {
    Usage usage;
    QString section;
    bool firstParagraph = true;
    bool tagNext = false;
    QStringList* list = nullptr;
    for (const QString& line : page.split('\n')) {
        if (line.startsWith(".SH ")) {
            section = line.mid(4).trimmed();
            list = section == "OPTIONS"     ? &usage.options
                   : section == "ARGUMENTS" ? &usage.arguments
                                            : nullptr;
            continue;
        }
        if (line.startsWith(".TP")) {
            tagNext = true;
            continue;
        }
        if (line.startsWith(".PP")) {
            firstParagraph = section != "DESCRIPTION";
            continue;
        }
        const QString text = roffText(line);
        if (section == "SYNOPSIS")
            usage.synopsis += ' ' + text;
        else if (section == "DESCRIPTION" && firstParagraph)
            usage.description += ' ' + text;
        else if (list && tagNext)
            list->append(text + " |");
        else if (list && !list->isEmpty())
            list->last() = (list->last() + ' ' + text).simplified();
        tagNext = false;
    }
    usage.synopsis = usage.synopsis.simplified().section(' ', 1);
    usage.description = usage.description.simplified();
    return usage;
}

Args commandLineOf(const QString& pid) {
    QFile cmdline("/proc/" + pid + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    Args args = cmdline.readAll().split('\0');
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// The processes whose parent is pid, each as its arguments after the program.
QList<QPair<pid_t, Args>> childrenOf(pid_t pid) {
    const Args parent = commandLineOf(QString::number(pid));
    QList<QPair<pid_t, Args>> children;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t child = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 2 || after[1].toLongLong() != pid)
            continue;
        const Args args = commandLineOf(entry);
        // Not yet the new program, still the parent's copy: looked at again later.
        if (args.isEmpty() || args == parent)
            continue;
        children.append({child, args.mid(1)});
    }
    return children;
}

// The values of every element or attribute of that name in an XML file.
QStringList xmlValues(const QString& path, const QString& element, const QString& attribute = {}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(cannot read %1)").arg(path)};
    QStringList values;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != element)
            continue;
        values << (attribute.isEmpty() ? xml.readElementText()
                                       : xml.attributes().value(attribute).toString());
    }
    if (xml.hasError())
        values << "(not well-formed: " + xml.errorString() + ")";
    return values;
}

} // namespace

class DesktopIntegrationTest : public QObject {
    Q_OBJECT
private slots:
    void windowsNameTheDesktopEntryAndShowTheOwnIcon();
    void metadataAgrees();
    void manPageMatchesHelp_data();
    void manPageMatchesHelp();
    void furtherFilesOpenInEditorsOfTheirOwn_data();
    void furtherFilesOpenInEditorsOfTheirOwn();
};

void DesktopIntegrationTest::windowsNameTheDesktopEntryAndShowTheOwnIcon() {
    applyDesktopIdentity();
    // The name the window system gets is that of the entry that is installed.
    QCOMPARE(QGuiApplication::desktopFileName(), desktopEntryName());
    QVERIFY(QFile::exists(dataDir() + "/" + desktopEntryName() + ".desktop"));
    // Drawn from the project's own picture, not from a theme's.
    const QImage shown = QApplication::windowIcon().pixmap(64).toImage();
    QVERIFY(!shown.isNull());
    const QImage own = QIcon(dataDir() + "/scrivlet.svg").pixmap(64).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
             own.convertToFormat(QImage::Format_ARGB32));
}

void DesktopIntegrationTest::metadataAgrees() {
    const QString data = dataDir();
    // The file types the entry opens are the ones defined, and the software
    // centre is told the same.
    QStringList defined = xmlValues(data + "/scrivlet-mime.xml", "mime-type", "type");
    QFile entry(data + "/scrivlet.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList opened;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n')) {
        if (line.startsWith("MimeType="))
            opened = line.mid(9).split(';', Qt::SkipEmptyParts);
    }
    QStringList told = xmlValues(data + "/io.github.scrivlet.Scrivlet.metainfo.xml", "mediatype");
    defined.sort();
    opened.sort();
    told.sort();
    QVERIFY(!defined.isEmpty());
    QCOMPARE(opened, defined);
    QCOMPARE(told, defined);
    // The metadata names the entry that is installed and the current release.
    QCOMPARE(xmlValues(data + "/io.github.scrivlet.Scrivlet.metainfo.xml", "launchable"),
             QStringList{desktopEntryName() + ".desktop"});
    QCOMPARE(xmlValues(data + "/io.github.scrivlet.Scrivlet.metainfo.xml", "release", "version")
                 .value(0),
             QStringLiteral(SCRIVLET_VERSION));
}

void DesktopIntegrationTest::manPageMatchesHelp_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("scrivlet") << "scrivlet";
    QTest::newRow("scrivlet-info") << "scrivlet-info";
    QTest::newRow("scrivlet-lsp") << "scrivlet-lsp";
}

void DesktopIntegrationTest::manPageMatchesHelp() {
    QFETCH(QString, program);
    QProcess process;
    process.start(programPath(program), {"--help"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const Usage help = parseHelp(QString::fromLocal8Bit(process.readAllStandardOutput()));
    QFile file(dataDir() + "/" + program + ".1");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Usage man = parseManPage(QString::fromUtf8(file.readAll()));
    QVERIFY(!help.options.isEmpty());
    QCOMPARE(man.synopsis, help.synopsis);
    QCOMPARE(man.description, help.description);
    QCOMPARE(man.options, help.options);
    QCOMPARE(man.arguments, help.arguments);
}

void DesktopIntegrationTest::furtherFilesOpenInEditorsOfTheirOwn_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<ArgLists>("editors");
    QTest::newRow("the first here, one editor each for the others")
        << Args{"a.vgs", "b.vgs", "c.vgs"} << ArgLists{{"--", "b.vgs"}, {"--", "c.vgs"}};
    QTest::newRow("names like options and bytes that are not UTF-8 stay files")
        << Args{"a.vgs", "-style", "--", "--help", "caf\xe9.vgs"}
        << ArgLists{{"--", "-style"}, {"--", "--help"}, {"--", "caf\xe9.vgs"}};
    QTest::newRow("after --, an option's name is the first file")
        << Args{"--", "--version", "b.vgs"} << ArgLists{{"--", "b.vgs"}};
    QTest::newRow("the same file twice opens twice")
        << Args{"a.vgs", "b.vgs", "b.vgs"} << ArgLists{{"--", "b.vgs"}, {"--", "b.vgs"}};
}

void DesktopIntegrationTest::furtherFilesOpenInEditorsOfTheirOwn() {
    QFETCH(Args, arguments);
    QFETCH(ArgLists, editors);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Started as bytes: QProcess would take the arguments as text. None of the
    // files exists, so the first window shows a message, which must not hold
    // the other editors back.
    ProcessLauncher launcher;
    launcher.procFileName = QFile::encodeName(programPath("scrivlet")).toStdString();
    for (const QByteArray& argument : arguments)
        launcher.procArguments.push_back(argument.toStdString());
    launcher.procCurrentDir = QFile::encodeName(dir.path()).toStdString();
    QVERIFY(launcher.start());
    const pid_t editor = launcher.lastPid();
    ArgLists seen;
    QList<pid_t> pids;
    const auto collect = [&] {
        seen.clear();
        pids.clear();
        for (const auto& [pid, args] : childrenOf(editor)) {
            pids << pid;
            seen << args;
        }
        return seen.size() >= editors.size();
    };
    const bool started = QTest::qWaitFor(collect, 30000);
    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
    ::kill(editor, SIGKILL);
    QVERIFY(started);
    ArgLists expected = editors;
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, expected);
}

QTEST_MAIN(DesktopIntegrationTest)
#include "tst_desktopintegration.moc"
