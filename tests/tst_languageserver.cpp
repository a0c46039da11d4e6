#include "server/languageserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using lsp::LanguageServer;

namespace {

// The client side of an in-process conversation: what the server sends is
// unframed again and kept.
class Client {
public:
    Client() {
        server.send = [this](const QByteArray& bytes) {
            framer.append(bytes);
            QByteArray body;
            QString error;
            while (framer.next(body, error) == lsp::MessageFramer::Result::message)
                received.append(QJsonDocument::fromJson(body).object());
        };
        server.exitRequested = [this](int status) { exitStatus = status; };
    }

    void sendRaw(const QByteArray& bytes) { server.receive(bytes); }
    void send(const QJsonObject& message) {
        QJsonObject full = message;
        full.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        sendRaw(lsp::frame(QJsonDocument(full).toJson(QJsonDocument::Compact)));
    }
    int request(const QString& method, const QJsonObject& params) {
        const int id = ++lastId;
        send({{"id", id}, {"method", method}, {"params", params}});
        return id;
    }
    void notify(const QString& method, const QJsonObject& params) {
        send({{"method", method}, {"params", params}});
    }
    // The answer to request `id`, waited for.
    const QJsonObject response(const QJsonValue& id) {
        QJsonObject found;
        const bool got = QTest::qWaitFor(
            [&] {
                for (const QJsonObject& m : received)
                    if (!m.contains("method") && m.value("id") == id) {
                        found = m;
                        return true;
                    }
                return false;
            },
            60000);
        if (!got)
            qWarning() << "no answer to" << id;
        return found;
    }
    QJsonValue call(const QString& method, const QJsonObject& params) {
        return response(request(method, params)).value("result");
    }
    // The latest diagnostics published for `uri` once `ready` holds for them.
    const QJsonArray diagnostics(const QString& uri,
                                 const std::function<bool(const QJsonArray&)>& ready = {}) {
        QJsonArray found;
        (void)QTest::qWaitFor(
            [&] {
                server.waitForBuilds();
                for (int i = received.size() - 1; i >= 0; --i) {
                    const QJsonObject& m = received[i];
                    if (m.value("method") == "textDocument/publishDiagnostics" &&
                        m.value("params")["uri"] == uri) {
                        found = m.value("params")["diagnostics"].toArray();
                        return !ready || ready(found);
                    }
                }
                return false;
            },
            60000);
        return found;
    }
    void initialize(const QJsonObject& params = {}) {
        QVERIFY(call("initialize", params).isObject());
        notify("initialized", {});
    }
    void open(const QString& uri, const QString& text) {
        notify("textDocument/didOpen",
               {{"textDocument",
                 QJsonObject{
                     {"uri", uri}, {"languageId", "verdigan"}, {"version", 1}, {"text", text}}}});
    }

