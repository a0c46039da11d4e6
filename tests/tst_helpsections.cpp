/*
 * Checks how the help reference, a list of HTML lines, is cut into named items. An item begins
 * after a line with an "about-" anchor and ends before the next anchor line or hr rule, or at the
 * end of the list. The first tests feed short fixtures to the functions that read one anchor,
 * gather an item's text, list the index and split a link target. The last test runs the same
 * functions over the shipped reference, so it relies on the rules the earlier ones establish.
 */
#include "logic/help/helpsections.h"
#include "logic/text/lines.h"

#include <QDir>
#include <QtTest>

#include <algorithm>
#include <set>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

// Fixture lines are written with '|' between them.
Lines lines(const std::string& text) {
    Lines out;
    size_t start = 0;
    // At least one entry is added, so an empty string gives one empty line, not an empty list.
    // "|y" gives an empty line and then "y".
    for (;;) {
        const size_t bar = text.find('|', start);
        // For the last piece bar is npos, and substr cuts the oversized count down to what is left
        // of the text.
        out.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

} // namespace

// The slots share no state. Each one with a _data partner runs once per row of that table.
class TestHelpSections : public QObject {
    Q_OBJECT
private slots:
    void anchorName_data();
    void anchorName();
    void itemText_data();
    void itemText();
    void indexNames_data();
    void indexNames();
    void walkGivesTextAndIndexInOnePass();
    void crossReference_data();
    void crossReference();
    void bundledReference();
};

void TestHelpSections::anchorName_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    // Kept apart from the name because an anchor line may have an empty name, which alone would
    // look like no anchor.
    QTest::addColumn<bool>("anchor");

    QTest::newRow("plain") << R"(<a name="about-script"></a>)"
                           << "script" << true;
    // The name runs to the next double quote. Without one the name is empty, yet the line still
    // counts as an anchor line.
    QTest::newRow("no closing quote") << R"(<a name="about-script>)"
                                      << "" << true;
    QTest::newRow("marker at the very end") << R"(<a name="about-)"
                                            << "" << true;
    QTest::newRow("empty name") << R"(<a name="about-"></a>)"
                                << "" << true;
    QTest::newRow("capitals kept") << R"(<a name="about-SetVar">)"
                                   << "SetVar" << true;
    QTest::newRow("first of two anchors") << R"(<a name="about-a"></a><a name="about-b">)"
                                          << "a" << true;
    QTest::newRow("blank inside the name") << R"(<a name="about-set var">)"
                                           << "set var" << true;
    // The marker is matched letter for letter, so this and the next three spellings, though valid
    // HTML or close to it, start no item.
    QTest::newRow("marker in capitals is no marker") << R"(<a NAME="about-x">)"
                                                     << "" << false;
    QTest::newRow("single quotes are no marker") << "<a name='about-x'>"
                                                 << "" << false;
    QTest::newRow("blank before quote is no marker") << R"(<a name= "about-x">)"
                                                     << "" << false;
    QTest::newRow("id attribute is no marker") << R"(<a id="about-x">)"
                                               << "" << false;
}

void TestHelpSections::anchorName() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(bool, anchor);
    const std::string text = line.toStdString();
    QCOMPARE(helpsections::isAnchorLine(text), anchor);
    QCOMPARE(QString::fromStdString(helpsections::anchorName(text)), name);
}

