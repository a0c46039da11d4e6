/*
 * Checks DeclarationScanner by running scripts through it and comparing the resulting
 * DeclarationLists as text. A fake file access stands in for the disk: the scanner looks up, reads
 * and asks for include files through it, and the fake records those calls so that tests can check
 * which files were touched and in what order. Most tests go through scan(), which uses fresh lists
 * and returns their dump; tests that need the result of parseall, the read-ahead setting or
 * several scans on the same lists build the scanner themselves. Script lines and the atline values
 * are counted from 0.
 */
#include "logic/analysis/scanner.h"
#include "logic/text/lines.h"
#include "logic/text/textutil.h"

#include <QtTest>

#include <map>
#include <set>

namespace {

// Include files held in memory, by full path. The fixed-name rule is the one
// the platform gives: the exact name, else the entry that matches ignoring case.
class MemoryFiles : public IncludeFileAccess {
public:
    // The map is ordered by byte value, so among paths that differ only in letter case the search
    // loop in findFile returns the one with capitals first, for example LIB.vgi before Lib.vgi.
    std::map<std::string, std::string> files;
    std::set<std::string> unreadable;
    std::map<std::string, std::string> answers; // name -> directory the user gives
    // Filled in call order, since the tests compare whole vectors: order and repeats count as much
    // as content.
    std::vector<std::string> asked, read, failures;
    // busy is the number of scans started minus those finished. Tests expect 0 afterwards, also
    // when a scan stopped early.
    int busy = 0, maxBusy = 0, includesEmptied = 0;

    std::string findFile(const std::string& directory, const std::string& name) override {
        if (files.count(directory + name))
            return directory + name;
        // The whole path may match in any letter case, but the directory part must also match
        // exactly; only the file name is free. The stored spelling is returned, so later reads use
        // a key that exists in the map.
        for (const auto& [path, text] : files)
            if (textutil::equalsIgnoringAsciiCase(path, directory + name) &&
                path.compare(0, directory.size(), directory) == 0)
                return path;
        return {};
    }
    bool readLines(const std::string& path, LineViews& lines, std::string& reason) override {
        // Recorded before the check for unreadable files, so a failed attempt also appears in the
        // list.
        read.push_back(path);
        if (unreadable.count(path)) {
            reason = "Permission denied";
            return false;
        }
        // at() throws for an unknown path, so the path has to be one that findFile returned.
        lines = splitLineViews(files.at(path));
        return true;
    }
    std::string askDirectory(const std::string& name) override {
        asked.push_back(name);
        // A name with no entry gives an empty string, the same as an entry with an empty answer,
        // which is how the tests cancel the question.
        const auto it = answers.find(name);
        return it == answers.end() ? std::string() : it->second;
    }
    void reportReadFailure(const std::string& path, const std::string& reason) override {
        failures.push_back(path + ": " + reason);
    }
    void scanStarted() override { maxBusy = std::max(maxBusy, ++busy); }
    void scanFinished() override { --busy; }
    void includesDone() override { ++includesEmptied; }
};

// Writes each list's lines with the list's name in front, in the fixed order of the table below.
// Expected texts must follow that order, not the order of declarations in the script, and an empty
// list leaves no trace.
QString dump(const DeclarationLists& lists) {
    const std::pair<const char*, const NameValueList*> named[] = {
        {"scripts", &lists.scripts},     {"defines", &lists.defines},
        {"globals", &lists.globals},     {"constants", &lists.constants},
        {"variables", &lists.variables}, {"includes", &lists.includes},
        {"atline", &lists.atline}};
    QStringList out;
    for (const auto& [name, list] : named)
        for (const std::string& line : list->lines())
            out << QString::fromLatin1(name) + ": " + QString::fromStdString(line);
    return out.join('\n');
}

// The two false arguments make this a scan of a document, which clears the lists and goes on to
// the include files. The result of parseall is dropped here, so a test that cares about success or
// stopping has to call it directly.
QString scan(const std::string& script, MemoryFiles& files, const IncludeSearch& search = {}) {
    DeclarationLists lists;
    DeclarationScanner scanner(lists, search, files);
    scanner.parseall(splitLineViews(script), false, false);
    return dump(lists);
}

// The directories end in a slash because findFile joins directory and name without adding one. The
// first is searched before the second.
IncludeSearch dirs() {
    return IncludeSearch{"/doc/", "/inc/"};
}

} // namespace