    LanguageServer server;
    lsp::MessageFramer framer;
    QList<QJsonObject> received;
    int lastId = 0;
    int exitStatus = -1;
};

QJsonObject at(const QString& uri, int line, int character) {
    return {{"textDocument", QJsonObject{{"uri", uri}}},
            {"position", QJsonObject{{"line", line}, {"character", character}}}};
}

QString rangeText(const QJsonValue& range) {
    return QStringLiteral("%1:%2-%3:%4")
        .arg(range["start"]["line"].toInt())
        .arg(range["start"]["character"].toInt())
        .arg(range["end"]["line"].toInt())
        .arg(range["end"]["character"].toInt());
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

const QString kMainUri = QStringLiteral("file:///nowhere/main.vgs");
const QString kBigUri = QStringLiteral("file:///nowhere/big.vgs");

// A script that takes its model a while to build: globals g0 to g99999,
// each with its number as its ID.
QString bigScript() {
    QString big;
    for (int i = 0; i < 100000; ++i)
        big += QStringLiteral("global variable (%1, g%1)\n").arg(i);
    return big;
}

} // namespace

class TestLanguageServer : public QObject {
    Q_OBJECT
private slots:
    void lifecycle_data();
    void lifecycle();
    void badInput_data();
    void badInput();
    void positionEncodings_data();
    void positionEncodings();
    void includesFromDiskUnlessOpen();
    void settingsFromTheClient();
    void answersOverTheProtocol();
    void renameAcrossIncludes();
    void includeProblemsGoWithTheInclude();
    void problemsBeyondAThousandAreCounted();
    void waitingRequestsCancelledAndOthersAnswered();
    void changesDuringABuildSupersedeIt();
};

void TestLanguageServer::lifecycle_data() {
    QTest::addColumn<bool>("shutdownFirst");
    QTest::addColumn<int>("status");
    QTest::newRow("shutdown then exit") << true << 0;
    QTest::newRow("exit alone") << false << 1;
}

void TestLanguageServer::lifecycle() {
    QFETCH(bool, shutdownFirst);
    QFETCH(int, status);
    Client client;
    QCOMPARE(
        client.response(client.request("textDocument/hover", at(kMainUri, 0, 0)))["error"]["code"]
            .toInt(),
        int(lsp::kServerNotInitialized));
    client.initialize();
    QCOMPARE(client.response(client.request("initialize", {}))["error"]["code"].toInt(),
             int(lsp::kInvalidRequest));
    if (shutdownFirst) {
        const QJsonObject answer = client.response(client.request("shutdown", {}));
        QVERIFY(answer.contains("result"));
        QVERIFY(answer["result"].isNull());
        QCOMPARE(
            client.response(client.request("workspace/symbol", {{"query", ""}}))["error"]["code"]
                .toInt(),
            int(lsp::kInvalidRequest));
    }
    QCOMPARE(client.exitStatus, -1);
    client.notify("exit", {});
    QCOMPARE(client.exitStatus, status);
}

void TestLanguageServer::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    const auto framed = [](const QByteArray& body) { return lsp::frame(body); };
    QTest::newRow("malformed JSON") << framed("{\"id\": 1, \"method\":") << int(lsp::kParseError);
    QTest::newRow("not an object") << framed("[1, 2]") << int(lsp::kInvalidRequest);
    QTest::newRow("invalid UTF-8 in a document")
        << framed("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{"
                  "\"textDocument\":{\"uri\":\"file:///x.vgs\",\"text\":\"a\xff\xfe\"}}}")
        << int(lsp::kParseError);
    QTest::newRow("Content-Length too short")
        << QByteArray("Content-Length: 5\r\n\r\n{\"id\":7,\"method\":\"shutdown\"}")
        << int(lsp::kParseError);
    QTest::newRow("Content-Length too long")
        << QByteArray("Content-Length: 40\r\n\r\n{\"id\":7}") << int(lsp::kParseError);
    QTest::newRow("Content-Length not a number")
        << QByteArray("Content-Length: twelve\r\n\r\n{}") << int(lsp::kParseError);
    QTest::newRow("no Content-Length")
        << QByteArray("Content-Type: x\r\n\r\n{}") << int(lsp::kParseError);
    QTest::newRow("unknown method")
        << framed("{\"jsonrpc\":\"2.0\",\"id\":\"u\",\"method\":\"textDocument/unknown\"}")
        << int(lsp::kMethodNotFound);
    QTest::newRow("id of the wrong type")
        << framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}")
        << int(lsp::kInvalidRequest);
    QTest::newRow("parameters not an object")
        << framed("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":5}")
        << int(lsp::kInvalidParams);
    QTest::newRow("document not open")
        << framed("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":{"
                  "\"textDocument\":{\"uri\":\"file:///closed.vgs\"},\"position\":{\"line\":0,"
                  "\"character\":0}}}")
        << int(lsp::kInvalidParams);
    QTest::newRow("position past the end")
        << framed(
               "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":{"
               "\"textDocument\":{\"uri\":\"file:///nowhere/main.vgs\"},\"position\":{\"line\":9,"
               "\"character\":0}}}")
        << int(lsp::kInvalidParams);
    QTest::newRow("negative character")
        << framed(
               "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":{"
               "\"textDocument\":{\"uri\":\"file:///nowhere/main.vgs\"},\"position\":{\"line\":0,"
               "\"character\":-1}}}")
        << int(lsp::kInvalidParams);
}

// Each fault gets its error, and the next message is still answered.
void TestLanguageServer::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    Client client;
    client.initialize();
    client.open(kMainUri, "global variable (1, x)\n");
    client.diagnostics(kMainUri);
    const int before = client.received.size();
    client.sendRaw(bytes);
    const int id = client.request("workspace/symbol", {{"query", "x"}});
    const QJsonObject answer = client.response(id);
    QCOMPARE(answer["result"].toArray().size(), 1);
    QList<int> codes;
    for (int i = before; i < client.received.size(); ++i)
        if (client.received[i].contains("error"))
            codes << client.received.at(i)["error"]["code"].toInt();
    QCOMPARE(codes.value(0), code);
}

void TestLanguageServer::positionEncodings_data() {
    QTest::addColumn<QJsonArray>("offered");
    QTest::addColumn<QString>("chosen");
    // Columns of the name "ä𝄞b" on its lines, which end in CR LF: 2 + 4 + 1
    // bytes, 1 + 2 + 1 UTF-16 units.
    QTest::addColumn<int>("declaredStart");
    QTest::addColumn<int>("declaredEnd");
    QTest::addColumn<int>("usedAt");
    QTest::addColumn<int>("afterName");
    QTest::newRow("utf-16 by default") << QJsonArray{} << "utf-16" << 20 << 24 << 17 << 24;
    QTest::newRow("utf-16 when utf-8 is not offered")
        << QJsonArray{"utf-32", "utf-16"} << "utf-16" << 20 << 24 << 17 << 24;
    QTest::newRow("utf-8 when offered")
        << QJsonArray{"utf-16", "utf-8"} << "utf-8" << 20 << 27 << 19 << 27;
}

void TestLanguageServer::positionEncodings() {
    QFETCH(QJsonArray, offered);
    QFETCH(QString, chosen);
    QFETCH(int, declaredStart);
    QFETCH(int, declaredEnd);
    QFETCH(int, usedAt);
    QFETCH(int, afterName);
    Client client;
    const QJsonValue result = client.call(
        "initialize",
        {{"capabilities", QJsonObject{{"general", QJsonObject{{"positionEncodings", offered}}}}}});
    QCOMPARE(result["capabilities"]["positionEncoding"].toString(), chosen);
    // The use on line 2 follows letters beyond ASCII.
    client.open(kMainUri, QString::fromUtf8("global variable (1, ä𝄞b)\r\n"
                                            "# é\r\n"
                                            "setvariable (ü, ä𝄞b)\r\n"));
    const QJsonArray places =
        client.call("textDocument/definition", at(kMainUri, 2, usedAt)).toArray();
    QCOMPARE(places.size(), 1);
    QCOMPARE(rangeText(places[0]["range"]),
             QStringLiteral("0:%1-0:%2").arg(declaredStart).arg(declaredEnd));

    // An edit placed by those columns: a second global with the same ID
    // written right after the name's declaration.
    client.notify(
        "textDocument/didChange",
        {{"textDocument", QJsonObject{{"uri", kMainUri}, {"version", 2}}},
         {"contentChanges",
          QJsonArray{QJsonObject{
              {"range", QJsonObject{{"start", QJsonObject{{"line", 0}, {"character", afterName}}},
                                    {"end", QJsonObject{{"line", 0}, {"character", afterName}}}}},
              {"text", ", 1, ö"}}}}});
    const QJsonArray problems =
        client.diagnostics(kMainUri, [](const QJsonArray& d) { return d.size() == 2; });
    QCOMPARE(problems.size(), 2);
    QCOMPARE(rangeText(problems.at(1)["range"]),
             QStringLiteral("0:%1-0:%2")
                 .arg(afterName + 5)
                 .arg(afterName + 5 + (chosen == "utf-8" ? 2 : 1)));
    QCOMPARE(problems.at(0)["relatedInformation"][0]["location"]["uri"].toString(), kMainUri);
}

void TestLanguageServer::includesFromDiskUnlessOpen() {
    QTemporaryDir dir;
    write(dir.filePath("main.vgs"), "include, Lib.VGI\r\nglobal variable (3, score)\r\n");
    write(dir.filePath("lib.vgi"), "global variable (3, top)\n");
    const QString mainUri = QUrl::fromLocalFile(dir.filePath("main.vgs")).toString();
    const QString libUri = QUrl::fromLocalFile(dir.filePath("lib.vgi")).toString();
    Client client;
    client.initialize();
    client.open(mainUri, "include, Lib.VGI\r\nglobal variable (3, score)\r\n");
    QJsonArray problems = client.diagnostics(mainUri);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0)["relatedInformation"][0]["location"]["uri"].toString(), libUri);
    QCOMPARE(client.diagnostics(libUri).size(), 1);

    // Opened and changed in the client, the include is read from there.
    client.open(libUri, "global variable (4, top)\n");
    problems = client.diagnostics(mainUri, [](const QJsonArray& d) { return d.isEmpty(); });
    QVERIFY(problems.isEmpty());
    // Closed again: the disk's copy counts once more.
    client.notify("textDocument/didClose", {{"textDocument", QJsonObject{{"uri", libUri}}}});
    problems = client.diagnostics(mainUri, [](const QJsonArray& d) { return d.size() == 1; });
    QCOMPARE(problems.size(), 1);

    // Saved anew on disk, the include is read again when a document is saved.
    write(dir.filePath("lib.vgi"), "global variable (4, top)\n");
    client.notify("textDocument/didSave", {{"textDocument", QJsonObject{{"uri", mainUri}}}});
    problems = client.diagnostics(mainUri, [](const QJsonArray& d) { return d.isEmpty(); });
    QVERIFY(problems.isEmpty());

    // A missing include, typed as a change of the whole text, is reported at
    // its name.
    client.notify("textDocument/didChange",
                  {{"textDocument", QJsonObject{{"uri", mainUri}, {"version", 2}}},
                   {"contentChanges", QJsonArray{QJsonObject{{"text", "include, gone.vgi\n"}}}}});
    problems = client.diagnostics(mainUri, [](const QJsonArray& d) {
        return d.size() == 1 && d[0]["message"].toString().startsWith("Include");
    });
    QCOMPARE(problems.at(0)["message"].toString(),
             QStringLiteral("Include file not found: gone.vgi"));
    QCOMPARE(rangeText(problems.at(0)["range"]), QStringLiteral("0:9-0:17"));
}