void TestHelpSections::itemText_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("text");

    // Item a ends at b's anchor line. Nothing closes b, so it also takes "tail".
    const QString two = R"(head|<a name="about-a">A</a>|a1|a2|<a name="about-b">B</a>|b1|tail)";
    QTest::newRow("first item") << two << "a" << QStringList{"a1", "a2"};
    QTest::newRow("last item runs to the end") << two << "b" << QStringList{"b1", "tail"};
    QTest::newRow("missing item") << two << "c" << QStringList();
    QTest::newRow("lines before every item are never shown") << two << "head" << QStringList();
    // A rule counts wherever it stands in a line. The whole line is left out, and "after" belongs
    // to no item.
    QTest::newRow("ends at a rule") << R"(<a name="about-a">|a1|<p><hr></p>|after)"
                                    << "a" << QStringList{"a1"};
    // Like the anchor marker, the rule is matched in lower case only, so this line is ordinary
    // text.
    QTest::newRow("rule in capitals does not end it") << R"(<a name="about-a">|a1|<HR>|a2)"
                                                      << "a" << QStringList{"a1", "<HR>", "a2"};
    // The rule closes the item before it has any text, and x after it is not picked up again.
    QTest::newRow("anchor followed by a rule is empty")
        << R"(<a name="about-a">|<hr>|x|<a name="about-b">|b1)"
        << "a" << QStringList();
    QTest::newRow("anchor followed by an anchor is empty")
        << R"(<a name="about-a">|<a name="about-b">|b1)"
        << "a" << QStringList();
    // The two bars in a row make an empty line, which is one line of text and not the same as an
    // item without text.
    QTest::newRow("an empty line is text") << R"(<a name="about-a">||<hr>)"
                                           << "a" << QStringList{""};
    QTest::newRow("repeated name shows both sections in file order")
        << R"(<a name="about-a">|first|<a name="about-b">|b1|<a name="about-a">|second)"
        << "a" << QStringList{"first", "second"};
    // The second anchor line is not text itself. It ends the first section and opens another of
    // the same name.
    QTest::newRow("two anchors of one name in a row")
        << R"(<a name="about-a">|one|<a name="about-a">|two|<hr>)"
        << "a" << QStringList{"one", "two"};
    QTest::newRow("case-sensitive: capitals not found by lower case")
        << R"(<a name="about-Begin">|text)"
        << "begin" << QStringList();
    QTest::newRow("case-sensitive: found as written") << R"(<a name="about-Begin">|text)"
                                                      << "Begin" << QStringList{"text"};
    QTest::newRow("prefix of a longer name does not match")
        << R"(<a name="about-scriptname">|long|<a name="about-script">|short)"
        << "script" << QStringList{"short"};
    // All markers of a line are searched for the wanted name, while the index takes the first
    // only. So y can be looked up here although indexNames would list x alone.
    QTest::newRow("second anchor on a line starts the item")
        << R"(<a name="about-x"></a><a name="about-y"></a>|y1)"
        << "y" << QStringList{"y1"};
    // The broken anchor gives no usable name but still ends the item before it, so a2 is not shown
    // under a.
    QTest::newRow("anchor without closing quote ends the item")
        << R"(<a name="about-a">|a1|<a name="about-broken|a2)"
        << "a" << QStringList{"a1"};
    // anchorName returns an empty name for the unclosed z, yet looking up the empty name does not
    // gather z1. The closing quote has to follow the marker directly.
    QTest::newRow("empty name matches only an anchor written empty")
        << R"(<a name="about-">|e1|<a name="about-z>|z1)"
        << "" << QStringList{"e1"};
    QTest::newRow("empty name on a reference without one") << two << "" << QStringList();
    // On a line with both, the anchor counts and the item opens. If the rule counted, a1 would be
    // lost.
    QTest::newRow("rule on the item's own anchor line") << R"(<hr><a name="about-a">|a1)"
                                                        << "a" << QStringList{"a1"};
    QTest::newRow("empty reference") << ""
                                     << "a" << QStringList();

    const QString longText(100000, QLatin1Char('x'));
    // The marker comes after 100000 other characters in its line. It has to be found there both to
    // end a and, in the next row, to start b.
    const QString longAnchor = QString(100000, QLatin1Char('y')) + R"(<a name="about-b">)";
    QTest::newRow("long lines") << (R"(<a name="about-a">|)" + longText + "|" + longAnchor + "|b1")
                                << "a" << QStringList{longText};
    QTest::newRow("anchor at the end of a long line")
        << (R"(<a name="about-a">|)" + longText + "|" + longAnchor + "|b1") << "b"
        << QStringList{"b1"};
}

void TestHelpSections::itemText() {
    QFETCH(QString, reference);
    QFETCH(QString, item);
    QFETCH(QStringList, text);
    // lines() would turn an empty string into one empty line, so a reference with no lines has to
    // be built separately.
    const Lines ref = reference.isEmpty() ? Lines{} : lines(reference.toStdString());
    Lines expected;
    for (const QString& line : text)
        expected.push_back(line.toStdString());
    const Lines got = helpsections::itemLines(ref, item.toStdString());
    QCOMPARE(got, expected);
}

void TestHelpSections::indexNames_data() {
    QTest::addColumn<QString>("reference");
    // The expected names are written with bars as well, so "|y" means an empty name followed by y.
    QTest::addColumn<QString>("names");

    QTest::newRow("file order, repeats and capitals kept")
        << R"(<a name="about-b">|x|<a name="about-A">|<a name="about-b">)"
        << "b|A|b";
    // A line gives one entry however many markers it has, so y is not listed.
    QTest::newRow("one entry per anchor line, from its first marker")
        << R"(<a name="about-x"></a><a name="about-y"></a>)"
        << "x";
    // The entry stays in the index with an empty name and is not skipped.
    QTest::newRow("anchor without closing quote gives an empty entry")
        << R"(<a name="about-x>|<a name="about-y">)"
        << "|y";
}

