// scrivlet-lsp: the language server for Verdigan scripts, speaking the
// Language Server Protocol over standard input and output.
//
//   scrivlet-lsp [--stdio]
//   scrivlet-lsp --help | --version
//
// A thread reads standard input and reads each message as JSON, so that a
// long message never holds up the answers; the main thread handles the
// messages in order and writes the answers.
#include "server/languageserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int showHelpOrVersion(bool help) {
    if (!help) {
        std::cout << "scrivlet-lsp " << SCRIVLET_VERSION << '\n';
        return 0;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Answers an editor's questions about Verdigan scripts over the Language Server "
        "Protocol on standard input and output: the problems their declarations prove, "
        "go to definition, references, rename, completion and hover."));
    parser.addOptions({
        {QStringLiteral("stdio"), QStringLiteral("Talks over standard input and output (always).")},
        {QStringLiteral("help"), QStringLiteral("Shows this help and ends.")},
        {QStringLiteral("version"), QStringLiteral("Shows the version and ends.")},
    });
    std::cout << parser.helpText().toLocal8Bit().constData();
    return 0;
}

void writeAll(const QByteArray& bytes) {
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= size_t(written);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scrivlet-lsp"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCRIVLET_VERSION));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version")
            return showHelpOrVersion(arg == "--help");
        if (arg != "--stdio") {
            std::cerr << "scrivlet-lsp: unknown option " << arg
                      << "; usage: scrivlet-lsp [--stdio]\n";
            return 2;
        }
    }

    lsp::LanguageServer server;
    server.send = writeAll;
    server.exitRequested = [](int status) { QCoreApplication::exit(status); };

    std::thread reader([&server] {
        lsp::MessageFramer framer;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            framer.append(buffer, got);
            QByteArray body;
            QString error;
            lsp::MessageFramer::Result result;
            while ((result = framer.next(body, error)) != lsp::MessageFramer::Result::needMore) {
                lsp::ParsedMessage parsed;
                if (result == lsp::MessageFramer::Result::error) {
                    parsed.error = error;
                } else {
                    parsed = lsp::parseBody(body);
                    if (!parsed.error.isEmpty())
                        framer.giveBack(body);
                }
                QMetaObject::invokeMethod(
                    &server, [&server, parsed] { server.handle(parsed); }, Qt::QueuedConnection);
            }
        }
        // The client went away without "exit".
        QMetaObject::invokeMethod(
            &server, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    reader.detach();
    const int status = QCoreApplication::exec();
    // The reader may still wait on standard input: end without unwinding it.
    std::fflush(stdout);
    std::_Exit(status);
}