void TestLanguageServer::settingsFromTheClient() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("inc"));
    QVERIFY(QDir(dir.path()).mkpath("help"));
    write(dir.filePath("inc/Shared.vgi"), "global variable (5, shared)\n");
    write(dir.filePath("help/CmdReference.html"),
          "<a name=\"about-wait\"></a>\n<p>Waits.</p>\n<hr>\n");
    const QString mainUri = QUrl::fromLocalFile(dir.filePath("main.vgs")).toString();
    Client client;
    client.initialize({{"initializationOptions", QJsonObject{{"incloc", dir.filePath("inc")}}}});
    QCOMPARE(client.server.settings().includeDirectory, dir.filePath("inc/").toStdString());
    client.open(mainUri, "include, shared.vgi\nglobal variable (5, mine)\nwait (1)\n");
    const auto first = [](const char* start) {
        return [start](const QJsonArray& d) {
            return d.size() == 1 && d[0]["message"].toString().startsWith(start);
        };
    };
    QCOMPARE(
        client.diagnostics(mainUri, first("Global"))[0]["message"].toString(),
        QStringLiteral("Global variable mine shares its ID 5 with shared (Shared.vgi line 1)"));
    QVERIFY(client.call("textDocument/hover", at(mainUri, 2, 1)).isNull());

    client.notify("workspace/didChangeConfiguration",
                  {{"settings",
                    QJsonObject{{"scrivlet", QJsonObject{{"incloc", ""},
                                                         {"helpfiles", dir.filePath("help")}}}}}});
    QCOMPARE(client.diagnostics(mainUri, first("Include"))[0]["message"].toString(),
             QStringLiteral("Include file not found: shared.vgi"));
    const QJsonValue hover = client.call("textDocument/hover", at(mainUri, 2, 1));
    QCOMPARE(hover["contents"]["kind"].toString(), QStringLiteral("markdown"));
    QCOMPARE(hover["contents"]["value"].toString(), QStringLiteral("Waits."));
    // The reference's items are offered beside the declared names.
    const QJsonArray items =
        client.call("textDocument/completion", at(mainUri, 2, 2))["items"].toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]["label"].toString(), QStringLiteral("wait"));
    QCOMPARE(items[0]["kind"].toInt(), 14);
}

