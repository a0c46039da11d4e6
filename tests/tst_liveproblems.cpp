// The live problems at their tokens, declarations found in the text and its
// includes, what a name is, the compiler report's links and the jump history.
#include "logic/analysis/liveproblems.h"
#include "logic/compiler/reportlinks.h"
#include "logic/edit/navigationhistory.h"
#include "logic/text/lines.h"

#include <QtTest>

#include <map>

using Strings = std::vector<std::string>;
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Strings)

namespace {

// Include files held in memory, by path; a name is found in a directory
// when directory + name is one of them.
class MemoryFiles : public IncludeFileAccess {
public:
    std::map<std::string, std::string> files;
    int asked = 0;
    std::string findFile(const std::string& directory, const std::string& name) override {
        return files.count(directory + name) ? directory + name : std::string();
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        const auto it = files.find(path);
        if (it == files.end()) {
            reason = "gone";
            return false;
        }
        lines = splitLineViews(it->second);
        return true;
    }
    std::string askDirectory(const std::string&) override {
        ++asked;
        return {};
    }
    void reportReadFailure(const std::string&, const std::string&) override {}
};

// The text of each problem's range, with its message.
Strings problemTexts(const std::string& text, MemoryFiles& files) {
    Strings out;
    for (const live::Problem& p : live::findProblems(text, {"dir/", "inc/"}, files))
        out.push_back(text.substr(size_t(p.start), size_t(p.length)) + ": " + p.message);
    return out;
}

} // namespace

class TestLiveProblems : public QObject {
    Q_OBJECT
private slots:
    void problemsStandAtTheirTokens_data();
    void problemsStandAtTheirTokens();
    void missingIncludeIsNeverAskedFor();
    void nameTokens_data();
    void nameTokens();
    void declarations_data();
    void declarations();
    void describedNames_data();
    void describedNames();
    void reportLinksAsWritten_data();
    void reportLinksAsWritten();
    void historyGoesBackAndForward();
};

void TestLiveProblems::problemsStandAtTheirTokens_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<Strings>("expected");
    QTest::newRow("clean") << std::string("global variable (1, a, 2, b)\r\n") << Strings{};
    QTest::newRow("shared global ID, names in blanks and capitals")
        << std::string("global variable (1, Hit Points, 1,  lives )\r\n")
        << Strings{"Hit Points: global ID 1 is shared with lives",
                   "lives: global ID 1 is shared with hitpoints"};
    QTest::newRow("shared script ID at the scripts' own lines")
        << std::string("define script, begin\r\n 7, fight, none\r\n 7, flee, none\r\nend\r\n"
                       "script, fight, begin\r\nend\r\nscript, flee, begin\r\nend\r\n")
        << Strings{"fight: script ID 7 is shared with flee",
                   "flee: script ID 7 is shared with fight"};
    QTest::newRow("a name in a comment is not the token")
        << std::string("# x\r\nglobal variable (3, x, 3, y) # x\r\n")
        << Strings{"x: global ID 3 is shared with y", "y: global ID 3 is shared with x"};
    QTest::newRow("constant declared twice")
        << std::string("define constant (1, max)\r\ndefine constant (2, max)\r\n")
        << Strings{"max: constant max is declared more than once"};
    QTest::newRow("missing include at its line")
        << std::string("# start\r\ninclude, nothere.vgi\r\n")
        << Strings{"nothere.vgi: include file nothere.vgi not found"};
    QTest::newRow("a conflict with an include's name marks only the text's own")
        << std::string("include, lib.vgi\r\nglobal variable (5, mine)\r\n")
        << Strings{"mine: global ID 5 is shared with theirs"};
}

void TestLiveProblems::problemsStandAtTheirTokens() {
    QFETCH(std::string, text);
    QFETCH(Strings, expected);
    MemoryFiles files;
    files.files["dir/lib.vgi"] = "global variable (5, theirs)\r\n";
    QCOMPARE(problemTexts(text, files), expected);
}

void TestLiveProblems::missingIncludeIsNeverAskedFor() {
    // The question goes to the quiet layer: the files never see it.
    MemoryFiles files;
    const std::string text = "include, a.vgi\r\ninclude, b.vgi\r\n";
    QCOMPARE(problemTexts(text, files), (Strings{"a.vgi: include file a.vgi not found",
                                                 "b.vgi: include file b.vgi not found"}));
    QCOMPARE(files.asked, 0);
}

void TestLiveProblems::nameTokens_data() {
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::newRow("second token") << std::string("script, fight, begin") << std::string("fight")
                                  << 8 << 5;
    QTest::newRow("blanks and case")
        << std::string("global variable (1,  Max  HP)") << std::string("maxhp") << 21 << 7;
    QTest::newRow("part of a longer token is no match")
        << std::string("script, fighter, begin") << std::string("fight") << -1 << 0;
    QTest::newRow("after a comment mark")
        << std::string("end # fight") << std::string("fight") << -1 << 0;
    QTest::newRow("after a double dash") << std::string("lives -- x") << std::string("x") << 9 << 1;
}

