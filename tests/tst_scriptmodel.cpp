#include "logic/analysis/scriptmodel.h"

#include "logic/analysis/fixedname.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"

#include <QtTest>

#include <map>

using namespace scriptmodel;

namespace {

// Files held in memory, found by the same exact-then-any-case rule as on disk.
class MemorySources : public SourceAccess {
public:
    std::map<std::string, std::string> files;
    std::string findFile(const std::string& directory, const std::string& name) override {
        if (directory.empty())
            return {};
        if (files.count(directory + name))
            return directory + name;
        for (const auto& [path, text] : files)
            if (path.size() > directory.size() &&
                path.compare(0, directory.size(), directory) == 0 &&
                textutil::asciiLower(path.substr(directory.size())) == textutil::asciiLower(name))
                return path;
        return {};
    }
    bool readFile(const std::string& path, std::string& text, std::string& reason) override {
        if (path.find("unreadable") != std::string::npos) {
            reason = "Permission denied";
            return false;
        }
        text = files.at(path);
        return true;
    }
};

// Files on disk, for comparing the model with the scanner on the fixtures.
class DiskSources : public SourceAccess, public IncludeFileAccess {
public:
    std::string findFile(const std::string& directory, const std::string& name) override {
        return m_search.find(directory, name);
    }
    bool readFile(const std::string& path, std::string& text, std::string& reason) override {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.errorString().toStdString();
            return false;
        }
        text = file.readAll().toStdString();
        return true;
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        if (!readFile(path, m_text, reason))
            return false;
        lines = splitLineViews(m_text);
        return true;
    }
    std::string askDirectory(const std::string&) override { return {}; }
    void reportReadFailure(const std::string&, const std::string&) override {}

private:
    static std::vector<std::string> entries(const std::string& directory) {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(directory.empty() ? "." : directory))
                                       .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }
    FixedNameSearch m_search{entries, [](const std::string& path) {
                                 return QFileInfo(QString::fromStdString(path)).isFile();
                             }};
    std::string m_text;
};

ScriptModel modelOf(const std::string& text, std::map<std::string, std::string> includes = {}) {
    MemorySources sources;
    for (auto& [name, content] : includes)
        sources.files["/s/" + name] = content;
    ScriptModel model;
    model.build("/s/main.vgs", text, IncludeSearch{"/s/", "/inc/"}, sources);
    return model;
}

QString where(const ScriptModel& model, const Location& at) {
    const std::string& path = model.files()[size_t(at.file)].path;
    return QString::fromStdString(path.substr(path.rfind('/') + 1)) +
           QStringLiteral(":%1:%2+%3").arg(at.range.line).arg(at.range.column).arg(at.range.length);
}

QStringList whereAll(const ScriptModel& model, const std::vector<Location>& places) {
    QStringList out;
    for (const Location& at : places)
        out << where(model, at);
    return out;
}

// "main.vgs:3:4" or "lib.vgi:0:2": the position a test points at.
struct Position {
    int file = 0, line = 0, column = 0;
};
Position at(const ScriptModel& model, const QString& text) {
    const QStringList parts = text.split(':');
    Position p;
    for (size_t f = 0; f < model.files().size(); ++f)
        if (QString::fromStdString(model.files()[f].path).endsWith('/' + parts[0]))
            p.file = int(f);
    p.line = parts[1].toInt();
    p.column = parts[2].toInt();
    return p;
}

// The example pair: a script and its include, with CR LF in the script.
const std::string kMain = "include, lib.vgi\r\n"                              // 0
                          "define constant (10, Max HP)\r\n"                  // 1
                          "global variable (1, score, 2, lives)\r\n"          // 2
                          "define script, begin\r\n"                          // 3
                          "    7, fight, 2, 0, 0\r\n"                         // 4
                          "    7, flee, none\r\n"                             // 5
                          "end\r\n"                                           // 6
                          "script, fight, who, where, begin\r\n"              // 7
                          "    variable (damage)\r\n"                         // 8
                          "    setvariable (damage, max hp + who)\r\n"        // 9
                          "    show score (score)   # score in a comment\r\n" // 10
                          "end\r\n"                                           // 11
                          "script, flee, begin\r\n"                           // 12
                          "    setvariable (lives, damage)\r\n";              // 13
