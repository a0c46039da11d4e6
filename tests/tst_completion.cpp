#include "logic/edit/completion.h"

#include <QtTest>

using completion::CompletionSource;

namespace {

QStringList toList(const std::vector<std::string>& v) {
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void candidates_data();
    void candidates();
    void typedPrefix_data();
    void typedPrefix();
    void scanNames();
};

void TestCompletion::candidates_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one character offers nothing") << "s" << QStringList{};
    QTest::newRow("items and scan names, sorted ignoring case")
        << "se" << QStringList{"SetColour", "setup", "setvariable"};
    QTest::newRow("typed in capitals") << "SET" << QStringList{"SetColour", "setup", "setvariable"};
    QTest::newRow("repeat across both sources listed once") << "sh" << QStringList{"ShowText"};
    QTest::newRow("the word itself is not offered") << "setup" << QStringList{};
    QTest::newRow("no match") << "zz" << QStringList{};
    QTest::newRow("prefix past the last name") << "~~" << QStringList{};
}

void TestCompletion::candidates() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    CompletionSource source;
    source.setItemNames({"setvariable", "showtext", "SetColour", "abs"});
    source.setScanNames({"setup", "ShowText", "maxhp", "setup"});
    QCOMPARE(toList(source.candidates(prefix.toStdString())), expected);
}

void TestCompletion::typedPrefix_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start of line") << "setv" << 4 << "setv";
    QTest::newRow("after a delimiter") << "x=ab(cd" << 7 << "cd";
    QTest::newRow("after a blank") << "define constant" << 15 << "constant";
    QTest::newRow("caret inside the word") << "setvariable" << 3 << "set";
    QTest::newRow("single dash belongs to the word") << "a-bc" << 4 << "a-bc";
    QTest::newRow("double dash ends it") << "a--bc" << 5 << "bc";
    QTest::newRow("inside a comment") << "x # setv" << 8 << "";
    QTest::newRow("column past the end") << "ab" << 10 << "ab";
}

void TestCompletion::typedPrefix() {
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(completion::typedPrefix(line.toStdString(), size_t(column))),
             expected);
}

void TestCompletion::scanNames() {
    const auto names = completion::scanNames({"fight=(who,where)", "idleloop=()"},
                                             {"maxhp=10", "maxhp=12"}, {"1=(a),(b)", "7=(score)"});
    QCOMPARE(toList(names),
             (QStringList{"fight", "idleloop", "maxhp", "maxhp", "a", "b", "score"}));
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