void TestLiveProblems::nameTokens() {
    QFETCH(std::string, line);
    QFETCH(std::string, name);
    QFETCH(int, start);
    QFETCH(int, length);
    const auto found = live::findNameToken(line, name);
    QCOMPARE(found ? int(found->first) : -1, start);
    if (found)
        QCOMPARE(int(found->second), length);
}

void TestLiveProblems::declarations_data() {
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("path");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("in the text") << std::string("score") << std::string() << 1 << 20;
    QTest::newRow("in an include")
        << std::string("showscore") << std::string("dir/lib.vgi") << 2 << 8;
    QTest::newRow("in an include's include")
        << std::string("deep") << std::string("inc/deep.vgi") << 0 << 20;
    QTest::newRow("unknown") << std::string("nowhere") << std::string("-") << -1 << -1;
}

void TestLiveProblems::declarations() {
    QFETCH(std::string, name);
    QFETCH(std::string, path);
    QFETCH(int, line);
    QFETCH(int, column);
    MemoryFiles files;
    files.files["dir/lib.vgi"] =
        "include, deep.vgi\r\n# helpers\r\nscript, Show Score, begin\r\nend\r\n";
    files.files["inc/deep.vgi"] = "global variable (9, deep)\r\n";
    const std::string text = "include, lib.vgi\r\nglobal variable (1, score)\r\n";
    const auto found = live::findDeclaration(name, text, {"dir/", "inc/"}, files);
    QCOMPARE(found ? found->path : std::string("-"), path);
    QCOMPARE(found ? found->line : -1, line);
    QCOMPARE(found ? int(found->column) : -1, column);
}

void TestLiveProblems::describedNames_data() {
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("described");
    QTest::newRow("constant") << std::string("maxhp") << std::string("constant maxhp = 10");
    QTest::newRow("global") << std::string("score") << std::string("global variable score, ID 2");
    QTest::newRow("script with ID and parameters")
        << std::string("fight") << std::string("script fight, ID 7 (who, where)");
    QTest::newRow("script without definition") << std::string("idle") << std::string("script idle");
    QTest::newRow("a local is not declared") << std::string("who") << std::string();
}

void TestLiveProblems::describedNames() {
    QFETCH(std::string, name);
    QFETCH(std::string, described);
    const std::string text = "define constant (10, max hp)\r\nglobal variable (2, score)\r\n"
                             "define script (7, fight, none)\r\n"
                             "script, fight, who, where, begin\r\nend\r\n"
                             "script, idle, begin\r\nend\r\n";
    MemoryFiles files;
    DeclarationLists lists;
    live::findProblems(text, {}, files, &lists);
    QCOMPARE(live::describeName(lists, name), described);
}

void TestLiveProblems::reportLinksAsWritten_data() {
    QTest::addColumn<Strings>("html");
    QTest::addColumn<Strings>("expected"); // target|text
    QTest::newRow("one link")
        << Strings{"<p>game.vgs(2): <a href=\"game.vgs#2\">error: missing end</a></p>"}
        << Strings{"game.vgs#2|error: missing end"};
    QTest::newRow("upper case, single quotes, entities, tags inside")
        << Strings{"<A HREF='C# docs/g.vgs#5'><b>x &lt; y</b>&amp;z</A>"}
        << Strings{"C# docs/g.vgs#5|x < y&z"};
    QTest::newRow("over two lines, unquoted")
        << Strings{"<a href=g.vgs#3>first", "second</a><a name=\"x\">no target</a>"}
        << Strings{"g.vgs#3|first second"};
    QTest::newRow("an abbreviation tag is no link") << Strings{"<abbr>e</abbr>"} << Strings{};
}

void TestLiveProblems::reportLinksAsWritten() {
    QFETCH(Strings, html);
    QFETCH(Strings, expected);
    Strings got;
    for (const ReportLink& link : reportLinks(html))
        got.push_back(link.target + "|" + link.text);
    QCOMPARE(got, expected);
}

void TestLiveProblems::historyGoesBackAndForward() {
    NavigationHistory history(3);
    QVERIFY(!history.back({"a", 0}));
    history.record({"a", 1});
    history.record({"a", 1}); // the same place twice is one step
    history.record({"b", 2});
    QCOMPARE(*history.back({"c", 3}), (NavigationPlace{"b", 2}));
    QCOMPARE(*history.back({"b", 2}), (NavigationPlace{"a", 1}));
    QVERIFY(!history.canGoBack());
    QCOMPARE(*history.forward({"a", 1}), (NavigationPlace{"b", 2}));
    // A new jump forgets the places ahead.
    history.record({"b", 9});
    QVERIFY(!history.canGoForward());
    // The oldest go past the limit.
    history.record({"x", 1});
    history.record({"y", 1});
    QCOMPARE(*history.back({"z", 0}), (NavigationPlace{"y", 1}));
    QCOMPARE(*history.back({"y", 1}), (NavigationPlace{"x", 1}));
    QCOMPARE(*history.back({"x", 1}), (NavigationPlace{"b", 9}));
    QVERIFY(!history.canGoBack());
}

QTEST_GUILESS_MAIN(TestLiveProblems)
#include "tst_liveproblems.moc"