// Qt Test runs the private slots and, before a slot, calls the one with the same name plus _data
// to fill its table of rows. Every test builds its own MemoryFiles, so no state passes from one to
// another.
class TestScanner : public QObject {
    Q_OBJECT
private slots:
    void declarations_data();
    void declarations();
    void includes_data();
    void includes();
    void searchOrder_data();
    void searchOrder();
    void eachIncludeOnce();
    void thousandsOfIncludes();
    void readAheadGivesTheSameLists_data();
    void readAheadGivesTheSameLists();
    void unreadableIncludeStops();
    void progressStopsTheScan_data();
    void progressStopsTheScan();
    void documentScanStartsAfresh();
    void badInputFinishes_data();
    void badInputFinishes();
    void sharedIds();
    void reservedListsScanAlike();
    void namesFoundWhileTheTableGrows_data();
    void namesFoundWhileTheTableGrows();
};

// Each row holds a script and the exact dump expected for it, atline entries included. No include
// file exists for these rows.
void TestScanner::declarations_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lists");

    // The number stands first in the script but the name first in the list. Names lose their
    // blanks and capitals, so "max hp" becomes maxhp.
    QTest::newRow("constant") << "define constant (10, max hp)"
                              << "constants: maxhp=10\natline: maxhp=0";
    QTest::newRow("constant list over several lines")
        << "x\nx\nx\ndefine constant, begin\n1, alpha\nend"
        << "constants: alpha=1\natline: alpha=4";
    // The constants list keeps both declarations, while atline has one entry per name and the
    // later line, 1, replaces 0.
    QTest::newRow("constant declared twice") << "define constant (1, a)\ndefine constant (2, a)"
                                             << "constants: a=1\nconstants: a=2\natline: a=1";
    // Names with the same ID are gathered in one line, yet each name gets its own atline entry.
    QTest::newRow("globals sharing an ID") << "global variable (1, a, 1, b)"
                                           << "globals: 1=(a),(b)\natline: a=0\natline: b=0";
    QTest::newRow("empty token between commas") << "global variable (\n5,,a\n)"
                                                << "globals: 5=(a)\natline: a=1";
    // After the name comes a count of default values, and that many words are skipped before the
    // next ID. Here 2 skips the two zeros, so 6 is read as an ID. Script definitions add nothing
    // to atline.
    QTest::newRow("default values skipped") << "define script (5, foo, 2, 0, 0, 6, bar, none)"
                                            << "defines: 5=(foo)\ndefines: 6=(bar)";
    // The words zero, 0 and none all mean that no default values follow, so the next word is an ID
    // at once.
    QTest::newRow("count of zero words") << "define script (1, a, zero, 2, b, 0, 3, c, none)"
                                         << "defines: 1=(a)\ndefines: 2=(b)\ndefines: 3=(c)";
    QTest::newRow("hexadecimal count") << "define script (1, a, $2, 0, 0, 2, b, 0)"
                                       << "defines: 1=(a)\ndefines: 2=(b)";
    // three is already known as 3, so the words 1, 2 and 3 are skipped and 10 is the next ID.
    QTest::newRow("count from a constant")
        << "define constant (3, three)\ndefine script (9, baz, three, 1, 2, 3, 10, qux, 0)"
        << "defines: 9=(baz)\ndefines: 10=(qux)\nconstants: three=3\natline: three=0";
    // Constants are looked up while the text is read from top to bottom, so a name declared
    // further down still counts as 0.
    QTest::newRow("count from a later constant is 0")
        << "define script (4, go, maxargs, 0)\ndefine constant (2, maxargs)"
        << "defines: 4=(go)\nconstants: maxargs=2\natline: maxargs=1";
    // The count promises five values but the parenthesis closes after one. Skipping must stop
    // there, or the second declaration would be swallowed.
    QTest::newRow("end ends the default values")
        << "define script (1, a, 5, 0)\ndefine script (2, b, none)"
        << "defines: 1=(a)\ndefines: 2=(b)";
    // The word autonumber is kept as the ID itself, so all such scripts land in the same line.
    QTest::newRow("autonumber shares one line")
        << "define script (autonumber, foo, none)\ndefine script (autonumber, bar, none)"
        << "defines: autonumber=(foo),(bar)";
    QTest::newRow("script header with parameters") << "script, Fight, who, where, begin"
                                                   << "scripts: fight=(who,where)\natline: fight=0";
    QTest::newRow("script header without parameters") << "script, idle loop, begin"
                                                      << "scripts: idleloop=()\natline: idleloop=0";
    QTest::newRow("header over several lines") << "\nscript, fight,\n who,\n where\nbegin"
                                               << "scripts: fight=(who,where)\natline: fight=1";
    // An opening parenthesis acts like begin. The header ends at once, and a and b are not taken
    // as parameters.
    QTest::newRow("parenthesis starts the body") << "script, foo (a, b)"
                                                 << "scripts: foo=()\natline: foo=0";
    QTest::newRow("header ended by end") << "script, f, a, end"
                                         << "scripts: f=(a)\natline: f=0";
    // A repeated header overwrites the parameters, unlike globals and definitions, which add
    // another name to the line.
    QTest::newRow("later header replaces the value")
        << "script, a, x, begin\nend\nscript, a, y, begin"
        << "scripts: a=(y)\natline: a=2";
    // Variables from separate declarations are joined under the script they stand in. setvariable
    // must not be mistaken for a declaration, and local variables get no atline entry.
    QTest::newRow("local variables gather under the last header")
        << "script, fight, begin\nvariable (x, y)\nsetvariable (x, 1)\nvariable (z)\nend"
        << "scripts: fight=()\nvariables: fight=x,y,z\natline: fight=0";
    // Without a header the owner's name is empty, which leaves nothing before the equals sign.
    QTest::newRow("variables before any header") << "variable (q)"
                                                 << "variables: =q";
    // A constant and a global of the same name share the atline entry, and the later line wins.
    QTest::newRow("names share one line list") << "define constant (1, a)\nglobal variable (2, a)"
                                               << "globals: 2=(a)\nconstants: a=1\natline: a=1";
    QTest::newRow("comment") << "# define constant (1, x)\nx = 5 # global variable (1, y)"
                             << "";
    // Keywords are compared without blanks, tabs or capitals, so DefineConstant and DEFINE, tab,
    // CONSTANT are the same word.
    QTest::newRow("letter case and blanks") << "DefineConstant(1,X)\nDEFINE\tCONSTANT(2, Y)"
                                            << "constants: x=1\nconstants: y=2\natline: x=0\n"
                                               "atline: y=1";
    // A line end closes a word, so define and constant are not joined into the keyword.
    QTest::newRow("word split over two lines") << "define\nconstant (1, x)"
                                               << "";
    // The word after a keyword has to be begin or an opening parenthesis. Here x takes its place,
    // so the block that follows belongs to no declaration.
    QTest::newRow("keyword without begin drops the next token") << "global variable, x, (1, b)"
                                                                << "";
    // Without commas the whole line is one word, which matches no keyword.
    QTest::newRow("blanks do not delimit") << "global variable begin 1, a end"
                                           << "";
    QTest::newRow("begin end words with commas") << "global variable, begin, 1, a, end"
                                                 << "globals: 1=(a)\natline: a=0";
    // Minus signs and a plus also part words here. 7 pairs with hp; mp is left as an ID without a
    // name and adds nothing.
    QTest::newRow("other delimiters") << "global variable (7--hp+mp)"
                                      << "globals: 7=(hp)\natline: hp=0";
    QTest::newRow("stray end, begin and parentheses") << "end\nbegin\n)))((\n("
                                                      << "";
    // Names are stored in small letters without blanks, so the third line repeats the first and is
    // not added. The slash ends a word, which leaves just sub of the second.
    QTest::newRow("include names normalised")
        << "include, My File.VGI\ninclude, sub/x.vgi\ninclude, my file.vgi"
        << "includes: myfile.vgi=include\nincludes: sub=include";
    QTest::newRow("empty document") << ""
                                    << "";
}

