// Fitting a stored window placement to the screens that exist.
#include "core/screenfit.h"

#include <QList>
#include <QRect>
#include <QtTest>

#include <climits>

namespace {

screenfit::Rect fromQt(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect toQt(const screenfit::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void noScreenLeavesThePlacement();
};

void TestScreenFit::fit_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QRect>("expected");

    const QRect one(0, 0, 1920, 1040); // a panel takes the bottom 40 pixels
    const QList<QRect> single{one};
    // Side by side, the second one smaller and lower; the second is primary.
    const QList<QRect> pair{one, QRect(1920, 200, 1280, 984)};

    QTest::newRow("on screen: kept")
        << QRect(100, 80, 800, 600) << single << 0 << QRect(100, 80, 800, 600);
    QTest::newRow("far left") << QRect(-100000, 50, 800, 600) << single << 0
                              << QRect(0, 50, 800, 600);
    QTest::newRow("far right and down")
        << QRect(100000, 100000, 800, 600) << single << 0 << QRect(1120, 440, 800, 600);
    QTest::newRow("most negative corner")
        << QRect(INT_MIN, INT_MIN, 800, 600) << single << 0 << QRect(0, 0, 800, 600);
    QTest::newRow("largest size") << QRect(10, 10, INT_MAX, INT_MAX) << single << 0
                                  << QRect(0, 0, 1920, 1040);
    QTest::newRow("largest corner and size")
        << QRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX) << single << 0 << QRect(0, 0, 1920, 1040);
    QTest::newRow("zero size") << QRect(30, 40, 0, 0) << single << 0 << QRect(30, 40, 1, 1);
    QTest::newRow("negative size off screen")
        << QRect(-5000, 40, -300, -2) << single << 0 << QRect(0, 40, 1, 1);
    QTest::newRow("title bar under the panel")
        << QRect(100, 1000, 800, 600) << single << 0 << QRect(100, 440, 800, 600);
    QTest::newRow("hanging over the right edge")
        << QRect(1800, 100, 400, 300) << single << 0 << QRect(1520, 100, 400, 300);

    QTest::newRow("two screens: wholly on the second")
        << QRect(2000, 300, 800, 600) << pair << 1 << QRect(2000, 300, 800, 600);
    QTest::newRow("two screens: across both, wholly on them: kept")
        << QRect(1500, 300, 800, 600) << pair << 1 << QRect(1500, 300, 800, 600);
    QTest::newRow("two screens: across both, top above the second: onto the first")
        << QRect(1500, 100, 800, 600) << pair << 1 << QRect(1120, 100, 800, 600);
    QTest::newRow("two screens: mostly on the second, below its bottom")
        << QRect(2500, 1000, 600, 400) << pair << 1 << QRect(2500, 784, 600, 400);
    QTest::newRow("two screens: too big for the second it mostly overlaps")
        << QRect(2000, 200, 3000, 3000) << pair << 1 << QRect(1920, 200, 1280, 984);
    // Cut to the wide screen it mostly overlapped, it then overlaps the narrow
    // one as much, and is too wide for that: moved wholly onto the wide one.
    QTest::newRow("two screens: cut to one, then too wide for the other")
        << QRect(0, 100, 5000, 800)
        << QList<QRect>{QRect(0, 0, 1280, 1024), QRect(1280, 0, 2560, 1440)} << 0
        << QRect(1280, 100, 2560, 800);
    QTest::newRow("two screens: on neither goes to the primary")
        << QRect(-100000, -100000, 800, 600) << pair << 1 << QRect(1920, 200, 800, 600);
    QTest::newRow("two screens: in the gap below the first, beside the second")
        << QRect(100, 1100, 400, 300) << pair << 0 << QRect(100, 740, 400, 300);
}

// The result lies wholly on the screens and is no larger than the one chosen.
void TestScreenFit::fit() {
    QFETCH(QRect, wanted);
    QFETCH(QList<QRect>, screens);
    QFETCH(int, primary);
    QFETCH(QRect, expected);

    std::vector<screenfit::Rect> rects;
    for (const QRect& s : screens)
        rects.push_back(fromQt(s));
    const screenfit::Rect got = screenfit::fitToScreens(fromQt(wanted), rects, size_t(primary));
    QCOMPARE(toQt(got), expected);
    QVERIFY(screenfit::onScreens(got, rects));
    // Fitting again changes nothing: a placement saved and read back stays.
    QCOMPARE(toQt(screenfit::fitToScreens(got, rects, size_t(primary))), expected);
}

void TestScreenFit::noScreenLeavesThePlacement() {
    const screenfit::Rect wanted{-100000, 5, 20, 30};
    QVERIFY(screenfit::fitToScreens(wanted, {}, 0) == wanted);
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
