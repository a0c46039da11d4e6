// The scrivlet-lsp program itself: its reading thread, its answers on
// standard output and the status it ends with.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

QByteArray framed(const QByteArray& body) {
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray request(int id, const char* method) {
    return framed("{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::number(id) + ",\"method\":\"" +
                  method + "\",\"params\":{}}");
}

QByteArray notification(const char* method) {
    return framed(QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"") + method + "\"}");
}

// The bodies of the framed messages in `bytes`, read as JSON objects.
QList<QJsonObject> messages(const QByteArray& bytes) {
    QList<QJsonObject> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype colon = bytes.indexOf(':', at);
        const qsizetype end = bytes.indexOf("\r\n\r\n", at);
        if (colon < 0 || end < 0)
            break;
        const int length = bytes.mid(colon + 1, end - colon - 1).trimmed().toInt();
        out.append(QJsonDocument::fromJson(bytes.mid(end + 4, length)).object());
        at = end + 4 + length;
    }
    return out;
}

} // namespace

class TestLspProcess : public QObject {
    Q_OBJECT
private slots:
    void endsWithTheProtocolsStatus_data();
    void endsWithTheProtocolsStatus();
};

void TestLspProcess::endsWithTheProtocolsStatus_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("closeInput");
    QTest::addColumn<int>("status");
    // The ids answered, in order; a negative one is an error with that code
    // and no id.
    QTest::addColumn<QList<int>>("answered");
    const QByteArray start = request(1, "initialize") + notification("initialized");
    QTest::newRow("shutdown then exit")
        << start + request(2, "shutdown") + notification("exit") << false << 0 << QList<int>{1, 2};
    QTest::newRow("exit without shutdown")
        << start + notification("exit") << false << 1 << QList<int>{1};
    QTest::newRow("input ends without exit") << start << true << 1 << QList<int>{1};
    QTest::newRow("bad input on the way")
        << start + framed("{\"id\": 5,") + "Content-Length: x\r\n\r\n" + request(2, "shutdown") +
               notification("exit")
        << false << 0 << QList<int>{1, -32700, -32700, 2};
}

void TestLspProcess::endsWithTheProtocolsStatus() {
    QFETCH(QByteArray, input);
    QFETCH(bool, closeInput);
    QFETCH(int, status);
    QFETCH(QList<int>, answered);
    QProcess process;
    process.start(QStringLiteral(SCRIVLET_LSP), {});
    QVERIFY(process.waitForStarted());
    process.write(input);
    if (closeInput)
        process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QList<int> seen;
    for (const QJsonObject& m : messages(process.readAllStandardOutput())) {
        if (m.contains("error") && m.value("id").isNull())
            seen << m.value("error")["code"].toInt();
        else
            seen << m.value("id").toInt();
    }
    QCOMPARE(seen, answered);
}

QTEST_GUILESS_MAIN(TestLspProcess)
#include "tst_lspprocess.moc"
