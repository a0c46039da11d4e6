// The language server under a real client: headless Neovim with its built-in
// LSP client attached, on a copy of the bundled example.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TestNeovimClient : public QObject {
    Q_OBJECT
private slots:
    void diagnosticsDefinitionHoverAndRename();
};

void TestNeovimClient::diagnosticsDefinitionHoverAndRename() {
    const QString nvim = QStandardPaths::findExecutable(QStringLiteral("nvim"));
    if (nvim.isEmpty())
        QSKIP("nvim is not installed");
    QTemporaryDir dir;
    const QDir examples(QStringLiteral(SCRIVLET_SOURCE_DIR "/examples"));
    for (const QString& name : examples.entryList(QDir::Files))
        QVERIFY(QFile::copy(examples.filePath(name), dir.filePath(name)));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("cache")));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCRIVLET_LSP"), QStringLiteral(SCRIVLET_LSP));
    env.insert(QStringLiteral("SCRIVLET_RESULT"), dir.filePath(QStringLiteral("result.txt")));
    // Neovim's own log and state stay in the temporary directory.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), dir.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(env);
    process.start(nvim, {QStringLiteral("--headless"), QStringLiteral("--clean"),
                         QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("NONE"),
                         QStringLiteral("-u"), QStringLiteral("NONE"), QStringLiteral("-c"),
                         QStringLiteral("luafile ") + QStringLiteral(SCRIVLET_SOURCE_DIR) +
                             QStringLiteral("/tests/fixtures/neovim/attach.lua")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);

    QFile result(dir.filePath(QStringLiteral("result.txt")));
    QVERIFY2(result.open(QIODevice::ReadOnly), qPrintable(process.readAllStandardError()));
    QMultiMap<QString, QString> seen;
    for (const QByteArray& line : result.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            seen.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    QVERIFY2(!seen.contains(QStringLiteral("error")), qPrintable(seen.value("error")));
    QCOMPARE(sorted(seen.values(QStringLiteral("diagnostic"))),
             (QStringList{"11:8 Script definition fight shares its ID 7 with flee "
                          "(example.vgs line 13)",
                          "13:8 Script definition flee shares its ID 7 with fight "
                          "(example.vgs line 11)"}));
    QVERIFY2(seen.value(QStringLiteral("hover")).startsWith(QStringLiteral("### variable\\n")),
             qPrintable(seen.value(QStringLiteral("hover"))));
    // Row 8, byte column 8 of the include: the script's name in its header.
    QCOMPARE(seen.value(QStringLiteral("definition")), QStringLiteral("lib.vgi:8:8"));
    QCOMPARE(seen.value(QStringLiteral("renamed")), QStringLiteral("    show points (score)"));
    QCOMPARE(sorted(seen.values(QStringLiteral("include"))),
             (QStringList{"define script (20, show points, 1, 0)",
                          "script, show points, value, begin"}));
}

QTEST_GUILESS_MAIN(TestNeovimClient)
#include "tst_neovimclient.moc"