void TestLanguageServer::answersOverTheProtocol() {
    Client client;
    client.initialize();
    client.open(kMainUri, "define constant (10, max hp)\n"
                          "global variable (1, score)\n"
                          "script, fight, who, where, begin\n"
                          "    variable (damage)\n"
                          "    setvariable (damage, max hp)\n"
                          "    fight (score, \n"
                          "end\n");
    QCOMPARE(client.call("textDocument/hover", at(kMainUri, 4, 26))["contents"]["value"].toString(),
             QStringLiteral("constant max hp = 10 (main.vgs line 1)"));

    const QJsonArray highlights =
        client.call("textDocument/documentHighlight", at(kMainUri, 3, 15)).toArray();
    QCOMPARE(highlights.size(), 2);
    QCOMPARE(highlights[0]["kind"].toInt(), 3);
    QCOMPARE(rangeText(highlights[1]["range"]), QStringLiteral("4:17-4:23"));

    const QJsonObject references{{"textDocument", QJsonObject{{"uri", kMainUri}}},
                                 {"position", QJsonObject{{"line", 1}, {"character", 21}}},
                                 {"context", QJsonObject{{"includeDeclaration", false}}}};
    const QJsonArray uses = client.call("textDocument/references", references).toArray();
    QCOMPARE(uses.size(), 1);
    QCOMPARE(rangeText(uses[0]["range"]), QStringLiteral("5:11-5:16"));

    // The name typed with a blank is replaced whole.
    client.notify("textDocument/didChange",
                  {{"textDocument", QJsonObject{{"uri", kMainUri}, {"version", 2}}},
                   {"contentChanges",
                    QJsonArray{QJsonObject{
                        {"range", QJsonObject{{"start", QJsonObject{{"line", 6}, {"character", 0}}},
                                              {"end", QJsonObject{{"line", 6}, {"character", 0}}}}},
                        {"text", "    Max H\n"}}}}});
    const QJsonArray items =
        client.call("textDocument/completion", at(kMainUri, 6, 9))["items"].toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]["label"].toString(), QStringLiteral("max hp"));
    QCOMPARE(items[0]["kind"].toInt(), 21);
    QCOMPARE(rangeText(items[0]["textEdit"]["range"]), QStringLiteral("6:4-6:9"));

    const QJsonValue signature = client.call("textDocument/signatureHelp", at(kMainUri, 5, 18));
    QCOMPARE(signature["signatures"][0]["label"].toString(), QStringLiteral("fight(who, where)"));
    QCOMPARE(signature["activeParameter"].toInt(), 1);

    const QJsonArray symbols =
        client
            .call("textDocument/documentSymbol", {{"textDocument", QJsonObject{{"uri", kMainUri}}}})
            .toArray();
    QStringList tree;
    for (const QJsonValue& s : symbols) {
        QStringList children;
        for (const QJsonValue& c : s["children"].toArray())
            children << c["name"].toString();
        tree << s["name"].toString() + "(" + children.join(",") + ")" + rangeText(s["range"]);
    }
    QCOMPARE(tree, (QStringList{"max hp()0:21-0:27", "score()1:20-1:25",
                                "fight(who,where,damage)2:0-8:0"}));
    QCOMPARE(client.call("workspace/symbol", {{"query", "SCO"}}).toArray().size(), 1);
}

