// Fitting a stored window placement to the screens that exist.
#include "logic/settings/screenfit.h"

#include <QList>
#include <QtTest>

#include <climits>

using screenfit::Rect;
// QRect itself overflows on the edges of the largest placements, so the rows
// hold the logic's own rectangles.
Q_DECLARE_METATYPE(Rect)

namespace screenfit {
char* toString(const Rect& r) {
    return QTest::toString(
        QStringLiteral("(%1, %2, %3 x %4)").arg(r.x).arg(r.y).arg(r.width).arg(r.height));
}
} // namespace screenfit

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void noScreenLeavesThePlacement();
};

void TestScreenFit::fit_data() {
    QTest::addColumn<Rect>("wanted");
    QTest::addColumn<QList<Rect>>("screens");
    QTest::addColumn<int>("primary");
    QTest::addColumn<Rect>("expected");

    const Rect one{0, 0, 1920, 1040}; // a panel takes the bottom 40 pixels
    const QList<Rect> single{one};
    // Side by side, the second one smaller and lower; the second is primary.
    const QList<Rect> pair{one, Rect{1920, 200, 1280, 984}};

    QTest::newRow("on screen: kept")
        << Rect{100, 80, 800, 600} << single << 0 << Rect{100, 80, 800, 600};
    QTest::newRow("far left") << Rect{-100000, 50, 800, 600} << single << 0
                              << Rect{0, 50, 800, 600};
    QTest::newRow("far right and down")
        << Rect{100000, 100000, 800, 600} << single << 0 << Rect{1120, 440, 800, 600};
    QTest::newRow("most negative corner")
        << Rect{INT_MIN, INT_MIN, 800, 600} << single << 0 << Rect{0, 0, 800, 600};
    QTest::newRow("largest size") << Rect{10, 10, INT_MAX, INT_MAX} << single << 0
                                  << Rect{0, 0, 1920, 1040};
    QTest::newRow("largest corner and size")
        << Rect{INT_MAX, INT_MAX, INT_MAX, INT_MAX} << single << 0 << Rect{0, 0, 1920, 1040};
    QTest::newRow("zero size") << Rect{30, 40, 0, 0} << single << 0 << Rect{30, 40, 1, 1};
    QTest::newRow("negative size off screen")
        << Rect{-5000, 40, -300, -2} << single << 0 << Rect{0, 40, 1, 1};
    QTest::newRow("title bar under the panel")
        << Rect{100, 1000, 800, 600} << single << 0 << Rect{100, 440, 800, 600};
    QTest::newRow("hanging over the right edge")
        << Rect{1800, 100, 400, 300} << single << 0 << Rect{1520, 100, 400, 300};

    QTest::newRow("two screens: wholly on the second")
        << Rect{2000, 300, 800, 600} << pair << 1 << Rect{2000, 300, 800, 600};
    QTest::newRow("two screens: across both, wholly on them: kept")
        << Rect{1500, 300, 800, 600} << pair << 1 << Rect{1500, 300, 800, 600};
    QTest::newRow("two screens: across both, top above the second: onto the first")
        << Rect{1500, 100, 800, 600} << pair << 1 << Rect{1120, 100, 800, 600};
    QTest::newRow("two screens: mostly on the second, below its bottom")
        << Rect{2500, 1000, 600, 400} << pair << 1 << Rect{2500, 784, 600, 400};
    QTest::newRow("two screens: too big for the second it mostly overlaps")
        << Rect{2000, 200, 3000, 3000} << pair << 1 << Rect{1920, 200, 1280, 984};
    // Cut to the wide screen it mostly overlapped, it then overlaps the narrow
    // one as much, and is too wide for that: moved wholly onto the wide one.
    QTest::newRow("two screens: cut to one, then too wide for the other")
        << Rect{0, 100, 5000, 800} << QList<Rect>{Rect{0, 0, 1280, 1024}, Rect{1280, 0, 2560, 1440}}
        << 0 << Rect{1280, 100, 2560, 800};
    QTest::newRow("two screens: on neither goes to the primary")
        << Rect{-100000, -100000, 800, 600} << pair << 1 << Rect{1920, 200, 800, 600};
    QTest::newRow("two screens: in the gap below the first, beside the second")
        << Rect{100, 1100, 400, 300} << pair << 0 << Rect{100, 740, 400, 300};
}

// The result lies wholly on the screens and is no larger than the one chosen.
void TestScreenFit::fit() {
    QFETCH(Rect, wanted);
    QFETCH(QList<Rect>, screens);
    QFETCH(int, primary);
    QFETCH(Rect, expected);

    const std::vector<Rect> rects(screens.begin(), screens.end());
    const Rect got = screenfit::fitToScreens(wanted, rects, size_t(primary));
    QCOMPARE(got, expected);
    QVERIFY(screenfit::onScreens(got, rects));
    // Fitting again changes nothing: a placement saved and read back stays.
    QCOMPARE(screenfit::fitToScreens(got, rects, size_t(primary)), expected);
}

void TestScreenFit::noScreenLeavesThePlacement() {
    const screenfit::Rect wanted{-100000, 5, 20, 30};
    QVERIFY(screenfit::fitToScreens(wanted, {}, 0) == wanted);
}

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