const std::string kLib = "global variable (3, high score)\n"                  // 0
                         "define script (20, show score, 1, 0)\n"             // 1
                         "script, show score, value, begin\n"                 // 2
                         "    setvariable (high score, value)\n"              // 3
                         "end\n";

} // namespace

class TestScriptModel : public QObject {
    Q_OBJECT
private slots:
    void declarations_data();
    void declarations();
    void agreesWithTheScanner_data();
    void agreesWithTheScanner();
    void diagnostics_data();
    void diagnostics();
    void crowdSharingAnId();
    void navigation_data();
    void navigation();
    void rename_data();
    void rename();
    void aWordOfTheLanguageIsNotRenamed_data();
    void aWordOfTheLanguageIsNotRenamed();
    void hoverAndSignature();
    void completions();
    void referenceMarkdownOfAnItem();
    void cancelledBuildStops();
};

void TestScriptModel::declarations_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected"); // kind name line:column+length idOrValue

    QTest::newRow("global list") << QByteArray("global variable (1, score, 2, high  score )")
                                 << QStringList{"global variable score 0:20+5 1",
                                                "global variable highscore 0:30+11 2"};
    QTest::newRow("constants, value as written")
        << QByteArray("define constant, begin\n  -1, no script\nend")
        << QStringList{"constant noscript 1:6+9 -1"};
    QTest::newRow("definition skips its default values")
        << QByteArray("define script (7, a, 2, b, c, 8, d, none)")
        << QStringList{"script definition a 0:18+1 7", "script definition d 0:33+1 8"};
    QTest::newRow("count from a constant")
        << QByteArray("define constant (1, one)\ndefine script (7, a, one, x, 8, b, 0)")
        << QStringList{"constant one 0:20+3 1", "script definition a 1:18+1 7",
                       "script definition b 1:32+1 8"};
    QTest::newRow("script, parameters and locals")
        << QByteArray("script, Go Home, who, begin\n\tvariable (n)\nend")
        << QStringList{"script gohome 0:8+7 ", "parameter who 0:17+3 ", "local variable n 1:11+1 "};
    QTest::newRow("parenthesis after a keyword on the next line")
        << QByteArray("global variable\n(5, x)") << QStringList{"global variable x 1:4+1 5"};
    QTest::newRow("comment hides a declaration")
        << QByteArray("# global variable (1, x)\nscript, s # , p\n, q, begin")
        << QStringList{"script s 1:8+1 ", "parameter q 2:2+1 "};
}

void TestScriptModel::declarations() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    const ScriptModel model = modelOf(text.toStdString());
    QStringList got;
    for (const Declaration& d : model.declarations())
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(kindName(d.kind), QString::fromStdString(d.name),
                        where(model, d.at).section(':', 1), QString::fromStdString(d.idOrValue));
    QCOMPARE(got, expected);
}

void TestScriptModel::agreesWithTheScanner_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("includeDirectory");
    const QString fixtures = qEnvironmentVariable("SCRIVLET_FIXTURES") + "/analysis/";
    QTest::newRow("fixture with includes in three places")
        << fixtures + "main.vgs" << fixtures + "inc/";
    QTest::newRow("bundled example")
        << QString(QStringLiteral(SCRIVLET_SOURCE_DIR) + "/examples/example.vgs") << QString();
}

