// The language server's figures: fresh diagnostics after a change to a 1 MB
// script with twenty includes, against re-scanning the same files with
// scrivlet-info in the same run; and the longest the server keeps another
// document's answer waiting while a 100 MB script is opened and edited.
#include "arenascript.h"
#include "benchutil.h"

#include "platform/filesystem.h"
#include "server/languageserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kIncludes = 20;

// About 40 bytes a line, a declaration every few lines; the IDs of each file
// start at `firstId`, so that only the one planted problem is reported.
std::string generateScript(size_t bytes, const std::string& prefix, int firstId, int includes) {
    std::string out;
    out.reserve(bytes + 512);
    bench::appendIncludes(out, includes);
    for (int n = 0; out.size() < bytes; ++n)
        bench::appendArenaBlock(out, prefix + std::to_string(n), n % 97,
                                std::to_string(firstId + n));
    return out;
}

void writeFile(const QString& path, const std::string& text) {
    QString why;
    if (!fsys::writeWholeFile(QFile::encodeName(path).toStdString(), text, &why))
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(why));
}

QByteArray framed(const QJsonObject& message) {
    QJsonObject full = message;
    full.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    return lsp::frame(QJsonDocument(full).toJson(QJsonDocument::Compact));
}

QJsonObject insertion(const QString& uri, int version, int line, const QString& text) {
    const QJsonObject at{{"line", line}, {"character", 0}};
    return {{"method", "textDocument/didChange"},
            {"params",
             QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                         {"contentChanges",
                          QJsonArray{QJsonObject{{"range", QJsonObject{{"start", at}, {"end", at}}},
                                                 {"text", text}}}}}}};
}

QJsonObject opening(const QString& uri, const std::string& text) {
    return {{"method", "textDocument/didOpen"},
            {"params",
             QJsonObject{{"textDocument", QJsonObject{{"uri", uri},
                                                      {"languageId", "verdigan"},
                                                      {"version", 1},
                                                      {"text", QString::fromStdString(text)}}}}}};
}

void diagnosticsBench() {
    QTemporaryDir dir;
    const std::string main = generateScript(1000000, "m", 0, kIncludes);
    writeFile(dir.filePath("main.vgs"), main);
    size_t bytes = main.size();
    for (int i = 0; i < kIncludes; ++i) {
        const std::string include =
            generateScript(50000, "i" + std::to_string(i) + "_", (i + 1) * 100000, 0);
        writeFile(dir.filePath(QStringLiteral("inc%1.vgi").arg(i)), include);
        bytes += include.size();
    }
    const QString uri = QUrl::fromLocalFile(dir.filePath("main.vgs")).toString();

    lsp::LanguageServer server;
    int publishedVersion = -1;
    int problems = -1;
    server.send = [&](const QByteArray& bytes) {
        if (!bytes.contains("publishDiagnostics"))
            return;
        const QJsonObject params = QJsonDocument::fromJson(bytes.mid(bytes.indexOf("\r\n\r\n") + 4))
                                       .object()
                                       .value(QStringLiteral("params"))
                                       .toObject();
        if (params.value(QStringLiteral("uri")).toString() != uri)
            return;
        publishedVersion = params.value(QStringLiteral("version")).toInt();
        problems = int(params.value(QStringLiteral("diagnostics")).toArray().size());
    };
    const auto waitForVersion = [&](int version) {
        while (publishedVersion != version)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    server.receive(framed({{"id", 1}, {"method", "initialize"}, {"params", QJsonObject{}}}));
    server.receive(framed(opening(uri, main)));
    waitForVersion(1);

    // Each change inserts a line after the includes: alternately a comment
    // and a global that shares its ID with the first one.
    int version = 1;
    const QString scrivletInfo = QStringLiteral(SCRIVLET_INFO);
    const auto [change, rescan] = bench::timeMediansInTurn(
        9,
        [&] {
            ++version;
            const QString text = version % 2 ? QStringLiteral("global variable (0, twin)\r\n")
                                             : QStringLiteral("# a comment\r\n");
            server.receive(framed(insertion(uri, version, kIncludes, text)));
            waitForVersion(version);
        },
        [&] {
            QProcess info;
            info.start(scrivletInfo, {QStringLiteral("--conflicts"), dir.filePath("main.vgs")});
            info.waitForFinished(-1);
        });
    std::fprintf(stderr, "lsp: %zu bytes, %d includes, %d problems after the last change\n", bytes,
                 kIncludes, problems);
    bench::row("diagnostics after a change vs scrivlet-info",
               std::to_string(main.size() / 1000000) + " MB, " + std::to_string(kIncludes) +
                   " includes",
               change, rescan, 0, 50);
}

// While the big script's models are built in the background, each change to
// it is taken in and a hover over a small document is answered: the longest
// of those waits is what a user of the small one meets.
void bigDocumentBench() {
    const std::string big = generateScript(100000000, "b", 0, 0);
    const QString bigUri = QStringLiteral("file:///bench/big.vgs");
    const QString smallUri = QStringLiteral("file:///bench/small.vgs");
    lsp::LanguageServer server;
    QByteArray lastAnswer;
    server.send = [&](const QByteArray& bytes) {
        if (bytes.contains("\"result\""))
            lastAnswer = bytes;
    };
    const auto answerTime = [&](const QJsonObject& request) {
        lastAnswer.clear();
        const double t0 = bench::nowMs();
        server.receive(framed(request));
        while (lastAnswer.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return bench::nowMs() - t0;
    };
    answerTime({{"id", 1}, {"method", "initialize"}, {"params", QJsonObject{}}});
    server.receive(framed(opening(smallUri, "global variable (1, score)\nwait (score)\n")));
    const QJsonObject hover{
        {"id", 2},
        {"method", "textDocument/hover"},
        {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", smallUri}}},
                               {"position", QJsonObject{{"line", 1}, {"character", 7}}}}}};
    answerTime(hover);

    // The program reads each message as JSON in a thread of its own; what
    // the server's thread does with it is timed.
    const lsp::ParsedMessage open =
        lsp::parseBody(QJsonDocument(opening(bigUri, big)).toJson(QJsonDocument::Compact));
    std::vector<double> waits;
    double t0 = bench::nowMs();
    server.handle(open);
    waits.push_back(bench::nowMs() - t0);
    for (int version = 2; version < 40; ++version) {
        t0 = bench::nowMs();
        server.receive(framed(insertion(bigUri, version, version * 1000, "# typed\n")));
        waits.push_back(bench::nowMs() - t0);
        waits.push_back(answerTime(hover));
        // Let the builds run a while, as between keystrokes; what the
        // server does when they end holds up the next answer too.
        const double pause = bench::nowMs();
        while (bench::nowMs() - pause < 30) {
            const double busy = bench::nowMs();
            QCoreApplication::processEvents();
            waits.push_back(bench::nowMs() - busy);
        }
    }
    server.waitForBuilds();
    std::fprintf(stderr, "big: %zu bytes, %zu waits, median %.1f ms\n", big.size(), waits.size(),
                 bench::median(waits));
    bench::row("longest wait for an answer while a script is edited",
               std::to_string(big.size() / 1000000) + " MB",
               *std::max_element(waits.begin(), waits.end()), 0, 0, 100);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    diagnosticsBench();
    bigDocumentBench();
    return 0;
}
