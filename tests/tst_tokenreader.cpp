/*
 * Checks how a script line is cut into tokens, both at a caret position and across the whole line.
 * gettoken finds the token at a column and normalisedToken reduces it to the form that is
 * compared. Repeating those two over a line gives a plain reference walk, and the walkers in
 * tokenreader have to deliver the same tokens in the same order. That comparison runs on chosen
 * lines and then on 5000 generated ones, so a change to the delimiter rules has to reach gettoken
 * and the walkers alike.
 */
#include "logic/analysis/tokenreader.h"

#include <QtTest>

class TestTokenReader : public QObject {
    Q_OBJECT
private slots:
    void gettoken_data();
    void gettoken();
    void scannerWalk_data();
    void scannerWalk();
    void scannerWalkOnDrawnLines();
    void normalisedToken_data();
    void normalisedToken();
};

// column is a caret position, the number of characters to its left, while tokenstart and tokenend
// count characters from 1 and include both ends. In "setvariable(x,1)" column 12 is just after the
// parenthesis, and x is character 13.
void TestTokenReader::gettoken_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("tokenstart");
    QTest::addColumn<int>("tokenend");

    QTest::newRow("caret at the start")
        << QByteArray("setvariable(x,1)") << 0 << QByteArray("setvariable") << 1 << 11;
    QTest::newRow("just right of a delimiter")
        << QByteArray("setvariable(x,1)") << 12 << QByteArray("x") << 13 << 13;
    QTest::newRow("at the end of a token")
        << QByteArray("setvariable(x,1)") << 13 << QByteArray("x") << 13 << 13;
    QTest::newRow("blanks stay inside")
        << QByteArray("set variable (x, 1)") << 5 << QByteArray("set variable ") << 1 << 13;
    QTest::newRow("last token at the end")
        << QByteArray("Foo+BAR") << 7 << QByteArray("BAR") << 5 << 7;
    QTest::newRow("double dash delimits") << QByteArray("a--b") << 4 << QByteArray("b") << 4 << 4;
    // A caret between the two dashes still belongs to the delimiter, so the token is the one after
    // it, starting at 4.
    QTest::newRow("between the two dashes") << QByteArray("a--b") << 2 << QByteArray("b") << 4 << 4;
    QTest::newRow("a lone dash is a character")
        << QByteArray("a-b") << 3 << QByteArray("a-b") << 1 << 3;
    QTest::newRow("negative number is one token")
        << QByteArray("(-1)") << 2 << QByteArray("-1") << 2 << 3;
    // The comment is cut off first, which puts column 10 past the end of what remains. The last
    // token, " 5 " at 4 to 6, is returned with its blanks.
    QTest::newRow("caret in the comment")
        << QByteArray("x = 5 # note") << 10 << QByteArray(" 5 ") << 4 << 6;
    QTest::newRow("whole line a comment") << QByteArray("# define") << 3 << QByteArray() << 0 << 0;
    QTest::newRow("empty line") << QByteArray() << 0 << QByteArray() << 0 << 0;
    QTest::newRow("delimiter right at the start")
        << QByteArray("a((b") << 2 << QByteArray() << 3 << 2;
    // An empty token has no dependable end: here it is 0 with a start of 4, while the row above
    // has 2 with a start of 3. Callers have to test the token itself before using the positions.
    QTest::newRow("delimiter is the last character")
        << QByteArray("ab(") << 3 << QByteArray() << 4 << 0;
    QTest::newRow("column past the end") << QByteArray("ab,cd") << 99 << QByteArray("cd") << 4 << 5;
    QTest::newRow("every single delimiter")
        << QByteArray("a,b(c)d+e*f/g^h=i<j>k") << 21 << QByteArray("k") << 21 << 21;
    QTest::newRow("dot, colon and backslash are characters")
        << QByteArray("x.y:z\\w") << 1 << QByteArray("x.y:z\\w") << 1 << 7;
    QTest::newRow("NUL and high bytes are characters")
        << QByteArray("a\0\xff,b", 5) << 2 << QByteArray("a\0\xff", 3) << 1 << 3;
}

void TestTokenReader::gettoken() {
    QFETCH(QByteArray, line);
    QFETCH(int, column);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    const TokenAt t = ::gettoken(line.toStdString(), column);
    QTEST(QByteArray::fromStdString(t.token), "token");
    QTEST(t.tokenstart, "tokenstart");
    QTEST(t.tokenend, "tokenend");
}

// The line as the scanner reads it: parentheses as the words begin and end.
static std::string parenthesesAsWords(const std::string& line) {
    std::string out;
    // The added commas make each word a token of its own: "(1)" becomes ",begin,1,end,".
    for (const char c : line)
        out += c == '('   ? std::string(",begin,")
               : c == ')' ? std::string(",end,")
                          : std::string(1, c);
    return out;
}