// The lists the scanner collects, written back from the model's declarations.
void TestScriptModel::agreesWithTheScanner() {
    QFETCH(QString, script);
    QFETCH(QString, includeDirectory);
    const std::string path = script.toStdString();
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    const IncludeSearch search{directory, includeDirectory.toStdString()};
    DiskSources sources;
    std::string text, reason;
    QVERIFY(sources.readFile(path, text, reason));

    DeclarationLists lists;
    DeclarationScanner scanner(lists, search, sources);
    scanner.parseall(splitLineViews(text), false, false);

    ScriptModel model;
    model.build(path, text, search, sources);
    NameValueList globals, defines, constants;
    std::vector<std::string> scripts;
    for (const Declaration& d : model.declarations()) {
        const auto addItem = [&](NameValueList& list) {
            const std::string old = list.value(d.idOrValue);
            list.setValue(d.idOrValue, (old.empty() ? "" : old + ",") + "(" + d.name + ")");
        };
        if (d.kind == DeclarationKind::global)
            addItem(globals);
        else if (d.kind == DeclarationKind::scriptDefinition)
            addItem(defines);
        else if (d.kind == DeclarationKind::constant)
            constants.append(d.name + "=" + d.idOrValue);
        else if (d.kind == DeclarationKind::script)
            scripts.push_back(d.name);
    }
    std::vector<std::string> scannedScripts;
    for (const std::string& line : lists.scripts.lines())
        scannedScripts.push_back(line.substr(0, line.find('=')));
    QVERIFY(!globals.lines().empty());
    QCOMPARE(globals.lines(), lists.globals.lines());
    QCOMPARE(defines.lines(), lists.defines.lines());
    QCOMPARE(constants.lines(), lists.constants.lines());
    QCOMPARE(scripts, scannedScripts);
}

void TestScriptModel::diagnostics_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("include");
    QTest::addColumn<QStringList>("expected"); // severity place message | related places

    QTest::newRow("two definitions share an ID")
        << QByteArray("define script (7, fight, none, 7, flee, none, -1, a, none, -1, b, none)")
        << QByteArray()
        << QStringList{"1 main.vgs:0:18+5 Script definition fight shares its ID 7 with flee "
                       "(main.vgs line 1) | main.vgs:0:34+4",
                       "1 main.vgs:0:34+4 Script definition flee shares its ID 7 with fight "
                       "(main.vgs line 1) | main.vgs:0:18+5"};
    QTest::newRow("a global in an include shares an ID")
        << QByteArray("include, LIB.vgi\nglobal variable (3, score)")
        << QByteArray("global variable (3, top)")
        << QStringList{"1 main.vgs:1:20+5 Global variable score shares its ID 3 with top "
                       "(lib.vgi line 1) | lib.vgi:0:20+3",
                       "1 lib.vgi:0:20+3 Global variable top shares its ID 3 with score "
                       "(main.vgs line 2) | main.vgs:1:20+5"};
    QTest::newRow("autonumber is shared freely")
        << QByteArray("define script (autonumber, a, none, autonumber, b, none)") << QByteArray()
        << QStringList{};
    QTest::newRow("missing and unreadable includes")
        << QByteArray("include, nowhere.vgi\ninclude, unreadable.vgi") << QByteArray()
        << QStringList{
               "1 main.vgs:0:9+11 Include file not found: nowhere.vgi | ",
               "1 main.vgs:1:9+14 Cannot open file /s/unreadable.vgi. Permission denied | "};
    QTest::newRow("constant declared twice")
        << QByteArray("define constant (1, a)\ndefine constant (2, A)") << QByteArray()
        << QStringList{"2 main.vgs:0:20+1 Constant a is declared more than once: also A "
                       "(main.vgs line 2) | main.vgs:1:20+1",
                       "2 main.vgs:1:20+1 Constant A is declared more than once: also a "
                       "(main.vgs line 1) | main.vgs:0:20+1"};
    QTest::newRow("script header declared twice")
        << QByteArray("script, s, begin\nend\nscript, S, begin") << QByteArray()
        << QStringList{"2 main.vgs:0:8+1 Script s is declared more than once: also S "
                       "(main.vgs line 3) | main.vgs:2:8+1",
                       "2 main.vgs:2:8+1 Script S is declared more than once: also s "
                       "(main.vgs line 1) | main.vgs:0:8+1"};
}