void TestScanner::declarations() {
    QFETCH(QString, script);
    MemoryFiles files;
    QTEST(scan(script.toStdString(), files), "lists");
}

// Rows for scans that read include files; the files themselves are set up in includes().
void TestScanner::includes_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lists");

    QTest::newRow("include declarations have no line")
        << "include, lib.vgi\nscript, main, begin"
        << "scripts: main=()\nscripts: heal=(who)\ndefines: 6=(heal)\nglobals: 5=(hp)\n"
           "constants: maxargs=2\nvariables: heal=amount\nincludes: lib.vgi=include\n"
           "atline: main=1";
    // one is known from the document, so uses.vgi has one default value to skip, the 0, and 4 is
    // read as the next ID.
    QTest::newRow("document constants count in includes")
        << "define constant (1, one)\ninclude, uses.vgi"
        << "defines: 3=(x)\ndefines: 4=(y)\nconstants: one=1\nincludes: uses.vgi=include\n"
           "atline: one=0";
    // The document is read to its end before the include file, so maxargs is still unknown where
    // it is used, and 4=(go) comes before 6=(heal).
    QTest::newRow("include constants do not count in the document")
        << "define script (4, go, maxargs, 0)\ninclude, lib.vgi"
        << "scripts: heal=(who)\ndefines: 4=(go)\ndefines: 6=(heal)\nglobals: 5=(hp)\n"
           "constants: maxargs=2\nvariables: heal=amount\nincludes: lib.vgi=include";
    // From this file just globals, constants and includes are taken: its script definition, header
    // and local variable are missing from the result. more.vgi is listed although it cannot be
    // found.
    QTest::newRow("definitions only in stdcmds.vgd")
        << "include, STDCMDS.VGD"
        << "globals: 9=(timer)\nconstants: true=1\nincludes: stdcmds.vgd=include\n"
           "includes: more.vgi=include";
    // The header main of the document does not carry over, so free is stored under the empty name.
    QTest::newRow("local variables of an include file start afresh")
        << "script, main, begin\ninclude, loose.vgi"
        << "scripts: main=()\nvariables: =free\n"
           "includes: loose.vgi=include\n"
           "atline: main=0";
}

