// Option letters, the compiler's command line and report links.
#include "logic/compiler/commandline.h"
#include "logic/compiler/optionletters.h"
#include "logic/compiler/reportlinks.h"

#include <QtTest>

#include <set>

using Strings = std::vector<std::string>;
// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so both column types
// have to be declared at file scope, ahead of the data functions.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Strings)

class TestCompilerLogic : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by name: letters() runs once for each row of
    // letters_data(). Renaming one slot without the other leaves QFETCH with no data to fetch.
    void letters_data();
    void letters();
    void caption_data();
    void caption();
    void commandLine_data();
    void commandLine();
    void links_data();
    void links();
};

// The rows fix the rule that c, d, w and f belong to version 2, k and v to version 1, and y to
// both. The result comes in a fixed order, cdwfy or kvy, whatever the order of the input.
void TestCompilerLogic::letters_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<std::string>("checked");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("all seven, version 2") << 2 << std::string("kvcdwfy") << std::string("cdwfy");
    QTest::newRow("all seven, version 1") << 1 << std::string("kvcdwfy") << std::string("kvy");
    // The doubled w in "yfwwdc" must come out once, so six letters give the five of "cdwfy".
    QTest::newRow("order and repeats do not matter")
        << 2 << std::string("yfwwdc") << std::string("cdwfy");
    QTest::newRow("upper case") << 2 << std::string("CW") << std::string("cw");
    QTest::newRow("strangers dropped") << 2 << std::string("xqzy!") << std::string("y");
    QTest::newRow("only y") << 1 << std::string("y") << std::string("y");
    QTest::newRow("none") << 1 << std::string() << std::string();
}

void TestCompilerLogic::letters() {
    QFETCH(int, version);
    QFETCH(std::string, checked);
    QFETCH(std::string, expected);
    QCOMPARE(optionletters::buildLetters(version, checked), expected);
}

void TestCompilerLogic::caption_data() {
    QTest::addColumn<std::string>("letters");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("no letters") << std::string() << std::string("&options");
    QTest::newRow("one letter") << std::string("y") << std::string("&options y");
    QTest::newRow("three letters") << std::string("cwy") << std::string("&options cwy");
    // The caption shows the stored letters as they are: no case folding and no filtering, unlike
    // buildLetters(). "KVx" therefore keeps its capitals and the x that no version knows.
    QTest::newRow("hand-edited, as stored") << std::string("KVx") << std::string("&options KVx");
}

void TestCompilerLogic::caption() {
    QFETCH(std::string, letters);
    QFETCH(std::string, expected);
    QCOMPARE(optionletters::optionsCaption(letters), expected);
}

// A row describes one command in two forms. "parameters" is the joined text, where version 2 puts
// the path in quotes; "arguments" is the list, whose elements hold the path bare.
void TestCompilerLogic::commandLine_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<std::string>("letters");
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("shortPath");
    QTest::addColumn<std::string>("parameters");
    QTest::addColumn<Strings>("arguments");
    const std::string path = "C:\\My Scripts\\game.vgs";
    const std::string shortPath = "C:\\MYSCRI~1\\game.vgs";
    QTest::newRow("version 2 quotes the full path")
        << 2 << std::string("cw") << path << shortPath
        << std::string("-zcw \"C:\\My Scripts\\game.vgs\"") << Strings{"-zcw", path};
    QTest::newRow("version 1 takes the short form unquoted")
        << 1 << std::string("k") << path << shortPath << std::string("-zk C:\\MYSCRI~1\\game.vgs")
        << Strings{"-zk", shortPath};
    // The "-z" switch stays even when no letter follows it.
    QTest::newRow("no letters") << 2 << std::string() << path << shortPath
                                << std::string("-z \"C:\\My Scripts\\game.vgs\"")
                                << Strings{"-z", path};
    // Version 1 adds no quotes, so the blank in "/a b/x.vgs" stands open in the text, while the
    // list still holds the path as one element.
    QTest::newRow("hand-edited letters pass unchanged")
        << 1 << std::string("CWq") << std::string("/a b/x.vgs") << std::string("/a b/x.vgs")
        << std::string("-zCWq /a b/x.vgs") << Strings{"-zCWq", "/a b/x.vgs"};
    // The name holds double quotes of its own. The expected text wraps it without escaping them,
    // so the text cannot simply be split again at its quotes; the list keeps the path whole.
    const std::string shell = "/d/it's \"$(rm -rf x)\"; `id` $HOME.vgs";
    QTest::newRow("shell characters stay one argument")
        << 2 << std::string("y") << shell << shell << "-zy \"" + shell + "\""
        << Strings{"-zy", shell};
    // With version 3 the file argument is empty, so the text ends in the blank after "-zy". The
    // list is empty altogether, without even the switch.
    QTest::newRow("invalid version builds no file argument")
        << 3 << std::string("y") << path << shortPath << std::string("-zy ") << Strings{};
}

