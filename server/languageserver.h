// The language server: the protocol's messages over the script model. It
// keeps the open documents, builds a model for each in a worker thread after
// every change (a newer change cancels the build it makes stale), and answers
// a request about a document once its model is up to date, so that answers
// to other requests never wait for a long build.
#pragma once

#include "logic/analysis/scriptmodel.h"
#include "server/documenttext.h"
#include "server/framing.h"
#include "server/positions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lsp {

// Error codes of JSON-RPC and of the protocol.
enum ErrorCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    kServerNotInitialized = -32002,
    kRequestFailed = -32803,
    kRequestCancelled = -32800,
};

// A body read as JSON, or why it could not be (read off the main thread by
// the program, inside receive() by tests).
struct ParsedMessage {
    QJsonDocument document;
    QString error; // empty when the body is JSON
    // The text of a document being opened, already in the server's form:
    // a big one takes longer to convert than an answer may wait.
    std::shared_ptr<DocumentText> openedText;
};
ParsedMessage parseBody(const QByteArray& body);

// The settings a client gives: the include directory ("incloc") and the
// directory of the command reference ("helpfiles"), each empty for the
// current directory or ending in a separator once read.
struct ServerSettings {
    std::string includeDirectory;
    std::string helpDirectory;
};

// The problems found in one file of a build, ready to send.
struct FileDiagnostics {
    std::string path;
    QJsonArray diagnostics;
};

class LanguageServer : public QObject {
    Q_OBJECT
public:
    explicit LanguageServer(QObject* parent = nullptr);
    ~LanguageServer() override;

    // Where framed messages go (standard output in the program).
    std::function<void(const QByteArray&)> send;
    // Called on "exit" with the status the process ends with.
    std::function<void(int)> exitRequested;

    // Builds in a worker thread (the default) or at once, inside the call
    // that made them due (for the fuzz target).
    void setThreaded(bool threaded) { m_threaded = threaded; }

    // Raw bytes from the client: framing, JSON and the message itself.
    void receive(const QByteArray& bytes);
    // One body, already read as JSON or not.
    void handle(const ParsedMessage& message);

    // Waits until no build is running (tests and the end of the program).
    void waitForBuilds();

    PositionEncoding positionEncoding() const { return m_encoding; }
    const ServerSettings& settings() const { return m_settings; }

private:
    struct Document;
    struct Pending {
        QJsonValue id;
        QString method;
        QJsonObject params;
    };

    void handleMessage(const QJsonObject& message);
    void handleRequest(const QJsonValue& id, const QString& method, const QJsonObject& params);
    void handleNotification(const QString& method, const QJsonObject& params);
    // Answers a request about a document, or keeps it until the document's
    // model is fresh; false when the request names no open document.
    void answerOrWait(const Pending& request);
    void answer(const Pending& request, Document& document);

    void reply(const QJsonValue& id, const QJsonValue& result);
    void replyError(const QJsonValue& id, int code, const QString& message);
    void notify(const QString& method, const QJsonObject& params);
    void sendJson(const QJsonObject& object);

    QJsonObject initialize(const QJsonObject& params);
    void applySettings(const QJsonObject& settings);
    void loadReference();

    void didOpen(const QJsonObject& params);
    void didChange(const QJsonObject& params);
    void applyChange(Document& document, const QJsonObject& params);
    void applyHeldChanges();
    void didClose(const QJsonObject& params);
    void scheduleBuild(Document& document);
    // Builds again the other documents that include `path`.
    void rebuildIncluding(const std::string& path, const QString& except);
    void startBuild(Document& document);
    // A build stopped or done: its model, if it is the document's latest,
    // becomes the document's; a build that became due meanwhile starts.
    void buildEnded(const QString& uri, quint64 serial, quint64 generation,
                    std::shared_ptr<scriptmodel::ScriptModel> model);
    void publishDiagnostics(const QString& uri, quint64 generation,
                            const std::vector<FileDiagnostics>& files);
    // Empty problems for the includes in `stale` that no open document
    // other than `owner` reports on any more.
    void clearIncludeProblems(const QString& owner, const std::set<QString>& stale);
    void freeInTheBackground(std::shared_ptr<const scriptmodel::ScriptModel> model);

    // Protocol values from and to the model's places.
    QJsonObject range(const scriptmodel::ScriptModel& model, const scriptmodel::Location& at) const;
    QJsonObject range(const scriptmodel::File& file, const scriptmodel::TokenRange& r) const;
    QJsonObject location(const scriptmodel::ScriptModel& model,
                         const scriptmodel::Location& at) const;
    QString uriOf(const std::string& path) const;

    QJsonValue documentSymbols(const scriptmodel::ScriptModel& model) const;
    QJsonValue workspaceSymbols(const QString& query) const;
    QJsonValue completion(const scriptmodel::ScriptModel& model, int line, int column) const;
    QJsonValue hover(const scriptmodel::ScriptModel& model, int line, int column,
                     const scriptmodel::TokenRange* under) const;

    MessageFramer m_framer;
    std::shared_ptr<DocumentText> m_openedText; // of the message being handled
    bool m_initialized = false;
    bool m_shutdown = false;
    bool m_threaded = true;
    PositionEncoding m_encoding = PositionEncoding::utf16;
    ServerSettings m_settings;
    std::vector<std::string> m_referenceLines;
    std::vector<scriptmodel::CompletionItem> m_referenceItems;
    std::map<QString, std::unique_ptr<Document>> m_documents;
    std::vector<Pending> m_waiting;
    QThreadPool m_pool;
    std::atomic<int> m_running{0};
    quint64 m_lastBuild = 0;
    QTimer m_heldTimer;
};

} // namespace lsp
