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
    void collectWords_data();
    void collectWords();
    void collectWordsStopsAtTheLimit();
    void documentAndNearbyWords();
    void documentWordsOfferedUpToTheLimit();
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

void TestCompletion::collectWords_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("cutStart");
    QTest::addColumn<bool>("cutEnd");
    QTest::addColumn<QStringList>("expected");

    using L = QStringList;
    QTest::newRow("words between delimiters, not quoted text")
        << QByteArray("setvariable(hp,maxhp)\r\nshowtext \"hello\"") << false << false
        << L{"maxhp", "setvariable", "showtext"};
    QTest::newRow("short words and numbers left out")
        << QByteArray("ab abc 123 0x1f $ff -12 x9z") << false << false << L{"abc", "x9z"};
    QTest::newRow("a comment to the end of its line")
        << QByteArray("alpha # beta gamma\r\ndelta#epsilon\nzeta") << false << false
        << L{"alpha", "delta", "zeta"};
    QTest::newRow("double dash ends a word, single dash does not")
        << QByteArray("one--two three-four") << false << false << L{"one", "three-four", "two"};
    QTest::newRow("cut window leaves out the words at its edges")
        << QByteArray("riable begin endwo") << true << true << L{"begin"};
    QTest::newRow("cut window beginning at a delimiter keeps the first word")
        << QByteArray(" setup tail") << true << false << L{"setup", "tail"};
    QTest::newRow("beyond ASCII starts a word")
        << QByteArray("\xC3\xA9t\xC3\xA9 \xE9t\xE9") << false << false
        << L{QString::fromLatin1("\xE9t\xE9"), QString::fromUtf8("\xC3\xA9t\xC3\xA9")};
    QTest::newRow("very long token left out") << (QByteArray(65, 'a') + " " + QByteArray(64, 'b'))
                                              << false << false << L{QString(64, QLatin1Char('b'))};
}

void TestCompletion::collectWords() {
    QFETCH(QByteArray, text);
    QFETCH(bool, cutStart);
    QFETCH(bool, cutEnd);
    QFETCH(QStringList, expected);
    std::unordered_set<std::string> words;
    completion::collectWords(text.toStdString(), cutStart, cutEnd, words, 1000);
    QStringList got;
    for (const std::string& w : words)
        got << (QByteArray::fromStdString(w).startsWith('\xE9') ? QString::fromLatin1(w.c_str())
                                                                : QString::fromUtf8(w.c_str()));
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TestCompletion::collectWordsStopsAtTheLimit() {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "word" + std::to_string(i) + " ";
    std::unordered_set<std::string> words{"given"};
    completion::collectWords(text, false, false, words, 10);
    QCOMPARE(words.size(), size_t(10));
    QVERIFY(words.count("given"));
    QVERIFY(words.count("word0"));
}

void TestCompletion::documentAndNearbyWords() {
    CompletionSource source;
    source.setItemNames({"ShowText", "setvariable"});
    source.setScanNames({"score"});
    source.setDocumentWords(completion::sortedEntries({"showtext", "scorebar", "SETUP", "zeta"}));
    QCOMPARE(source.documentWordCount(), size_t(4));
    // The reference's spelling of a name wins over the document's; the
    // document's words and the ones near the caret come in sorted with them.
    QCOMPARE(toList(source.candidates("s", {"sample"})), QStringList{});
    QCOMPARE(toList(source.candidates("sh", {"shadow", "SHOWTEXT"})),
             (QStringList{"shadow", "ShowText"}));
    QCOMPARE(toList(source.candidates("sc", {"scorebar", "scan"})),
             (QStringList{"scan", "score", "scorebar"}));
    QCOMPARE(toList(source.candidates("se", {})), (QStringList{"SETUP", "setvariable"}));
    // Without document words the list is what it was.
    source.setDocumentWords({});
    QCOMPARE(toList(source.candidates("se")), (QStringList{"setvariable"}));
}

void TestCompletion::documentWordsOfferedUpToTheLimit() {
    // A huge script's words: the first of them in order, and every name of
    // the reference and the scan wherever it falls among them.
    std::vector<std::string> words;
    for (size_t i = 0; i < 3 * CompletionSource::kMostWords; ++i)
        words.push_back("sa" + std::to_string(100000 + i));
    CompletionSource source;
    source.setItemNames({"sa0item", "sz_item"});
    source.setScanNames({"sa999999scan"});
    source.setDocumentWords(completion::sortedEntries(words));
    QStringList offered = toList(source.candidates("sa", {"sa_near", "SA100000"}));
    QCOMPARE(size_t(offered.size()), CompletionSource::kMostWords + 2);
    QCOMPARE(offered.first(), QStringLiteral("sa0item"));
    QCOMPARE(offered[1], QStringLiteral("sa100000"));
    QCOMPARE(offered.last(), QStringLiteral("sa999999scan"));
    QCOMPARE(
        offered[offered.size() - 2],
        QString::fromStdString("sa" + std::to_string(100000 + CompletionSource::kMostWords - 1)));
    QVERIFY(!offered.contains("sa_near")); // "_" sorts after the digits: past the limit
    QCOMPARE(offered.removeDuplicates(), 0);
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