void TestCompilerLogic::commandLine() {
    QFETCH(int, version);
    QFETCH(std::string, letters);
    QFETCH(std::string, path);
    QFETCH(std::string, shortPath);
    QFETCH(std::string, parameters);
    QFETCH(Strings, arguments);
    QCOMPARE(commandline::compilerParameters(letters,
                                             commandline::fileArgument(version, path, shortPath)),
             parameters);
    QCOMPARE(commandline::compilerArguments(version, letters, path, shortPath), arguments);
}

// Report links count lines from 1 and jumps from 0, so "#12" gives 11. A link to a file without a
// usable number gives -1. Where "jumps" is false, file and line are mere fillers that links() does
// not compare.
void TestCompilerLogic::links_data() {
    QTest::addColumn<std::string>("target");
    QTest::addColumn<bool>("jumps");
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("full path") << std::string("/doc/game.vgs#12") << true
                               << std::string("/doc/game.vgs") << 11;
    QTest::newRow("relative to the document's directory")
        << std::string("game.vgs#3") << true << std::string("/doc/game.vgs") << 2;
    // The file list holds both "here.vgs" and "/doc/here.vgs"; the one below the document's
    // directory has to be chosen.
    QTest::newRow("relative, never under the working directory")
        << std::string("here.vgs#1") << true << std::string("/doc/here.vgs") << 0;
    QTest::newRow("only in the working directory")
        << std::string("cwd.vgs#1") << false << std::string() << 0;
    // "/doc/C" is also in the file list, so cutting the target at its first hash would open the
    // wrong file.
    QTest::newRow("hash in a relative path")
        << std::string("C# docs/g.vgs#2") << true << std::string("/doc/C# docs/g.vgs") << 1;
    QTest::newRow("hash in a full path")
        << std::string("/doc/C# docs/g.vgs#7") << true << std::string("/doc/C# docs/g.vgs") << 6;
    QTest::newRow("hash in the path, no line part")
        << std::string("D# docs/h.vgs") << true << std::string("/doc/D# docs/h.vgs") << -1;
    // Both "/doc/two.vgs" and "/doc/two.vgs#5" exist. The longer name wins, which leaves 9 as the
    // line, or 8 counted from 0.
    QTest::newRow("a name with a hash wins over a shorter one")
        << std::string("two.vgs#5#9") << true << std::string("/doc/two.vgs#5") << 8;
    QTest::newRow("no line part") << std::string("game.vgs") << true << std::string("/doc/game.vgs")
                                  << -1;
    QTest::newRow("line not a number")
        << std::string("game.vgs#twelve") << true << std::string("/doc/game.vgs") << -1;
    QTest::newRow("text after a second hash ignored")
        << std::string("game.vgs#5#9") << true << std::string("/doc/game.vgs") << 4;
    QTest::newRow("empty line part")
        << std::string("game.vgs#") << true << std::string("/doc/game.vgs") << -1;
    // Taking 1 from INT32_MIN would overflow, so the value has to stay as it is.
    QTest::newRow("smallest number does not wrap")
        << std::string("game.vgs#-2147483648") << true << std::string("/doc/game.vgs")
        << int(INT32_MIN);
    // Refused although "/doc/#5" is in the file list: a target needs a name before its hash.
    QTest::newRow("begins with a hash") << std::string("#5") << false << std::string() << 0;
    QTest::newRow("no such file") << std::string("gone.vgs#5") << false << std::string() << 0;
    QTest::newRow("web link") << std::string("http://example.com/game.vgs#5") << false
                              << std::string() << 0;
    QTest::newRow("file url") << std::string("file:///doc/game.vgs#5") << false << std::string()
                              << 0;
    QTest::newRow("empty") << std::string() << false << std::string() << 0;
}

void TestCompilerLogic::links() {
    QFETCH(std::string, target);
    QFETCH(bool, jumps);
    QFETCH(std::string, file);
    QFETCH(int, line);
    const std::set<std::string> files{
        "/doc/game.vgs", "here.vgs",           "/doc/here.vgs", "cwd.vgs", "/doc/two.vgs#5",
        "/doc/two.vgs",  "/doc/C# docs/g.vgs", "/doc/C",        "/doc/#5", "/doc/D# docs/h.vgs"};
    // Existence is an exact match against the set, so the test touches no disk and a bare name
    // stands for a file in the working directory.
    const auto exists = [&files](const std::string& f) { return files.count(f) > 0; };
    const std::optional<ReportJump> jump = reportJump(target, "/doc/", exists);
    QCOMPARE(jump.has_value(), jumps);
    if (jump) {
        QCOMPARE(jump->file, file);
        QCOMPARE(jump->line, line);
    }
}

QTEST_GUILESS_MAIN(TestCompilerLogic)
#include "tst_compilerlogic.moc"
