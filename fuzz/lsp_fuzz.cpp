// The language server's framing and message handling: whatever bytes arrive,
// in pieces of any size, after an opened document, every answer is one framed
// JSON-RPC object, each error carries a numeric code, and the server never
// crashes.
#include "server/languageserver.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

// Last: its check() macro would rewrite Qt's headers.
#include "fuzzcheck.h"

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "lsp_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray message(const char* json) {
    return lsp::frame(QByteArray(json));
}

void checkAnswer(const QByteArray& framed) {
    lsp::MessageFramer framer;
    framer.append(framed);
    QByteArray body;
    QString error;
    check(framer.next(body, error) == lsp::MessageFramer::Result::message);
    check(framer.next(body, error) == lsp::MessageFramer::Result::needMore || body.isEmpty());
    const QJsonDocument document = QJsonDocument::fromJson(body);
    check(document.isObject());
    const QJsonObject object = document.object();
    check(object.value(QStringLiteral("jsonrpc")) == QStringLiteral("2.0"));
    if (object.contains(QStringLiteral("error")))
        check(object.value(QStringLiteral("error"))
                  .toObject()
                  .value(QStringLiteral("code"))
                  .isDouble());
}

} // namespace

// The first byte gives the size of the pieces the rest arrives in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    application();
    lsp::LanguageServer server;
    server.setThreaded(false);
    server.send = checkAnswer;
    server.receive(
        message("{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{}}"));
    server.receive(message(
        "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{"
        "\"uri\":\"file:///fuzz/main.vgs\",\"version\":1,\"text\":\"global variable (1, "
        "score)\\r\\nscript, fight, who, begin\\n    variable (d\\u00e4mage)\\n    fight "
        "(score)\\nend\\n\"}}}"));
    const size_t piece = size_t(data[0]) + 1;
    for (size_t at = 1; at < size; at += piece)
        server.receive(QByteArray(reinterpret_cast<const char*>(data + at),
                                  qsizetype(std::min(piece, size - at))));
    return 0;
}