void TestScanner::includes() {
    QFETCH(QString, script);
    MemoryFiles files;
    files.files["/doc/lib.vgi"] = "define constant (2, maxargs)\nglobal variable (5, hp)\n"
                                  "define script (6, heal, none)\nscript, heal, who, begin\n"
                                  "variable (amount)\nend\n";
    files.files["/doc/uses.vgi"] = "define script (3, x, one, 0, 4, y, none)";
    // Stored with one capital while the script writes all capitals, so finding it relies on the
    // search that ignores letter case.
    files.files["/inc/Stdcmds.vgd"] = "global variable (9, timer)\ndefine constant (1, true)\n"
                                      "define script (-1, wait, 1, 1)\nscript, wait, ticks, begin\n"
                                      "variable (v)\ninclude, more.vgi\n";
    files.files["/doc/loose.vgi"] = "variable (free)";
    QTEST(scan(script.toStdString(), files, dirs()), "lists");
    QCOMPARE(files.busy, 0);
    // includesDone is called once for the whole scan, not once per file.
    QCOMPARE(files.includesEmptied, 1);
}

// Each row removes one more place from the front of the list, which shows where the scanner looks
// next. The user is asked when the three earlier places have failed.
void TestScanner::searchOrder_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<bool>("asked");

    const QStringList all{"lib.vgi", "/doc/lib.vgi", "/inc/lib.vgi", "/asked/lib.vgi"};
    QTest::newRow("found directly first") << all << "/asked/"
                                          << "lib.vgi" << false;
    QTest::newRow("then in localdir") << all.mid(1) << "/asked/"
                                      << "/doc/lib.vgi" << false;
    QTest::newRow("then in incloc") << all.mid(2) << "/asked/"
                                    << "/inc/lib.vgi" << false;
    QTest::newRow("then where the user says") << all.mid(3) << "/asked/"
                                              << "/asked/lib.vgi" << true;
    QTest::newRow("question cancelled") << all.mid(3) << ""
                                        << "" << true;
    // The directory given by the user does not hold the file either, so nothing is read and the
    // question is not repeated.
    QTest::newRow("answer without the file") << QStringList{} << "/asked/"
                                             << "" << true;
    // The path read is the one on disk, with its own capitals, not the name from the script.
    QTest::newRow("name in another letter case") << QStringList{"/inc/Lib.VGI"} << ""
                                                 << "/inc/Lib.VGI" << false;
}