void TestLanguageServer::renameAcrossIncludes() {
    QTemporaryDir dir;
    write(dir.filePath("lib.vgi"),
          "script, show score, value, begin\nend\nglobal variable (3, top)\n");
    const QString mainUri = QUrl::fromLocalFile(dir.filePath("main.vgs")).toString();
    const QString libUri = QUrl::fromLocalFile(dir.filePath("lib.vgi")).toString();
    Client client;
    client.initialize();
    client.open(mainUri, "include, lib.vgi\nshow score (1)\n");
    QCOMPARE(rangeText(client.call("textDocument/prepareRename", at(mainUri, 1, 2))),
             QStringLiteral("1:0-1:10"));
    QJsonObject params = at(mainUri, 1, 2);
    params.insert("newName", "tally");
    const QJsonObject changes = client.call("textDocument/rename", params)["changes"].toObject();
    QCOMPARE(changes.keys(), (QStringList{libUri, mainUri}));
    QCOMPARE(rangeText(changes[libUri][0]["range"]), QStringLiteral("0:8-0:18"));
    QCOMPARE(changes[mainUri][0]["newText"].toString(), QStringLiteral("tally"));

    const QJsonArray symbols = client.call("workspace/symbol", {{"query", "TOP"}}).toArray();
    QCOMPARE(symbols.size(), 1);
    QCOMPARE(symbols[0]["location"]["uri"].toString(), libUri);

    params.insert("newName", "Top");
    const QJsonObject refused = client.response(client.request("textDocument/rename", params));
    QCOMPARE(refused["error"]["code"].toInt(), int(lsp::kRequestFailed));
    QCOMPARE(
        refused["error"]["message"].toString(),
        QStringLiteral("Cannot rename to \"Top\": a global variable top is already declared in "
                       "lib.vgi at line 3."));
}

