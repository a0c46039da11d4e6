#include "server/languageserver.h"

#include "server/documenttext.h"

#include "logic/analysis/fixedname.h"
#include "logic/analysis/tokenreader.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <set>

namespace lsp {

using namespace scriptmodel;

namespace {

const char* const kReferenceName = "cmdreference.html";

// The protocol's kinds for symbols and completion items.
int symbolKind(DeclarationKind kind) {
    switch (kind) {
    case DeclarationKind::script:
        return 12; // Function
    case DeclarationKind::scriptDefinition:
        return 24; // Event
    case DeclarationKind::constant:
        return 14; // Constant
    case DeclarationKind::global:
    case DeclarationKind::parameter:
    case DeclarationKind::local:
        break;
    }
    return 13; // Variable
}

int completionKind(CompletionItem::Kind kind) {
    switch (kind) {
    case CompletionItem::Kind::command:
        return 14; // Keyword
    case CompletionItem::Kind::script:
        return 3; // Function
    case CompletionItem::Kind::constant:
        return 21; // Constant
    case CompletionItem::Kind::global:
    case CompletionItem::Kind::variable:
        break;
    }
    return 6; // Variable
}

std::vector<std::string> directoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    const QDir dir(directory.empty() ? QStringLiteral(".") : QString::fromStdString(directory));
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    return names;
}

bool isRegularFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.isFile();
}

bool readDiskFile(const std::string& path, std::string& text, std::string& reason) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    text.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// Include files for a build: the open documents as the client holds them,
// everything else from the disk, found by the editor's rule.
class BuildSources : public SourceAccess {
public:
    explicit BuildSources(std::map<std::string, std::shared_ptr<const std::string>> open)
        : m_open(std::move(open)) {}

    std::string findFile(const std::string& directory, const std::string& name) override {
        if (m_open.count(directory + name))
            return directory + name;
        std::string found = m_disk.find(directory, name);
        if (!found.empty())
            return found;
        const std::string wanted = textutil::asciiLower(name);
        for (const auto& [path, text] : m_open)
            if (directoryOf(path) == directory &&
                textutil::asciiLower(path.substr(directory.size())) == wanted)
                return path;
        return {};
    }

    bool readFile(const std::string& path, std::string& text, std::string& reason) override {
        // A build reads each file once: the copy lets go of the client's
        // text, so that a change typed meanwhile need not copy it.
        const auto it = m_open.find(path);
        if (it != m_open.end() && it->second) {
            text = *it->second;
            it->second.reset();
            return true;
        }
        return readDiskFile(path, text, reason);
    }

    // Once every include is read, the other documents' texts are let go of
    // too; their names still count.
    void releaseTexts() {
        for (auto& [path, text] : m_open)
            text.reset();
    }

private:
    std::map<std::string, std::shared_ptr<const std::string>> m_open;
    FixedNameSearch m_disk{directoryEntries, isRegularFile};
};

// A whole number at least zero, or -1.
int nonNegative(const QJsonValue& value) {
    if (!value.isDouble())
        return -1;
    const double d = value.toDouble();
    if (d < 0 || d > 2147483647.0 || d != double(qint64(d)))
        return -1;
    return int(d);
}

QJsonObject rangeIn(const File& file, const TokenRange& r, PositionEncoding encoding) {
    const std::string_view line = file.line(r.line);
    const auto position = [&](int column) {
        return QJsonObject{{QStringLiteral("line"), r.line},
                           {QStringLiteral("character"), unitsFromBytes(line, column, encoding)}};
    };
    return QJsonObject{{QStringLiteral("start"), position(r.column)},
                       {QStringLiteral("end"), position(r.column + r.length)}};
}

// The client's URI of an open document, else the file's own.
QString uriFor(const std::string& path, const std::map<std::string, QString>& openUris) {
    const auto it = openUris.find(path);
    if (it != openUris.end())
        return it->second;
    const QString file = QString::fromStdString(path);
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
}