// The scanner's walk, written out with gettoken on every step.
static QStringList walkWithGettoken(const std::string& line) {
    QStringList tokens;
    int column = 0;
    while (column <= int(line.size())) {
        const TokenAt t = ::gettoken(line, column);
        const std::string token = ::normalisedToken(t.token);
        // tokenend + 1 is the caret just after the delimiter that follows the token. For "a,b" the
        // column goes 0, 2, 4 and the tokens are a and b. The test keeps the column from moving
        // back when an empty token reports an end of 0.
        if (t.tokenend + 1 > column)
            column = t.tokenend + 1;
        // An empty token may leave the column where it was, so this step is what lets the loop
        // end. On "ab(" column 3 gives an empty token with end 0, and the step to 4 passes the
        // line's size of 3. Tokens made of blanks alone also take this extra step, and the walkers
        // have to match its effect.
        if (token.empty())
            ++column;
        else
            tokens << QString::fromLatin1(token.data(), qsizetype(token.size()));
    }
    return tokens;
}

void TestTokenReader::scannerWalk_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("declaration") << QByteArray("global variable ,begin,5, score,end,");
    QTest::newRow("empty tokens") << QByteArray(",,a,, ,b,");
    QTest::newRow("dashes after an empty token") << QByteArray("a, ---b,----c,--,-d-");
    QTest::newRow("dashes at the ends") << QByteArray("--a---");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("parentheses") << QByteArray("define script (1, Fight, 2)");
    QTest::newRow("parentheses side by side") << QByteArray("(()) )(");
    QTest::newRow("parenthesis after an empty token") << QByteArray("a,(b ,)");
    QTest::newRow("dashes after a parenthesis") << QByteArray("(---b) ,(--c)-(-");
}

// Runs a walker and collects its tokens. Each view is copied into a QString inside the callback,
// so the list does not depend on the line or the buffer afterwards.
template <class Walk> static QStringList walked(const std::string& line, Walk walk) {
    QStringList tokens;
    std::string buffer;
    walk(line, buffer, [&](std::string_view token) {
        tokens << QString::fromLatin1(token.data(), qsizetype(token.size()));
    });
    return tokens;
}

static QStringList walkFast(const std::string& line) {
    return walked(line, [](std::string_view l, std::string& b, auto&& use) {
        tokenreader::walkTokens(l, b, use);
    });
}

static QStringList walkScript(const std::string& line) {
    return walked(line, [](std::string_view l, std::string& b, auto&& use) {
        tokenreader::walkScriptTokens(l, b, use);
    });
}

void TestTokenReader::scannerWalk() {
    QFETCH(QByteArray, line);
    const std::string text = line.toStdString();
    QCOMPARE(walkFast(text), walkWithGettoken(text));
    // walkScriptTokens gets the line with its parentheses and has to treat them as the words
    // itself; the reference gets them already replaced.
    QCOMPARE(walkScript(text), walkWithGettoken(parenthesesAsWords(text)));
}

void TestTokenReader::scannerWalkOnDrawnLines() {
    // Lines drawn from the characters that matter, the same every run.
    quint32 seed = 12345;
    for (int row = 0; row < 5000; ++row) {
        std::string line;
        // quint32 wraps modulo 2^32 on every platform, which keeps the sequence repeatable. The
        // upper bits are used because the low bits of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        const int length = int((seed >> 16) % 24);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The literal has exactly ten characters, matching the % 10; a change to one needs a
            // change to the other.
            line += "-,( )\tAb+)"[(seed >> 16) % 10];
        }
        // QFAIL returns from the slot, so the run stops at the first difference and the message
        // shows the line that caused it.
        if (walkFast(line) != walkWithGettoken(line))
            QFAIL(qPrintable("differs on '" + QString::fromStdString(line) + "'"));
        if (walkScript(line) != walkWithGettoken(parenthesesAsWords(line)))
            QFAIL(qPrintable("with parentheses differs on '" + QString::fromStdString(line) + "'"));
    }
}

void TestTokenReader::normalisedToken_data() {
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("normalised");
    QTest::newRow("blanks and tabs go")
        << QByteArray("set \tVariable ") << QByteArray("setvariable");
    // The bytes C4 and E4 have to come through unchanged, so lowering must not follow the locale
    // or treat the text as Latin-1.
    QTest::newRow("only A to Z are lowered") << QByteArray("\xc4Z\xe4") << QByteArray("\xc4z\xe4");
    QTest::newRow("comment token") << QByteArray(" 5 ") << QByteArray("5");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTokenReader::normalisedToken() {
    QFETCH(QByteArray, token);
    QTEST(QByteArray::fromStdString(::normalisedToken(token.toStdString())), "normalised");
}

QTEST_GUILESS_MAIN(TestTokenReader)
#include "tst_tokenreader.moc"