// The problems reported in an include are cleared once no open document
// includes it: the include line removed, or the document closed.
void TestLanguageServer::includeProblemsGoWithTheInclude() {
    QTemporaryDir dir;
    write(dir.filePath("lib.vgi"), "global variable (3, top)\n");
    const QString mainUri = QUrl::fromLocalFile(dir.filePath("main.vgs")).toString();
    const QString libUri = QUrl::fromLocalFile(dir.filePath("lib.vgi")).toString();
    const QString including = "include, lib.vgi\nglobal variable (3, score)\n";
    Client client;
    client.initialize();
    const auto setText = [&](int version, const QString& text) {
        client.notify("textDocument/didChange",
                      {{"textDocument", QJsonObject{{"uri", mainUri}, {"version", version}}},
                       {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}});
    };
    const auto count = [](int n) { return [n](const QJsonArray& d) { return d.size() == n; }; };
    client.open(mainUri, including);
    QCOMPARE(client.diagnostics(libUri, count(1)).size(), 1);
    setText(2, "global variable (3, score)\n");
    QCOMPARE(client.diagnostics(libUri, count(0)).size(), 0);
    setText(3, including);
    QCOMPARE(client.diagnostics(libUri, count(1)).size(), 1);
    client.notify("textDocument/didClose", {{"textDocument", QJsonObject{{"uri", mainUri}}}});
    QCOMPARE(client.diagnostics(libUri, count(0)).size(), 0);
}

