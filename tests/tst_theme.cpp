// The editor's colours in the light and the dark look: which look a settings
// line and the desktop give, and colours that can be read on their paper.
#include "logic/edit/highlightrules.h"
#include "logic/edit/theme.h"

#include <QtTest>

namespace {
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
constexpr int kHighlighted[] = {highlight::Comment, highlight::Number, highlight::Keyword,
                                highlight::Item};
} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void highlightingReads_data();
    void highlightingReads();
    void classicColoursOnWhite();
    void editorLook_data();
    void editorLook();
    void darkMarginsAndSelectionRead();
};

void TestTheme::choice_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("desktopWindow");
    QTest::addColumn<bool>("dark");
    QTest::newRow("no line, light desktop") << "" << 0xEFEFEF << false;
    QTest::newRow("no line, dark desktop") << "" << 0x2D2D2D << true;
    QTest::newRow("auto follows the desktop") << "auto" << 0x202020 << true;
    QTest::newRow("dark on a light desktop") << "dark" << kWhite << true;
    QTest::newRow("Dark, any letter case") << "DaRk" << kWhite << true;
    QTest::newRow("light on a dark desktop") << "light" << kBlack << false;
    QTest::newRow("unknown value follows the desktop") << "blue" << kBlack << true;
    // Blue weighs little in brightness: a deep blue window is dark.
    QTest::newRow("deep blue desktop") << "" << 0xA00000 << true;
}

void TestTheme::choice() {
    QFETCH(QString, line);
    QFETCH(int, desktopWindow);
    QFETCH(bool, dark);
    QCOMPARE(theme::darkWanted(theme::parseChoice(line.toStdString()), desktopWindow), dark);
}

void TestTheme::highlightingReads_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("text");
    QTest::newRow("white") << kWhite << kBlack;
    QTest::newRow("dark look") << theme::kDarkPaper << theme::kDarkText;
    QTest::newRow("black") << kBlack << kWhite;
    QTest::newRow("navy") << 0x400000 << 0x00FFFF;
    QTest::newRow("mid grey, light side") << 0x808080 << kBlack;
    QTest::newRow("mid grey, dark side") << 0x777777 << kWhite;
    QTest::newRow("pale yellow") << 0xC0FFFF << kBlack;
    QTest::newRow("dark green") << 0x004000 << kWhite;
    QTest::newRow("light green, where green comments would vanish") << 0x80E080 << kBlack;
}

void TestTheme::highlightingReads() {
    QFETCH(int, paper);
    QFETCH(int, text);
    QCOMPARE(theme::styleColour(highlight::Plain, text, paper), text);
    std::vector<int> seen;
    for (int style : kHighlighted) {
        const int colour = theme::styleColour(style, text, paper);
        QVERIFY2(theme::contrast(colour, paper) >= 4.5,
                 qPrintable(QStringLiteral("style %1: %2 on %3 has contrast %4")
                                .arg(style)
                                .arg(colour, 6, 16, QLatin1Char('0'))
                                .arg(paper, 6, 16, QLatin1Char('0'))
                                .arg(theme::contrast(colour, paper))));
        QVERIFY(colour != paper);
        seen.push_back(colour);
    }
    // Each style keeps a colour of its own.
    std::sort(seen.begin(), seen.end());
    QVERIFY(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
}

void TestTheme::classicColoursOnWhite() {
    // The light look on white paper keeps the colours it always had.
    QCOMPARE(theme::styleColour(highlight::Comment, kBlack, kWhite), 0x008000);
    QCOMPARE(theme::styleColour(highlight::Keyword, kBlack, kWhite), 0xC80000);
    QCOMPARE(theme::styleColour(highlight::Item, kBlack, kWhite), 0x800080);
    QCOMPARE(theme::readable(0x123456, kWhite, 4.5), 0x123456);
    QVERIFY(theme::contrast(theme::readable(kWhite, kWhite, 4.5), kWhite) >= 4.5);
}

void TestTheme::editorLook_data() {
    QTest::addColumn<int>("fontColour");
    QTest::addColumn<int>("background");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("paper");
    QTest::newRow("light look, defaults") << kBlack << kWhite << false << kBlack << kWhite;
    QTest::newRow("light look, set colours as set")
        << 0x0000FF << 0x00FFFF << false << 0x0000FF << 0x00FFFF;
    QTest::newRow("dark look, defaults give way")
        << kBlack << kWhite << true << theme::kDarkText << theme::kDarkPaper;
    QTest::newRow("dark look, a set background wins")
        << kBlack << 0x402000 << true << theme::kDarkText << 0x402000;
    QTest::newRow("dark look, a set font colour wins")
        << 0x00FFFF << kWhite << true << 0x00FFFF << theme::kDarkPaper;
    QTest::newRow("dark look, both set") << 0x00FF00 << 0x400000 << true << 0x00FF00 << 0x400000;
    QTest::newRow("dark look, a set light paper keeps black text")
        << kBlack << 0xC0FFFF << true << kBlack << 0xC0FFFF;
}

void TestTheme::editorLook() {
    QFETCH(int, fontColour);
    QFETCH(int, background);
    QFETCH(bool, dark);
    QFETCH(int, text);
    QFETCH(int, paper);
    const theme::EditorLook look = theme::editorLook(fontColour, background, dark);
    QCOMPARE(look.dark, dark);
    QCOMPARE(look.paper, paper);
    QCOMPARE(look.text, text);
    if (!dark) {
        // The margins look as the text does, as they always did.
        QCOMPARE(look.marginPaper, paper);
        QCOMPARE(look.marginText, text);
    }
}

void TestTheme::darkMarginsAndSelectionRead() {
    for (const int background : {kWhite, 0x400000, kBlack}) {
        // A dark red text set for white paper cannot stay as it is on black.
        for (const int font : {kBlack, 0x000080}) {
            const theme::EditorLook look = theme::editorLook(font, background, true);
            QVERIFY(theme::contrast(look.text, look.paper) >= 4.5);
            QVERIFY(theme::contrast(look.marginText, look.marginPaper) >= 3.0);
            QVERIFY(look.marginPaper != look.paper);
            QVERIFY(theme::contrast(look.text, look.selection) >= 3.0);
            QVERIFY(look.selection != look.paper);
        }
    }
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