void TestHelpSections::indexNames() {
    QFETCH(QString, reference);
    QFETCH(QString, names);
    const Lines ref = lines(reference.toStdString());
    QCOMPARE(helpsections::indexNames(ref), lines(names.toStdString()));
}

void TestHelpSections::walkGivesTextAndIndexInOnePass() {
    const Lines ref = lines(R"(<a name="about-a">|a1|<a name="about-b">|b1)");
    // The old entry shows whether walk empties the list or adds to it.
    Lines text{"stale"};
    Lines names;
    helpsections::walk(ref, "b", text, &names);
    QCOMPARE(text, Lines{"b1"});
    // The extra parentheses keep the comma between the names from splitting the macro's arguments.
    QCOMPARE(names, (Lines{"a", "b"}));
    // Without an index only the text is gathered, and it replaces the old.
    helpsections::walk(ref, "nothing", text, nullptr);
    QVERIFY(text.empty());
}

void TestHelpSections::crossReference_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isCross");
    QTest::addColumn<QString>("item");

    QTest::newRow("item") << "#about-script" << true << "script";
    // The bare prefix is still a cross reference, to the item with the empty name, so callers must
    // expect an empty item.
    QTest::newRow("prefix only") << "#about-" << true << "";
    QTest::newRow("name kept as written") << "#about-Begin x" << true << "Begin x";
    QTest::newRow("capital prefix") << "#About-script" << false << "";
    QTest::newRow("other anchor") << "#top" << false << "";
    // The prefix has to be the very start of the target. A file name or address in front of it, as
    // here and in the next row, makes it an ordinary link.
    QTest::newRow("file with anchor") << "other.html#about-script" << false << "";
    QTest::newRow("web address") << "http://example.com/#about-x" << false << "";
    // This target is shorter than the prefix and breaks off inside it.
    QTest::newRow("short") << "#abou" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestHelpSections::crossReference() {
    QFETCH(QString, target);
    QFETCH(bool, isCross);
    QFETCH(QString, item);
    std::string got = "unchanged";
    // The item is compared only when the call returns true. What it holds after false is left
    // open.
    QCOMPARE(helpsections::crossReferenceItem(target.toStdString(), got), isCross);
    if (isCross)
        QCOMPARE(QString::fromStdString(got), item);
}

// The reference that ships with the editor: one item for each declaring word
// and for begin and end, each with text, and every cross reference leads to
// an item that is there.
void TestHelpSections::bundledReference() {
    // SCRIVLET_FIXTURES has to name the fixtures directory, and the reference is found from there,
    // two levels up and down into examples. If it is not set, the file will not open and the next
    // check prints the path tried.
    const QString path = QDir::cleanPath(qEnvironmentVariable("SCRIVLET_FIXTURES") +
                                         "/../../examples/cmdreference.html");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const Lines ref = splitLines(file.readAll().toStdString());

    const Lines names = helpsections::indexNames(ref);
    // A set drops repeats, so equal sizes mean that each name stands in the index once.
    const std::set<std::string> unique(names.begin(), names.end());
    QCOMPARE(unique.size(), names.size());
    const std::set<std::string> words = {
        "include", "globalvariable", "defineconstant", "definescript",
        "script",  "variable",       "begin",          "end"};
    // Equality works both ways: a word without an item fails, and so does an item for a word not
    // listed. A new item in the reference needs its word added here.
    QCOMPARE(unique, words);

    const std::string href = "href=\"";
    for (const std::string& word : words) {
        const Lines text = helpsections::itemLines(ref, word);
        QVERIFY2(!text.empty(), word.c_str());
        int references = 0;
        for (const std::string& line : text) {
            // The search goes on one character after the last find, so a line with several links
            // has each of them checked.
            for (size_t at = line.find(href); at != std::string::npos;
                 at = line.find(href, at + 1)) {
                const size_t start = at + href.size();
                // The target lies between the quote that ends the search text and the next one.
                const std::string target = line.substr(start, line.find('"', start) - start);
                std::string item;
                // Every link inside an item has to be a cross reference, so a web address in the
                // item's text would fail here.
                QVERIFY2(helpsections::crossReferenceItem(target, item), target.c_str());
                QVERIFY2(words.count(item), target.c_str());
                // An item must not link to itself. Together with the count below, each item has to
                // lead to at least one other.
                QVERIFY(item != word);
                ++references;
            }
        }
        QVERIFY2(references > 0, word.c_str());
    }
}

// Runs with a core application only, so this test needs no display.
QTEST_GUILESS_MAIN(TestHelpSections)
#include "tst_helpsections.moc"