void TestScanner::searchOrder() {
    QFETCH(QStringList, present);
    QFETCH(QString, answer);
    QFETCH(QString, readPath);
    QFETCH(bool, asked);
    MemoryFiles files;
    for (const QString& path : present)
        files.files[path.toStdString()] = "global variable (1, " + path.toStdString() + ")";
    // The key is in small letters although the script says Lib.vgi, because the scanner asks with
    // the normalised name.
    files.answers["lib.vgi"] = answer.toStdString();
    scan("include, Lib.vgi", files, dirs());
    QCOMPARE(files.read, readPath.isEmpty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{readPath.toStdString()});
    QCOMPARE(files.asked, asked ? std::vector<std::string>{"lib.vgi"} : std::vector<std::string>{});
}

// The files include each other and themselves in a circle, so the scan ends only if a name already
// listed is not taken up again.
void TestScanner::eachIncludeOnce() {
    MemoryFiles files;
    files.files["/doc/a.vgi"] = "include, b.vgi\ninclude, a.vgi\ninclude, gone.vgi";
    files.files["/doc/b.vgi"] = "include, a.vgi\ninclude, B.vgi\ninclude, c.vgi";
    files.files["/doc/c.vgi"] = "global variable (1, c)";
    const QString lists = scan("include, a.vgi\ninclude, b.vgi\ninclude, A.VGI", files, dirs());
    QCOMPARE(files.read, (std::vector<std::string>{"/doc/a.vgi", "/doc/b.vgi", "/doc/c.vgi"}));
    QCOMPARE(files.asked, std::vector<std::string>{"gone.vgi"});
    // Names are worked off in the order they are found: a.vgi and b.vgi come from the document,
    // then gone.vgi from a.vgi, then c.vgi from b.vgi.
    QCOMPARE(lists, QString("globals: 1=(c)\nincludes: a.vgi=include\nincludes: b.vgi=include\n"
                            "includes: gone.vgi=include\nincludes: c.vgi=include"));

    // The answer is not kept: the next scan asks again.
    scan("include, gone.vgi", files, dirs());
    QCOMPARE(files.asked, (std::vector<std::string>{"gone.vgi", "gone.vgi"}));
}

void TestScanner::readAheadGivesTheSameLists_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("linesPerBatch");
    QTest::newRow("one worker, a line a batch") << 1 << 1;
    QTest::newRow("two workers, three lines a batch") << 2 << 3;
    QTest::newRow("three workers, 64 lines a batch") << 3 << 64;
}

// Compares a scan with worker threads to one without, for several batch sizes. Neither may change
// the lists or their order.
void TestScanner::readAheadGivesTheSameLists() {
    // Declarations that run over line ends, so that batches cut through
    // them, and an include file that counts with the document's constants.
    const auto declarations = [](const std::string& prefix) {
        // Every round gives one constant, global, script definition and header, broken across
        // lines. In round 2, "max 2" counts 2, so the words 1 and 2 are skipped and the ID 2 gets
        // the name t2. From round 6 on the count is larger than the words left, and the
        // parenthesis ends the skipping.
        std::string text;
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i), id = prefix + n;
            text += "define constant (" + n + ",\n Max " + id + ")\nglobal variable (\n" + n +
                    ", G" + id + ")\ndefine script (" + n + ", s" + id + ", max " + id +
                    ",\n 1, 2, " + n + ", t" + id + ", none)\nscript, s" + id +
                    ",\n who # a comment\n, begin\n variable (a" + id + ", b)\nend\n";
        }
        return text;
    };
    MemoryFiles files;
    // "max 7" exists only in the document, as lib.vgi names its own constants maxlib0 and so on.
    // With the value 7 all six remaining words are skipped; if the constant were not seen, they
    // would be read as further definitions.
    files.files["/doc/lib.vgi"] =
        declarations("lib") + "define script (1, x, max 7, 5, 6, 7, 2, y, 0)";
    const std::string script = "include, lib.vgi\n" + declarations("");
    const IncludeSearch search = dirs();
    const auto scanWith = [&](unsigned workers, size_t linesPerBatch) {
        DeclarationLists lists;
        DeclarationScanner scanner(lists, search, files);
        scanner.setReadAhead(workers, linesPerBatch);
        scanner.parseall(splitLineViews(script), false, false);
        return dump(lists);
    };
    // Zero workers is the plain scan that serves as the reference.
    const QString alone = scanWith(0, 1);
    // The reference must be large and complete, or two equally empty results would pass. slib199
    // is the last header in lib.vgi, and its parameter stands before a comment and a line end.
    QVERIFY(alone.count(QChar(10)) > 2000);
    QVERIFY(alone.contains("slib199=(who)"));
    QFETCH(int, workers);
    QFETCH(int, linesPerBatch);
    QCOMPARE(scanWith(unsigned(workers), size_t(linesPerBatch)), alone);
}