void TestScriptModel::diagnostics() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, include);
    QFETCH(QStringList, expected);
    std::map<std::string, std::string> includes;
    if (!include.isEmpty())
        includes["lib.vgi"] = include.toStdString();
    includes["unreadable.vgi"] = "";
    const ScriptModel model = modelOf(text.toStdString(), includes);
    QStringList got;
    for (const Diagnostic& d : model.diagnostics())
        got << QStringLiteral("%1 %2 %3 | %4")
                   .arg(int(d.severity))
                   .arg(where(model, d.at), QString::fromStdString(d.message), [&] {
                       QStringList related;
                       for (const RelatedPlace& r : d.related)
                           related << where(model, r.at);
                       return related.join(',');
                   }());
    QCOMPARE(got, expected);
}

// Each of many globals sharing one ID names the first ten others and counts
// the rest.
void TestScriptModel::crowdSharingAnId() {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "global variable (1, g" + std::to_string(i) + ")\n";
    const ScriptModel model = modelOf(text, {});
    QCOMPARE(model.diagnostics().size(), size_t(1000));
    const Diagnostic& first = model.diagnostics().front();
    QCOMPARE(first.related.size(), size_t(10));
    QCOMPARE(where(model, first.related.front().at), QStringLiteral("main.vgs:1:20+2"));
    QVERIFY2(QString::fromStdString(first.message).endsWith("g10 (main.vgs line 11) and 989 more"),
             first.message.c_str());
    const Diagnostic& fifth = model.diagnostics()[4];
    QCOMPARE(fifth.related.size(), size_t(10));
    QCOMPARE(where(model, fifth.related[4].at), QStringLiteral("main.vgs:5:20+2"));
}

void TestScriptModel::navigation_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("definition");
    QTest::addColumn<QStringList>("references"); // without the declarations

    QTest::newRow("script call into the include")
        << "main.vgs:10:6" << QStringList{"lib.vgi:2:8+10"} << QStringList{"main.vgs:10:4+10"};
    QTest::newRow("caret just after the name")
        << "main.vgs:10:14" << QStringList{"lib.vgi:2:8+10"} << QStringList{"main.vgs:10:4+10"};
    QTest::newRow("global, the comment not counted")
        << "main.vgs:10:16" << QStringList{"main.vgs:2:20+5"} << QStringList{"main.vgs:10:16+5"};
    QTest::newRow("constant written with blanks and capitals")
        << "main.vgs:1:22" << QStringList{"main.vgs:1:21+6"} << QStringList{"main.vgs:9:25+6"};
    QTest::newRow("parameter of its own script")
        << "main.vgs:9:35" << QStringList{"main.vgs:7:15+3"} << QStringList{"main.vgs:9:34+3"};
    QTest::newRow("a local belongs to its script only")
        << "main.vgs:8:15" << QStringList{"main.vgs:8:14+6"} << QStringList{"main.vgs:9:17+6"};
    QTest::newRow("a definition goes to the header")
        << "main.vgs:4:8" << QStringList{"main.vgs:7:8+5"} << QStringList{};
    QTest::newRow("a script with a definition only")
        << "main.vgs:12:9" << QStringList{"main.vgs:12:8+4"} << QStringList{};
    QTest::newRow("an include's own use")
        << "lib.vgi:3:30" << QStringList{"lib.vgi:2:20+5"} << QStringList{"lib.vgi:3:29+5"};
    QTest::newRow("no name there") << "main.vgs:6:1" << QStringList{} << QStringList{};
}

void TestScriptModel::navigation() {
    QFETCH(QString, position);
    QFETCH(QStringList, definition);
    QFETCH(QStringList, references);
    const ScriptModel model = modelOf(kMain, {{"lib.vgi", kLib}});
    const Position p = at(model, position);
    QCOMPARE(whereAll(model, model.definition(p.file, p.line, p.column)), definition);
    QCOMPARE(whereAll(model, model.references(p.file, p.line, p.column, false)), references);
    // Highlights are the same file's occurrences, declarations included.
    const std::vector<Location> all = model.references(p.file, p.line, p.column, true);
    int sameFile = 0;
    for (const Location& l : all)
        sameFile += l.file == p.file;
    QCOMPARE(int(model.highlights(p.file, p.line, p.column).size()), sameFile);
}