// The problems of a model in the protocol's terms, one list for each of its
// files: made in the build's thread, so that the answers wait for none of it.
std::vector<FileDiagnostics> diagnosticsOf(const ScriptModel& model, PositionEncoding encoding,
                                           const std::map<std::string, QString>& openUris) {
    std::vector<FileDiagnostics> out(model.files().size());
    for (size_t f = 0; f < out.size(); ++f)
        out[f].path = model.files()[f].path;
    const auto range = [&](const Location& at) {
        return rangeIn(model.files()[size_t(at.file)], at.range, encoding);
    };
    // A client is no better off with more problems in a file than a reader
    // can go through; the rest are counted at the first of them.
    const int kListedPerFile = 1000;
    std::vector<int> unlisted(out.size(), 0);
    std::vector<Location> firstUnlisted(out.size());
    for (const Diagnostic& d : model.diagnostics()) {
        const size_t file = size_t(d.at.file);
        if (out[file].diagnostics.size() >= kListedPerFile) {
            if (unlisted[file]++ == 0)
                firstUnlisted[file] = d.at;
            continue;
        }
        QJsonArray related;
        for (const RelatedPlace& r : d.related)
            related.append(
                QJsonObject{{QStringLiteral("location"),
                             QJsonObject{{QStringLiteral("uri"),
                                          uriFor(model.files()[size_t(r.at.file)].path, openUris)},
                                         {QStringLiteral("range"), range(r.at)}}},
                            {QStringLiteral("message"), QString::fromStdString(r.message)}});
        QJsonObject diagnostic{
            {QStringLiteral("range"), range(d.at)},
            {QStringLiteral("severity"), int(d.severity)},
            {QStringLiteral("source"), QStringLiteral("scrivlet")},
            {QStringLiteral("message"), QString::fromStdString(d.message)},
        };
        if (!related.isEmpty())
            diagnostic.insert(QStringLiteral("relatedInformation"), related);
        out[file].diagnostics.append(diagnostic);
    }
    for (size_t f = 0; f < out.size(); ++f)
        if (unlisted[f] > 0)
            out[f].diagnostics.append(QJsonObject{
                {QStringLiteral("range"), range(firstUnlisted[f])},
                {QStringLiteral("severity"), 3},
                {QStringLiteral("source"), QStringLiteral("scrivlet")},
                {QStringLiteral("message"),
                 QStringLiteral("%1 more problems in this file are not listed").arg(unlisted[f])},
            });
    return out;
}

} // namespace

ParsedMessage parseBody(const QByteArray& body) {
    ParsedMessage parsed;
    QJsonParseError error;
    parsed.document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        parsed.error = error.errorString();
        return parsed;
    }
    const QJsonObject message = parsed.document.object();
    if (message.value(QStringLiteral("method")) == QLatin1String("textDocument/didOpen")) {
        const QJsonValue text = message.value(QStringLiteral("params"))
                                    .toObject()
                                    .value(QStringLiteral("textDocument"))
                                    .toObject()
                                    .value(QStringLiteral("text"));
        const QByteArray bytes = text.toString().toUtf8();
        parsed.openedText =
            std::make_shared<DocumentText>(std::string(bytes.constData(), size_t(bytes.size())));
    }
    return parsed;
}

struct LanguageServer::Document {
    QString uri;
    std::string path;
    DocumentText text{std::string()};
    int version = 0;
    quint64 generation = 0; // counts the changes to text
    std::shared_ptr<const ScriptModel> model;
    quint64 modelGeneration = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    // One build at a time: a change while one runs cancels it and asks for
    // the next once it has stopped, so that no queued build holds on to the
    // text (a change would copy it) and no two compete for the processor.
    quint64 runningBuild = 0; // its serial, 0 for none
    bool buildDue = false;
    // Changes that came while a build still held the text, in order.
    std::vector<QJsonObject> heldChanges;
    // The includes whose problems its last build reported.
    std::set<QString> publishedIncludes;
    bool fresh() const { return model && modelGeneration == generation; }
};

LanguageServer::LanguageServer(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(2);
    m_heldTimer.setSingleShot(true);
    m_heldTimer.setInterval(2);
    connect(&m_heldTimer, &QTimer::timeout, this, &LanguageServer::applyHeldChanges);
}

LanguageServer::~LanguageServer() {
    for (auto& [uri, document] : m_documents)
        if (document->cancel)
            document->cancel->store(true);
    m_pool.waitForDone();
}

void LanguageServer::waitForBuilds() {
    // A build that ends may start the next one of its document.
    do {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    } while (m_running.load() > 0);
}

void LanguageServer::receive(const QByteArray& bytes) {
    m_framer.append(bytes);
    for (;;) {
        QByteArray body;
        QString error;
        const MessageFramer::Result result = m_framer.next(body, error);
        if (result == MessageFramer::Result::needMore)
            return;
        if (result == MessageFramer::Result::error) {
            replyError(QJsonValue::Null, kParseError, error);
            continue;
        }
        const ParsedMessage parsed = parseBody(body);
        if (!parsed.error.isEmpty())
            m_framer.giveBack(body);
        handle(parsed);
    }
}

void LanguageServer::handle(const ParsedMessage& message) {
    if (!message.error.isEmpty()) {
        replyError(QJsonValue::Null, kParseError, QStringLiteral("Parse error: ") + message.error);
        return;
    }
    if (!message.document.isObject()) {
        replyError(QJsonValue::Null, kInvalidRequest, QStringLiteral("A message is a JSON object"));
        return;
    }
    m_openedText = message.openedText;
    handleMessage(message.document.object());
    m_openedText.reset();
}