// The files form a chain in which each next name is known only after the previous file was read,
// so handling them by nested calls would go 2000 levels deep.
void TestScanner::thousandsOfIncludes() {
    // Each file includes the next, itself, the first and one that is missing.
    const int n = 2000;
    MemoryFiles files;
    for (int i = 0; i < n; ++i)
        files.files["/doc/f" + std::to_string(i) + ".vgi"] =
            "include, f" + std::to_string(i + 1) + ".vgi\ninclude, f" + std::to_string(i) +
            ".vgi\ninclude, f0.vgi\ninclude, missing" + std::to_string(i) + "\nglobal variable (" +
            std::to_string(i) + ", g" + std::to_string(i) + ")";
    DeclarationLists lists;
    const IncludeSearch search = dirs();
    DeclarationScanner scanner(lists, search, files);
    QVERIFY(scanner.parseall(splitLineViews("include, f0.vgi"), false, false));
    QCOMPARE(int(files.read.size()), n);
    QCOMPARE(int(files.asked.size()), n + 1); // f2000.vgi does not exist either
    // One global per file shows that no file was scanned twice or left out.
    QCOMPARE(lists.globals.count(), n);
    // The 2000 files, the 2000 missing names and f2000.vgi are all listed: 4001 lines.
    QCOMPARE(lists.includes.count(), 2 * n + 1);
}

// An include file that is found but cannot be read ends the scan with false, whereas one that is
// not found is passed over.
void TestScanner::unreadableIncludeStops() {
    MemoryFiles files;
    files.files["/doc/a.vgi"] = "global variable (1, a)";
    files.files["/doc/bad.vgi"] = "";
    files.files["/doc/c.vgi"] = "global variable (3, c)";
    files.unreadable.insert("/doc/bad.vgi");
    DeclarationLists lists;
    const IncludeSearch search = dirs();
    DeclarationScanner scanner(lists, search, files);
    QVERIFY(!scanner.parseall(splitLineViews("include, a.vgi\ninclude, bad.vgi\ninclude, c.vgi\n"
                                             "global variable (9, z)"),
                              false, false));
    QCOMPARE(files.failures, std::vector<std::string>{"/doc/bad.vgi: Permission denied"});
    // The document's own 9=(z) is there because it was read before any include file. a.vgi was
    // finished before the failure, and c.vgi was not reached.
    QCOMPARE(lists.globals.lines(), (std::vector<std::string>{"9=(z)", "1=(a)"}));
    QCOMPARE(files.busy, 0);
    QCOMPARE(unreadableIncludeMessage("/doc/bad.vgi", "Permission denied"),
             std::string("Cannot open file /doc/bad.vgi. Permission denied"));
}

// stopAt counts calls from 0, so 0 and 1 fall within the document and 2 to 4 before an include
// file. The file announced by the refused call is not read, hence two files for stopAt 4.
void TestScanner::progressStopsTheScan_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("stopAt"); // the call to the callback that answers false; -1 for none
    QTest::addColumn<int>("includesRead");
    // Two calls in the document's 2500 lines, read in batches of 1024, then
    // one before each of the three include files.
    QTest::newRow("in the document") << 0 << 0 << 0;
    QTest::newRow("in the document, reading ahead") << 2 << 1 << 0;
    QTest::newRow("before the first include") << 0 << 2 << 0;
    QTest::newRow("before the last include, reading ahead") << 2 << 4 << 2;
    QTest::newRow("never") << 2 << -1 << 3;
}