void TestScriptModel::rename_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("script across the include")
        << "lib.vgi:2:9"
        << "Show Points" << QStringList{"main.vgs:10:4+10", "lib.vgi:1:19+10", "lib.vgi:2:8+10"}
        << "";
    QTest::newRow("definition and header together")
        << "main.vgs:7:9"
        << "attack" << QStringList{"main.vgs:4:7+5", "main.vgs:7:8+5"} << "";
    QTest::newRow("a local may take a name used in another script")
        << "main.vgs:8:15"
        << "value" << QStringList{"main.vgs:8:14+6", "main.vgs:9:17+6"} << "";
    QTest::newRow("collides with a global in the include")
        << "main.vgs:2:21"
        << "HIGH score" << QStringList{}
        << "Cannot rename to \"HIGH score\": a global variable high score is already declared "
           "in lib.vgi at line 1.";
    QTest::newRow("a local collides with its parameter")
        << "main.vgs:8:15"
        << "who" << QStringList{}
        << "Cannot rename to \"who\": a parameter who is already declared in main.vgs at line 8.";
    QTest::newRow("a global collides with a local")
        << "main.vgs:2:21"
        << "damage" << QStringList{}
        << "Cannot rename to \"damage\": a local variable damage is already declared in main.vgs "
           "at line 9.";
    QTest::newRow("not one name")
        << "main.vgs:2:21"
        << "a,b" << QStringList{}
        << "Cannot rename to \"a,b\": a name is one word without delimiters, \"#\" or line "
           "breaks, and not one of the declaring words.";
    QTest::newRow("a declaring word")
        << "main.vgs:2:21"
        << "Begin" << QStringList{}
        << "Cannot rename to \"Begin\": a name is one word without delimiters, \"#\" or line "
           "breaks, and not one of the declaring words.";
    QTest::newRow("nothing to rename")
        << "main.vgs:6:1"
        << "x" << QStringList{} << "There is no declared name here to rename.";
}

void TestScriptModel::rename() {
    QFETCH(QString, position);
    QFETCH(QString, newName);
    QFETCH(QStringList, edits);
    QFETCH(QString, refusal);
    const ScriptModel model = modelOf(kMain, {{"lib.vgi", kLib}});
    const Position p = at(model, position);
    const RenameResult result = model.rename(p.file, p.line, p.column, newName.toStdString());
    QCOMPARE(result.ok, refusal.isEmpty());
    QCOMPARE(QString::fromStdString(result.message), refusal);
    QCOMPARE(whereAll(model, result.edits), edits);
}

void TestScriptModel::aWordOfTheLanguageIsNotRenamed_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("described");
    // Left open, the first list goes on into the next line, whose
    // parenthesis it reads as the name "begin".
    QTest::newRow("a parenthesis read as a name")
        << std::string("define constant (100, x\r\ndefine constant (1, y)\r\n") << "main.vgs:1:16"
        << "constant ( = defineconstant (main.vgs line 2)";
    QTest::newRow("the word itself")
        << std::string("define constant (1, Begin)\r\n") << "main.vgs:0:21"
        << "constant Begin = 1 (main.vgs line 1)";
}

void TestScriptModel::aWordOfTheLanguageIsNotRenamed() {
    QFETCH(std::string, text);
    QFETCH(QString, position);
    QFETCH(QString, described);
    const ScriptModel model = modelOf(text);
    const Position p = at(model, position);
    QCOMPARE(QString::fromStdString(model.describe(p.file, p.line, p.column)), described);
    TokenRange range;
    QVERIFY(!model.canRename(p.file, p.line, p.column, range));
    const RenameResult result = model.rename(p.file, p.line, p.column, "other");
    QVERIFY(!result.ok);
    QVERIFY(result.edits.empty());
    QCOMPARE(result.message, std::string("\"begin\" is a word of the language, also read from a "
                                         "parenthesis; it cannot be renamed."));
}

