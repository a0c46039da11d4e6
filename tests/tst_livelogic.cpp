// The compiler report's links as written, and the history of jumps.
#include "logic/compiler/reportlinks.h"
#include "logic/edit/navigationhistory.h"

#include <QtTest>

using Strings = std::vector<std::string>;
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Strings)

class TestLiveLogic : public QObject {
    Q_OBJECT
private slots:
    void reportLinksAsWritten_data();
    void reportLinksAsWritten();
    void historyGoesBackAndForward();
};

void TestLiveLogic::reportLinksAsWritten_data() {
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

void TestLiveLogic::reportLinksAsWritten() {
    QFETCH(Strings, html);
    QFETCH(Strings, expected);
    Strings got;
    for (const ReportLink& link : reportLinks(html))
        got.push_back(link.target + "|" + link.text);
    QCOMPARE(got, expected);
}

void TestLiveLogic::historyGoesBackAndForward() {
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

QTEST_GUILESS_MAIN(TestLiveLogic)
#include "tst_livelogic.moc"