void LanguageServer::handleMessage(const QJsonObject& message) {
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QJsonValue method = message.value(QStringLiteral("method"));
    const bool hasId = message.contains(QStringLiteral("id"));
    if (hasId && !id.isString() && !id.isDouble() && !id.isNull()) {
        replyError(QJsonValue::Null, kInvalidRequest, QStringLiteral("Invalid id"));
        return;
    }
    if (!method.isString()) {
        // A response to a request of ours (none is sent) is dropped.
        if (hasId && (message.contains(QStringLiteral("result")) ||
                      message.contains(QStringLiteral("error"))))
            return;
        replyError(hasId ? id : QJsonValue(QJsonValue::Null), kInvalidRequest,
                   QStringLiteral("A request names its method"));
        return;
    }
    const QJsonValue params = message.value(QStringLiteral("params"));
    if (!params.isUndefined() && !params.isObject() && !params.isArray() && !params.isNull()) {
        if (hasId)
            replyError(id, kInvalidParams, QStringLiteral("Parameters are an object"));
        return;
    }
    if (hasId)
        handleRequest(id, method.toString(), params.toObject());
    else
        handleNotification(method.toString(), params.toObject());
}

void LanguageServer::handleRequest(const QJsonValue& id, const QString& method,
                                   const QJsonObject& params) {
    if (method == QLatin1String("initialize")) {
        if (m_initialized) {
            replyError(id, kInvalidRequest, QStringLiteral("Already initialized"));
            return;
        }
        reply(id, initialize(params));
        m_initialized = true;
        return;
    }
    if (!m_initialized) {
        replyError(id, kServerNotInitialized, QStringLiteral("The server is not initialized"));
        return;
    }
    if (m_shutdown) {
        replyError(id, kInvalidRequest, QStringLiteral("The server is shutting down"));
        return;
    }
    if (method == QLatin1String("shutdown")) {
        m_shutdown = true;
        reply(id, QJsonValue::Null);
        return;
    }
    if (method == QLatin1String("workspace/symbol")) {
        reply(id, workspaceSymbols(params.value(QStringLiteral("query")).toString()));
        return;
    }
    static const QStringList documentMethods = {
        QStringLiteral("textDocument/definition"),
        QStringLiteral("textDocument/references"),
        QStringLiteral("textDocument/documentHighlight"),
        QStringLiteral("textDocument/hover"),
        QStringLiteral("textDocument/completion"),
        QStringLiteral("textDocument/signatureHelp"),
        QStringLiteral("textDocument/prepareRename"),
        QStringLiteral("textDocument/rename"),
        QStringLiteral("textDocument/documentSymbol"),
    };
    if (documentMethods.contains(method)) {
        answerOrWait({id, method, params});
        return;
    }
    replyError(id, kMethodNotFound, QStringLiteral("Unknown method ") + method);
}

void LanguageServer::handleNotification(const QString& method, const QJsonObject& params) {
    if (method == QLatin1String("exit")) {
        if (exitRequested)
            exitRequested(m_shutdown ? 0 : 1);
        return;
    }
    if (!m_initialized || m_shutdown)
        return;
    if (method == QLatin1String("textDocument/didOpen")) {
        didOpen(params);
    } else if (method == QLatin1String("textDocument/didChange")) {
        didChange(params);
    } else if (method == QLatin1String("textDocument/didClose")) {
        didClose(params);
    } else if (method == QLatin1String("textDocument/didSave")) {
        // The text arrives with the changes; includes saved on disk are read
        // again by the next build of every document.
        for (auto& [uri, document] : m_documents)
            scheduleBuild(*document);
    } else if (method == QLatin1String("workspace/didChangeConfiguration")) {
        applySettings(params.value(QStringLiteral("settings")).toObject());
        for (auto& [uri, document] : m_documents)
            scheduleBuild(*document);
    } else if (method == QLatin1String("$/cancelRequest")) {
        const QJsonValue id = params.value(QStringLiteral("id"));
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
            if (it->id == id) {
                const QJsonValue cancelled = it->id;
                m_waiting.erase(it);
                replyError(cancelled, kRequestCancelled, QStringLiteral("Cancelled"));
                break;
            }
    }
    // Other notifications ($/ ones included) need nothing.
}