void TestScriptModel::hoverAndSignature() {
    const ScriptModel model = modelOf(kMain, {{"lib.vgi", kLib}});
    QCOMPARE(model.describe(0, 10, 5),
             std::string("script show score (value), ID 20 (lib.vgi line 3)"));
    QCOMPARE(model.describe(0, 9, 30), std::string("constant Max HP = 10 (main.vgs line 2)"));
    QCOMPARE(model.describe(0, 8, 16),
             std::string("local variable damage of script fight (main.vgs line 9)"));
    QCOMPARE(model.describe(0, 9, 6), std::string());
    QCOMPARE(model.tokenAt(0, 9, 6), std::string("setvariable"));
    QCOMPARE(model.tokenAt(0, 9, 4), std::string("setvariable"));

    SignatureHelp help;
    QVERIFY(model.signatureAt(0, 10, 16, help));
    QCOMPARE(help.label, std::string("show score(value)"));
    QCOMPARE(help.activeParameter, 0);
    QCOMPARE(help.parameterOffsets, (std::vector<std::pair<int, int>>{{11, 16}}));
    // A script with two parameters, the caret after the first comma, a call
    // inside the arguments closed before it.
    const ScriptModel second = modelOf("script, fight, who, where, begin\nfight (f(1), ");
    QVERIFY(second.signatureAt(0, 1, 12, help));
    QCOMPARE(help.label, std::string("fight(who, where)"));
    QCOMPARE(help.activeParameter, 1);
    QVERIFY(!second.signatureAt(0, 1, 5, help));
    QVERIFY(!modelOf("x # fight (").signatureAt(0, 0, 11, help));
}

void TestScriptModel::completions() {
    const ScriptModel model = modelOf(kMain, {{"lib.vgi", kLib}});
    auto labels = [&](int line, const char* prefix) {
        QStringList out;
        for (const CompletionItem& item : model.completions(0, line, 0, prefix))
            out << QString::fromStdString(item.label + "|" + item.detail);
        out.sort();
        return out;
    };
    // Letter case and blanks ignored; the parameter only inside its script.
    QCOMPARE(labels(9, "W"), (QStringList{"where|parameter where of script fight",
                                          "who|parameter who of script fight"}));
    QCOMPARE(labels(13, "W"), QStringList{});
    QCOMPARE(labels(13, "Show S"), QStringList{"show score|script show score (value), ID 20"});
    QCOMPARE(completionPrefix("setvariable (max h", 18), std::string("max h"));

    const std::vector<std::string> reference = {"<a name=\"about-wait\"></a>", "x",
                                                "<a name=\"about-while\"></a>", "<hr>"};
    const std::vector<CompletionItem> items = referenceCompletions(reference);
    QCOMPARE(int(items.size()), 2);
    QCOMPARE(items[1].label, std::string("while"));
    QCOMPARE(int(items[1].kind), int(CompletionItem::Kind::command));
}

void TestScriptModel::referenceMarkdownOfAnItem() {
    const std::vector<std::string> reference = {"<a name=\"about-wait\"></a>",
                                                "<h3>wait</h3>",
                                                "<p>Waits &lt;n&gt; ticks.</p>",
                                                "<pre>wait (N)</pre>",
                                                "<hr>",
                                                "<a name=\"about-other\"></a>",
                                                "other"};
    QCOMPARE(referenceMarkdown(reference, "wait"),
             std::string("### wait\n\nWaits <n> ticks.\n\n```\nwait (N)\n```"));
    QCOMPARE(referenceMarkdown(reference, "missing"), std::string());
}

void TestScriptModel::cancelledBuildStops() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "global variable (" + std::to_string(i) + ", g" + std::to_string(i) + ")\n";
    const bool cancelled = true;
    MemorySources sources;
    ScriptModel model;
    model.build("/s/main.vgs", text, IncludeSearch{}, sources, &cancelled);
    QVERIFY(model.declarations().size() < 20000);
}

QTEST_GUILESS_MAIN(TestScriptModel)
#include "tst_scriptmodel.moc"