void TestLanguageServer::problemsBeyondAThousandAreCounted() {
    QString text;
    for (int i = 0; i < 1200; ++i)
        text += QStringLiteral("global variable (1, g%1)\n").arg(i);
    Client client;
    client.initialize();
    client.open(kMainUri, text);
    const QJsonArray problems = client.diagnostics(kMainUri);
    QCOMPARE(problems.size(), 1001);
    QCOMPARE(problems[999]["range"]["start"]["line"].toInt(), 999);
    QCOMPARE(problems[1000]["message"].toString(),
             QStringLiteral("200 more problems in this file are not listed"));
    QCOMPARE(problems[1000]["severity"].toInt(), 3);
    QCOMPARE(rangeText(problems[1000]["range"]), QStringLiteral("1000:20-1000:25"));
}

// A request about a document waits for its model; others go on meanwhile,
// and a waiting one can be cancelled.
void TestLanguageServer::waitingRequestsCancelledAndOthersAnswered() {
    Client client;
    client.initialize();
    client.open(kBigUri, bigScript());
    const int waiting = client.request("textDocument/hover", at(kBigUri, 1, 21));
    const int cancelled = client.request("textDocument/definition", at(kBigUri, 1, 21));
    client.notify("$/cancelRequest", {{"id", cancelled}});
    QCOMPARE(client.received.constLast()["id"].toInt(), cancelled);
    QCOMPARE(client.received.constLast()["error"]["code"].toInt(), int(lsp::kRequestCancelled));
    const int other = client.request("workspace/symbol", {{"query", "nothing"}});
    QCOMPARE(client.received.constLast()["id"].toInt(), other);
    QCOMPARE(client.response(waiting)["result"]["contents"]["value"].toString(),
             QStringLiteral("global variable g1, ID 1 (big.vgs line 2)"));
}

// Changes that arrive while a build of the document runs are all applied, in
// order; what is answered and published is the last text's.
void TestLanguageServer::changesDuringABuildSupersedeIt() {
    Client client;
    client.initialize();
    client.open(kBigUri, bigScript());
    const auto change = [&](int version, int line, int from, int to, const QString& text) {
        client.notify(
            "textDocument/didChange",
            {{"textDocument", QJsonObject{{"uri", kBigUri}, {"version", version}}},
             {"contentChanges",
              QJsonArray{QJsonObject{
                  {"range", QJsonObject{{"start", QJsonObject{{"line", line}, {"character", from}}},
                                        {"end", QJsonObject{{"line", line}, {"character", to}}}}},
                  {"text", text}}}}});
    };
    change(2, 0, 0, 0, "global variable (5, twin)\n");
    const int hover = client.request("textDocument/hover", at(kBigUri, 0, 21));
    change(3, 0, 17, 18, "100005");
    change(4, 0, 17, 23, "9");
    QCOMPARE(client.response(hover)["result"]["contents"]["value"].toString(),
             QStringLiteral("global variable twin, ID 9 (big.vgs line 1)"));
    const QJsonArray problems =
        client.diagnostics(kBigUri, [](const QJsonArray& d) { return d.size() == 2; });
    QStringList messages;
    for (const QJsonValue& d : problems)
        messages << rangeText(d["range"]) + " " + d["message"].toString();
    messages.sort();
    QCOMPARE(
        messages,
        (QStringList{"0:20-0:24 Global variable twin shares its ID 9 with g9 (big.vgs line 11)",
                     "10:20-10:22 Global variable g9 shares its ID 9 with twin (big.vgs "
                     "line 1)"}));
    for (const QJsonObject& m : client.received)
        if (m.value("method") == "textDocument/publishDiagnostics" &&
            m.value("params")["uri"] == kBigUri)
            QCOMPARE(m.value("params")["version"].toInt(), 4);
}

QTEST_GUILESS_MAIN(TestLanguageServer)
#include "tst_languageserver.moc"