QJsonObject LanguageServer::initialize(const QJsonObject& params) {
    const QJsonArray encodings = params.value(QStringLiteral("capabilities"))
                                     .toObject()
                                     .value(QStringLiteral("general"))
                                     .toObject()
                                     .value(QStringLiteral("positionEncodings"))
                                     .toArray();
    m_encoding = encodings.contains(QStringLiteral("utf-8")) ? PositionEncoding::utf8
                                                             : PositionEncoding::utf16;
    applySettings(params.value(QStringLiteral("initializationOptions")).toObject());

    const QJsonObject capabilities{
        {QStringLiteral("positionEncoding"),
         m_encoding == PositionEncoding::utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16")},
        {QStringLiteral("textDocumentSync"),
         QJsonObject{
             {QStringLiteral("openClose"), true},
             {QStringLiteral("change"), 2},
             {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}}},
        {QStringLiteral("definitionProvider"), true},
        {QStringLiteral("referencesProvider"), true},
        {QStringLiteral("documentHighlightProvider"), true},
        {QStringLiteral("hoverProvider"), true},
        {QStringLiteral("documentSymbolProvider"), true},
        {QStringLiteral("workspaceSymbolProvider"), true},
        {QStringLiteral("completionProvider"),
         QJsonObject{{QStringLiteral("resolveProvider"), false}}},
        {QStringLiteral("signatureHelpProvider"),
         QJsonObject{{QStringLiteral("triggerCharacters"),
                      QJsonArray{QStringLiteral("("), QStringLiteral(",")}}}},
        {QStringLiteral("renameProvider"), QJsonObject{{QStringLiteral("prepareProvider"), true}}},
    };
    return QJsonObject{
        {QStringLiteral("capabilities"), capabilities},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("scrivlet-lsp")},
                     {QStringLiteral("version"), QCoreApplication::applicationVersion()}}},
    };
}

void LanguageServer::applySettings(const QJsonObject& given) {
    const QJsonObject settings = given.value(QStringLiteral("scrivlet")).isObject()
                                     ? given.value(QStringLiteral("scrivlet")).toObject()
                                     : given;
    if (settings.value(QStringLiteral("incloc")).isString())
        m_settings.includeDirectory =
            withSeparator(settings.value(QStringLiteral("incloc")).toString().toStdString());
    if (settings.value(QStringLiteral("helpfiles")).isString())
        m_settings.helpDirectory =
            withSeparator(settings.value(QStringLiteral("helpfiles")).toString().toStdString());
    loadReference();
}

void LanguageServer::loadReference() {
    m_referenceLines.clear();
    FixedNameSearch search(directoryEntries, isRegularFile);
    const std::string path = search.find(m_settings.helpDirectory, kReferenceName);
    std::string text, reason;
    if (!path.empty() && readDiskFile(path, text, reason))
        m_referenceLines = splitLines(text);
    m_referenceItems = referenceCompletions(m_referenceLines);
}

void LanguageServer::didOpen(const QJsonObject& params) {
    const QJsonObject item = params.value(QStringLiteral("textDocument")).toObject();
    const QString uri = item.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty())
        return;
    auto document = std::make_unique<Document>();
    document->uri = uri;
    const QUrl url(uri);
    document->path = url.isLocalFile() ? url.toLocalFile().toStdString() : uri.toStdString();
    if (m_openedText) {
        document->text = std::move(*m_openedText);
        m_openedText.reset();
    } else {
        const QByteArray bytes = item.value(QStringLiteral("text")).toString().toUtf8();
        document->text.replaceAll(std::string(bytes.constData(), size_t(bytes.size())));
    }
    document->version = item.value(QStringLiteral("version")).toInt();
    Document& kept = *document;
    if (auto old = m_documents.find(uri); old != m_documents.end() && old->second->cancel)
        old->second->cancel->store(true);
    m_documents[uri] = std::move(document);
    scheduleBuild(kept);
    rebuildIncluding(kept.path, uri);
}

void LanguageServer::rebuildIncluding(const std::string& path, const QString& except) {
    for (auto& [uri, other] : m_documents)
        if (uri != except && other->model && other->model->fileIndex(path) > 0)
            scheduleBuild(*other);
}

void LanguageServer::didChange(const QJsonObject& params) {
    const QJsonObject item = params.value(QStringLiteral("textDocument")).toObject();
    const auto it = m_documents.find(item.value(QStringLiteral("uri")).toString());
    if (it == m_documents.end())
        return;
    Document& document = *it->second;
    ++document.generation;
    // While a build still copies the text, editing it would mean a copy of
    // the whole text here: the change waits until the build has let go.
    if (!document.heldChanges.empty() || document.text.isShared()) {
        document.heldChanges.push_back(params);
        if (document.runningBuild != 0)
            document.cancel->store(true);
        if (!m_heldTimer.isActive())
            m_heldTimer.start();
        return;
    }
    applyChange(document, params);
    scheduleBuild(document);
    rebuildIncluding(document.path, document.uri);
}

void LanguageServer::applyHeldChanges() {
    bool stillHeld = false;
    for (auto& [uri, document] : m_documents) {
        if (document->heldChanges.empty())
            continue;
        if (document->text.isShared()) {
            stillHeld = true;
            continue;
        }
        for (const QJsonObject& params : document->heldChanges)
            applyChange(*document, params);
        document->heldChanges.clear();
        scheduleBuild(*document);
        rebuildIncluding(document->path, uri);
    }
    if (stillHeld)
        m_heldTimer.start();
}