void TestScanner::progressStopsTheScan() {
    QFETCH(int, workers);
    QFETCH(int, stopAt);
    QFETCH(int, includesRead);
    MemoryFiles files;
    // c.vgi becomes known only when a.vgi is read, so the total of include files grows from 2 to 3
    // during the scan.
    files.files["/doc/a.vgi"] = "global variable (1, a)\ninclude, c.vgi";
    files.files["/doc/b.vgi"] = "global variable (2, b)";
    files.files["/doc/c.vgi"] = "global variable (3, c)";
    std::string script = "include, a.vgi\ninclude, b.vgi\n";
    for (int i = 0; i < 2500; ++i)
        script += "global variable (" + std::to_string(i + 10) + ", g" + std::to_string(i) + ")\n";
    const IncludeSearch search = dirs();
    DeclarationLists lists;
    DeclarationScanner scanner(lists, search, files);
    scanner.setReadAhead(unsigned(workers), 1024);
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    scanner.setProgress([&](uint64_t done, uint64_t total) {
        calls.emplace_back(done, total);
        // The call is already in the vector, so its index is the size less one. With -1 no index
        // matches and the scan runs to the end.
        return int(calls.size()) - 1 != stopAt;
    });
    const LineViews lines = splitLineViews(script);
    QCOMPARE(scanner.parseall(lines, false, false), stopAt < 0);
    QCOMPARE(scanner.stopped(), stopAt >= 0);
    QCOMPARE(int(files.read.size()), includesRead);
    using Call = std::pair<uint64_t, uint64_t>;
    // Each pair is done and total, first in lines of the document, then in include files. The
    // lines after 2048 do not fill a batch and bring no call of their own.
    const std::vector<Call> all{{1024, lines.size()}, {2048, lines.size()}, {0, 2}, {1, 3}, {2, 3}};
    // The refused call is recorded too, hence stopAt + 1 entries.
    QCOMPARE(calls, std::vector<Call>(all.begin(), all.begin() + (stopAt < 0 ? 5 : stopAt + 1)));
    QCOMPARE(files.busy, 0);
    // The document's IDs start at 10 and c.vgi is read last, so ID 3 is present only if the scan
    // ran whole.
    QCOMPARE(lists.globals.value("3"), std::string(stopAt < 0 ? "(c)" : ""));
    // The next scan runs whole again.
    scanner.setProgress({});
    QVERIFY(scanner.parseall(lines, false, false));
    QVERIFY(!scanner.stopped());
    // 2500 globals from the document and one from each of the three include files.
    QCOMPARE(lists.globals.count(), 2503);
}

// Uses one scanner and one set of lists for three scans, to show what a scan keeps of the one
// before.
void TestScanner::documentScanStartsAfresh() {
    MemoryFiles files;
    files.files["/doc/a.vgi"] = "define constant (1, k)";
    DeclarationLists lists;
    const IncludeSearch search = dirs();
    DeclarationScanner scanner(lists, search, files);
    scanner.parseall(splitLineViews("include, a.vgi\nscript, s, begin"), false, false);
    scanner.parseall(splitLineViews("global variable (2, g)"), false, false);
    // Everything from the first scan is gone: the constant k, the script s, the include name and
    // their lines.
    QCOMPARE(dump(lists), QString("globals: 2=(g)\natline: g=0"));

    // An include scan adds to what is there, never clears, and reads no includes.
    QVERIFY(scanner.parseall(
        splitLineViews("global variable (2, h)\ninclude, a.vgi\nscript, t, begin"), true, true));
    // h joins the line of ID 2 but gets no atline entry, and the header t is not taken. a.vgi is
    // listed without being read, so the only read is still that of the first scan.
    QCOMPARE(dump(lists), QString("globals: 2=(g),(h)\nincludes: a.vgi=include\natline: g=0"));
    QCOMPARE(files.read, std::vector<std::string>{"/doc/a.vgi"});
}

// Takes the length from the array, so NUL bytes inside the literal are kept; N - 1 leaves out the
// one that ends it.
template <size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, qsizetype(N - 1));
}