void LanguageServer::applyChange(Document& document, const QJsonObject& params) {
    const auto offsetOf = [&](const QJsonValue& position) {
        const QJsonObject p = position.toObject();
        return document.text.offsetOf(nonNegative(p.value(QStringLiteral("line"))),
                                      nonNegative(p.value(QStringLiteral("character"))),
                                      m_encoding);
    };
    for (const QJsonValue change : params.value(QStringLiteral("contentChanges")).toArray()) {
        const QJsonObject c = change.toObject();
        const QByteArray replacement = c.value(QStringLiteral("text")).toString().toUtf8();
        if (!c.contains(QStringLiteral("range"))) {
            document.text.replaceAll(
                std::string(replacement.constData(), size_t(replacement.size())));
        } else {
            const QJsonObject r = c.value(QStringLiteral("range")).toObject();
            size_t from = offsetOf(r.value(QStringLiteral("start")));
            size_t to = offsetOf(r.value(QStringLiteral("end")));
            if (to < from)
                std::swap(from, to);
            document.text.replace(
                from, to, std::string_view(replacement.constData(), size_t(replacement.size())));
        }
    }
    document.version = params.value(QStringLiteral("textDocument"))
                           .toObject()
                           .value(QStringLiteral("version"))
                           .toInt(document.version);
}

void LanguageServer::didClose(const QJsonObject& params) {
    const QString uri = params.value(QStringLiteral("textDocument"))
                            .toObject()
                            .value(QStringLiteral("uri"))
                            .toString();
    const auto it = m_documents.find(uri);
    if (it == m_documents.end())
        return;
    if (it->second->cancel)
        it->second->cancel->store(true);
    // Requests still waiting for it get an answer that says why there is none.
    for (auto w = m_waiting.begin(); w != m_waiting.end();) {
        if (w->params.value(QStringLiteral("textDocument"))
                .toObject()
                .value(QStringLiteral("uri")) == uri) {
            replyError(w->id, kRequestFailed, QStringLiteral("The document was closed"));
            w = m_waiting.erase(w);
        } else {
            ++w;
        }
    }
    const std::string path = it->second->path;
    const std::set<QString> includes = std::move(it->second->publishedIncludes);
    freeInTheBackground(std::move(it->second->model));
    m_documents.erase(it);
    rebuildIncluding(path, uri);
    // The problems it reported in its includes go with it.
    clearIncludeProblems(uri, includes);
    notify(
        QStringLiteral("textDocument/publishDiagnostics"),
        QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("diagnostics"), QJsonArray()}});
}

void LanguageServer::scheduleBuild(Document& document) {
    // A later build of the same text is due: a save or new settings.
    if (document.fresh())
        ++document.generation;
    // Its text is not yet the client's: the held changes build it once applied.
    if (!document.heldChanges.empty())
        return;
    if (document.runningBuild != 0) {
        document.cancel->store(true);
        document.buildDue = true;
        return;
    }
    startBuild(document);
}

void LanguageServer::startBuild(Document& document) {
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    document.cancel = cancel;
    document.buildDue = false;
    const quint64 serial = ++m_lastBuild;
    document.runningBuild = serial;
    std::map<std::string, std::shared_ptr<const std::string>> open;
    std::map<std::string, QString> openUris;
    for (const auto& [uri, other] : m_documents) {
        // The document's own text is known by its name alone: it is the
        // build's first file, never read as an include.
        open[other->path] = other.get() == &document ? nullptr : other->text.shared();
        openUris[other->path] = uri;
    }
    const IncludeSearch search{directoryOf(document.path), m_settings.includeDirectory};
    const std::string path = document.path;
    std::shared_ptr<const std::string> text = document.text.shared();
    const QString uri = document.uri;
    const quint64 generation = document.generation;
    const PositionEncoding encoding = m_encoding;
    auto build = [this, open = std::move(open), openUris = std::move(openUris), search, path, text,
                  uri, serial, generation, cancel, encoding]() mutable {
        auto model = std::make_shared<ScriptModel>();
        BuildSources sources(std::move(open));
        // Let go of the document's text at once, so that a change typed
        // meanwhile edits it in place rather than copying it.
        std::string ownText = *text;
        text.reset();
        const auto problemsFound = [&](const ScriptModel& partial) {
            sources.releaseTexts();
            std::vector<FileDiagnostics> files = diagnosticsOf(partial, encoding, openUris);
            QMetaObject::invokeMethod(
                this,
                [this, uri, generation, files = std::move(files)] {
                    publishDiagnostics(uri, generation, files);
                },
                Qt::QueuedConnection);
        };
        model->build(path, std::move(ownText), search, sources, *cancel, problemsFound);
        if (cancel->load())
            model.reset();
        QMetaObject::invokeMethod(
            this,
            [this, uri, serial, generation, model] { buildEnded(uri, serial, generation, model); },
            Qt::QueuedConnection);
        --m_running;
    };
    ++m_running;
    if (m_threaded) {
        m_pool.start(std::move(build));
        return;
    }
    build();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void LanguageServer::buildEnded(const QString& uri, quint64 serial, quint64 generation,
                                std::shared_ptr<ScriptModel> model) {
    const auto it = m_documents.find(uri);
    if (it == m_documents.end() || it->second->runningBuild != serial) {
        freeInTheBackground(std::move(model));
        return;
    }
    Document& document = *it->second;
    document.runningBuild = 0;
    if (document.buildDue)
        startBuild(document);
    if (!model || document.generation != generation) {
        freeInTheBackground(std::move(model));
        return;
    }
    freeInTheBackground(std::move(document.model));
    document.model = std::move(model);
    document.modelGeneration = generation;
    std::vector<Pending> ready;
    for (auto w = m_waiting.begin(); w != m_waiting.end();) {
        if (w->params.value(QStringLiteral("textDocument"))
                .toObject()
                .value(QStringLiteral("uri")) == uri) {
            ready.push_back(std::move(*w));
            w = m_waiting.erase(w);
        } else {
            ++w;
        }
    }
    for (const Pending& request : ready)
        answer(request, document);
}

void LanguageServer::freeInTheBackground(std::shared_ptr<const ScriptModel> model) {
    // The model of a big script takes longer to free than an answer may wait.
    if (model && m_threaded)
        m_pool.start([model = std::move(model)]() mutable { model.reset(); });
}

void LanguageServer::publishDiagnostics(const QString& uri, quint64 generation,
                                        const std::vector<FileDiagnostics>& files) {
    const auto it = m_documents.find(uri);
    if (it == m_documents.end() || it->second->generation != generation)
        return;
    Document& document = *it->second;
    std::set<QString> includes;
    for (size_t f = 0; f < files.size(); ++f) {
        const QString fileUri = f == 0 ? uri : uriOf(files[f].path);
        // An include open on its own gets the problems of its own build.
        if (f > 0 && m_documents.count(fileUri))
            continue;
        if (f > 0)
            includes.insert(fileUri);
        QJsonObject params{{QStringLiteral("uri"), fileUri},
                           {QStringLiteral("diagnostics"), files[f].diagnostics}};
        if (f == 0)
            params.insert(QStringLiteral("version"), document.version);
        notify(QStringLiteral("textDocument/publishDiagnostics"), params);
    }
    std::set<QString> dropped;
    std::set_difference(document.publishedIncludes.begin(), document.publishedIncludes.end(),
                        includes.begin(), includes.end(), std::inserter(dropped, dropped.begin()));
    document.publishedIncludes = std::move(includes);
    clearIncludeProblems(uri, dropped);
}

void LanguageServer::clearIncludeProblems(const QString& owner, const std::set<QString>& stale) {
    for (const QString& uri : stale) {
        bool reported = m_documents.count(uri) > 0;
        for (const auto& [other, document] : m_documents)
            reported = reported || (other != owner && document->publishedIncludes.count(uri));
        if (!reported)
            notify(QStringLiteral("textDocument/publishDiagnostics"),
                   QJsonObject{{QStringLiteral("uri"), uri},
                               {QStringLiteral("diagnostics"), QJsonArray()}});
    }
}

void LanguageServer::answerOrWait(const Pending& request) {
    const QString uri = request.params.value(QStringLiteral("textDocument"))
                            .toObject()
                            .value(QStringLiteral("uri"))
                            .toString();
    const auto it = m_documents.find(uri);
    if (it == m_documents.end()) {
        replyError(request.id, kInvalidParams, QStringLiteral("The document is not open: ") + uri);
        return;
    }
    if (it->second->fresh())
        answer(request, *it->second);
    else
        m_waiting.push_back(request);
}

void LanguageServer::answer(const Pending& request, Document& document) {
    const ScriptModel& model = *document.model;
    const QString& method = request.method;
    if (method == QLatin1String("textDocument/documentSymbol")) {
        reply(request.id, documentSymbols(model));
        return;
    }
    const QJsonObject position = request.params.value(QStringLiteral("position")).toObject();
    const int line = nonNegative(position.value(QStringLiteral("line")));
    const int character = nonNegative(position.value(QStringLiteral("character")));
    if (line < 0 || character < 0) {
        replyError(request.id, kInvalidParams,
                   QStringLiteral("A position needs a line and a character"));
        return;
    }
    const File& file = model.files().front();
    if (line >= file.lineCount()) {
        replyError(request.id, kInvalidParams,
                   QStringLiteral("The position is past the end of the document"));
        return;
    }
    const int column = bytesFromUnits(file.line(line), character, m_encoding);
    const auto locations = [&](const std::vector<Location>& places) {
        QJsonArray out;
        for (const Location& at : places)
            out.append(location(model, at));
        return out;
    };
    if (method == QLatin1String("textDocument/definition")) {
        reply(request.id, locations(model.definition(0, line, column)));
    } else if (method == QLatin1String("textDocument/references")) {
        const bool declarations = request.params.value(QStringLiteral("context"))
                                      .toObject()
                                      .value(QStringLiteral("includeDeclaration"))
                                      .toBool(true);
        reply(request.id, locations(model.references(0, line, column, declarations)));
    } else if (method == QLatin1String("textDocument/documentHighlight")) {
        QJsonArray out;
        for (const Occurrence& o : model.highlights(0, line, column))
            out.append(QJsonObject{{QStringLiteral("range"), range(file, o.range)},
                                   {QStringLiteral("kind"), o.declaration ? 3 : 2}});
        reply(request.id, out);
    } else if (method == QLatin1String("textDocument/hover")) {
        const Occurrence* under = model.occurrenceAt(0, line, column);
        reply(request.id, hover(model, line, column, under ? &under->range : nullptr));
    } else if (method == QLatin1String("textDocument/completion")) {
        reply(request.id, completion(model, line, column));
    } else if (method == QLatin1String("textDocument/signatureHelp")) {
        SignatureHelp help;
        if (!model.signatureAt(0, line, column, help)) {
            reply(request.id, QJsonValue::Null);
            return;
        }
        QJsonArray parameters;
        for (const auto& [start, end] : help.parameterOffsets)
            parameters.append(QJsonObject{
                {QStringLiteral("label"),
                 QString::fromStdString(help.label.substr(size_t(start), size_t(end - start)))}});
        reply(request.id,
              QJsonObject{{QStringLiteral("signatures"),
                           QJsonArray{QJsonObject{
                               {QStringLiteral("label"), QString::fromStdString(help.label)},
                               {QStringLiteral("parameters"), parameters}}}},
                          {QStringLiteral("activeSignature"), 0},
                          {QStringLiteral("activeParameter"), help.activeParameter}});
    } else if (method == QLatin1String("textDocument/prepareRename")) {
        TokenRange r;
        if (model.canRename(0, line, column, r))
            reply(request.id, range(file, r));
        else
            reply(request.id, QJsonValue::Null);
    } else if (method == QLatin1String("textDocument/rename")) {
        const QJsonValue newName = request.params.value(QStringLiteral("newName"));
        if (!newName.isString()) {
            replyError(request.id, kInvalidParams, QStringLiteral("rename needs a newName"));
            return;
        }
        const RenameResult result =
            model.rename(0, line, column, newName.toString().toUtf8().toStdString());
        if (!result.ok) {
            replyError(request.id, kRequestFailed, QString::fromStdString(result.message));
            return;
        }
        QJsonObject changes;
        for (const Location& at : result.edits) {
            const QString uri =
                at.file == 0 ? document.uri : uriOf(model.files()[size_t(at.file)].path);
            QJsonArray edits = changes.value(uri).toArray();
            edits.append(QJsonObject{{QStringLiteral("range"), range(model, at)},
                                     {QStringLiteral("newText"), newName.toString()}});
            changes.insert(uri, edits);
        }
        reply(request.id, QJsonObject{{QStringLiteral("changes"), changes}});
    }
}

QJsonValue LanguageServer::hover(const ScriptModel& model, int line, int column,
                                 const TokenRange* under) const {
    std::string text = model.describe(0, line, column);
    if (text.empty())
        text = referenceMarkdown(m_referenceLines, model.tokenAt(0, line, column));
    if (text.empty())
        return QJsonValue::Null;
    QJsonObject result{{QStringLiteral("contents"),
                        QJsonObject{{QStringLiteral("kind"), QStringLiteral("markdown")},
                                    {QStringLiteral("value"), QString::fromStdString(text)}}}};
    if (under)
        result.insert(QStringLiteral("range"), range(model.files().front(), *under));
    return result;
}

QJsonValue LanguageServer::completion(const ScriptModel& model, int line, int column) const {
    const File& file = model.files().front();
    const std::string_view lineText = file.line(line);
    const std::string prefix = completionPrefix(lineText, column);
    const std::string wanted = normalisedToken(prefix);
    std::vector<CompletionItem> items = model.completions(0, line, column, prefix);
    for (const CompletionItem& item : m_referenceItems)
        if (normalisedToken(item.label).compare(0, wanted.size(), wanted) == 0)
            items.push_back(item);
    // The typed token is replaced whole, so that a name with blanks matches.
    TokenRange typed{line, column - int(prefix.size()), int(prefix.size())};
    const QJsonObject replaced = range(file, typed);
    QJsonArray out;
    for (const CompletionItem& item : items) {
        const QString label = QString::fromStdString(item.label);
        out.append(QJsonObject{
            {QStringLiteral("label"), label},
            {QStringLiteral("kind"), completionKind(item.kind)},
            {QStringLiteral("detail"), QString::fromStdString(item.detail)},
            {QStringLiteral("filterText"), label},
            {QStringLiteral("textEdit"),
             QJsonObject{{QStringLiteral("range"), replaced}, {QStringLiteral("newText"), label}}},
        });
    }
    return QJsonObject{{QStringLiteral("isIncomplete"), false}, {QStringLiteral("items"), out}};
}

QJsonValue LanguageServer::documentSymbols(const ScriptModel& model) const {
    const File& file = model.files().front();
    const auto& declarations = model.declarations();
    const auto symbolOf = [&](const Declaration& d) {
        return QJsonObject{
            {QStringLiteral("name"), QString::fromStdString(d.text.empty() ? d.name : d.text)},
            {QStringLiteral("detail"), QString::fromStdString(model.describe(d))},
            {QStringLiteral("kind"), symbolKind(d.kind)},
            {QStringLiteral("range"), range(file, d.at.range)},
            {QStringLiteral("selectionRange"), range(file, d.at.range)},
        };
    };
    QJsonArray out;
    for (size_t i = 0; i < declarations.size(); ++i) {
        const Declaration& d = declarations[i];
        if (d.at.file != 0 || (d.scope >= 0 && (d.kind == DeclarationKind::parameter ||
                                                d.kind == DeclarationKind::local)))
            continue;
        QJsonObject symbol = symbolOf(d);
        if (d.kind == DeclarationKind::script) {
            QJsonArray children;
            for (const Declaration& child : declarations)
                if (child.scope == int(i))
                    children.append(symbolOf(child));
            symbol.insert(QStringLiteral("children"), children);
            const int lastLine = std::max(d.lastLine, d.at.range.line);
            const int lastLength = int(file.line(lastLine).size());
            symbol.insert(
                QStringLiteral("range"),
                QJsonObject{
                    {QStringLiteral("start"),
                     range(file, TokenRange{d.at.range.line, 0, 0}).value(QStringLiteral("start"))},
                    {QStringLiteral("end"), range(file, TokenRange{lastLine, lastLength, 0})
                                                .value(QStringLiteral("end"))}});
        }
        out.append(symbol);
    }
    return out;
}

QJsonValue LanguageServer::workspaceSymbols(const QString& query) const {
    const std::string wanted = normalisedToken(query.toUtf8().toStdString());
    QJsonArray out;
    QSet<QString> seen;
    for (const auto& [uri, document] : m_documents) {
        if (!document->model)
            continue;
        const ScriptModel& model = *document->model;
        for (const Declaration& d : model.declarations()) {
            if (d.kind == DeclarationKind::parameter || d.kind == DeclarationKind::local)
                continue;
            if (d.name.find(wanted) == std::string::npos)
                continue;
            const QJsonObject place = location(model, d.at);
            const QString key =
                QString::fromUtf8(QJsonDocument(place).toJson(QJsonDocument::Compact));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(d.text)},
                                   {QStringLiteral("kind"), symbolKind(d.kind)},
                                   {QStringLiteral("location"), place}});
        }
    }
    return out;
}

QJsonObject LanguageServer::range(const File& file, const TokenRange& r) const {
    return rangeIn(file, r, m_encoding);
}

QJsonObject LanguageServer::range(const ScriptModel& model, const Location& at) const {
    return range(model.files()[size_t(at.file)], at.range);
}

QJsonObject LanguageServer::location(const ScriptModel& model, const Location& at) const {
    const QString uri = uriOf(model.files()[size_t(at.file)].path);
    return QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("range"), range(model, at)}};
}

QString LanguageServer::uriOf(const std::string& path) const {
    for (const auto& [uri, document] : m_documents)
        if (document->path == path)
            return uri;
    return uriFor(path, {});
}

void LanguageServer::reply(const QJsonValue& id, const QJsonValue& result) {
    sendJson(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("result"), result}});
}

void LanguageServer::replyError(const QJsonValue& id, int code, const QString& message) {
    sendJson(
        QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                          {QStringLiteral("message"), message}}}});
}

void LanguageServer::notify(const QString& method, const QJsonObject& params) {
    sendJson(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("params"), params}});
}

void LanguageServer::sendJson(const QJsonObject& object) {
    if (send)
        send(frame(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

} // namespace lsp