// Rows whose lists are "*" check only that the scan comes to an end; the others also compare the
// result.
void TestScanner::badInputFinishes_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("lists");

    // Since 7 and 256 share no factor, each round holds every byte value once, and the added round
    // number shifts the sequence.
    QByteArray binary;
    for (int round = 0; round < 64; ++round)
        for (int c = 0; c < 256; ++c)
            binary.append(char((c * 7 + round) & 0xff));
    QTest::newRow("binary bytes") << binary << QByteArray("*");
    QTest::newRow("NUL bytes in names")
        << bytes("global variable (1, a\0b)\ninclude, x\0y")
        << bytes("globals: 1=(a\0b)\nincludes: x\0y=include\natline: a\0b=0");
    // Both pieces are 8 bytes long, so 655360 of them make 5 MB without a single line end.
    QByteArray longLine = "global variable (";
    for (int i = 0; i < 5 * 1024 * 1024 / 8; ++i)
        longLine += (i % 2) ? ", name(," : "--9, ((,";
    QTest::newRow("5 MB line") << longLine << QByteArray("*");
    // An opening parenthesis counts as the word begin, also where a name is due. In the second
    // line the first one opens the block, the next two give ID begin with name begin, and the
    // fourth pairs with 1. a is left without a name.
    QTest::newRow("unbalanced") << QByteArray("script, (((\nglobal variable ((((1, a")
                                << QByteArray("scripts: begin=()\nglobals: begin=(begin),(1)\n"
                                              "atline: begin=1\natline: 1=1");
}

void TestScanner::badInputFinishes() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, lists);
    MemoryFiles files;
    const QString got = scan(script.toStdString(), files);
    if (lists != "*")
        QCOMPARE(got.toUtf8(), lists);
}

// Only IDs used more than once are reported, so 13 and 8 are absent. For globals -1 counts like
// any other ID, but for scripts neither -1 nor autonumber is a clash.
void TestScanner::sharedIds() {
    MemoryFiles files;
    DeclarationLists lists;
    DeclarationScanner scanner(lists, IncludeSearch{}, files);
    scanner.parseall(splitLineViews("global variable (12, a, 12, b, 13, c, -1, d, -1, e)\n"
                                    "define script (7, foo, none, 7, bar, none, 8, baz, none)\n"
                                    "define script (autonumber, p, none, autonumber, q, none)\n"
                                    "define script (-1, r, none, -1, s, none)"),
                     false, false);
    QCOMPARE(sharedIdLines(lists),
             (std::vector<std::string>{"global 12=a,b", "global -1=d,e", "script 7=foo,bar"}));
}

// Reserving room from an earlier result must change the capacity alone, not what the next scan
// finds.
void TestScanner::reservedListsScanAlike() {
    const std::string script = "global variable (1, a, 2, b)\ndefine script (3, s, none)\n"
                               "script, s, begin\nvariable (x)\ndefine constant (4, k)\nend";
    MemoryFiles files;
    DeclarationLists first, again;
    DeclarationScanner(first, IncludeSearch{}, files)
        .parseall(splitLineViews(script), false, false);
    // Has to come before the second scan, whose lists it prepares from the sizes of the first.
    reserveAsIn(again, first);
    QVERIFY(again.globals.lines().capacity() >= size_t(first.globals.count()));
    DeclarationScanner(again, IncludeSearch{}, files)
        .parseall(splitLineViews(script), false, false);
    QCOMPARE(dump(again), dump(first));
}

void TestScanner::namesFoundWhileTheTableGrows_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("before the first growth") << 20;
    QTest::newRow("across many") << 20000;
}

// Each ID is declared, then declared again among later ones: every later
// declaration must find its ID's line, whichever table holds it by then.
void TestScanner::namesFoundWhileTheTableGrows() {
    QFETCH(int, count);
    std::string script;
    std::vector<std::string> expected(static_cast<size_t>(count));
    // Each round declares ID k and then adds a name to ID k / 3, which is never greater than k and
    // so already has its line. For ID 1 this gives 1=(g1),(h3),(h4),(h5).
    for (int k = 0; k < count; ++k) {
        script += "global variable (" + std::to_string(k) + ", g" + std::to_string(k) + ")\n";
        expected[size_t(k)] = std::to_string(k) + "=(g" + std::to_string(k) + ")";
        script += "global variable (" + std::to_string(k / 3) + ", h" + std::to_string(k) + ")\n";
        expected[size_t(k / 3)] += ",(h" + std::to_string(k) + ")";
    }
    MemoryFiles files;
    DeclarationLists lists;
    DeclarationScanner scanner(lists, IncludeSearch{}, files);
    QVERIFY(scanner.parseall(splitLineViews(script), false, false));
    // Exactly one line per ID: a failed lookup would have added a second line for the same ID.
    QCOMPARE(lists.globals.count(), count);
    for (int k = 0; k < count; ++k)
        QCOMPARE(lists.globals.at(k), expected[size_t(k)]);
}

// Runs the tests without a graphical application. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
