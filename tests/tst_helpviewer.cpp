/*
 * Drives a help viewer through real clicks, key releases and timer waits, and checks its index
 * list, item text and lookup throttling. Each test starts with a fresh main window and viewer
 * loaded with the same small HTML reference, which some tests replace before showing the viewer.
 * The viewer takes its opening item from a callback that reads a token held by the test object, so
 * the token has to be set before the viewer is shown. A lookup made while the viewer's timer runs
 * is delayed, so tests let the timer run out before a step that must act at once.
 */
#include "features/help/helpviewer.h"
#include "platform/htmlview.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// The tests below rely on this exact layout. The name after "about-" in an anchor becomes an index
// entry, so the five anchors give five entries. The item alpha stands twice with Beta between, to
// check that split sections are joined; Beta is capitalised to check sorting and exact matching;
// empty is followed directly by a rule, so it has no text to show.
const std::vector<std::string> kReference = {
    "<html><body>",
    "<p>Intro, outside every item</p>",
    R"(<a name="about-zeta"></a><h2>zeta</h2>)",
    R"(<p>Zeta text. See <a href="#about-alpha">alphaLink</a>,)",
    R"(<a href="http://example.com/#about-Beta">webLink</a>, <a href="file.html">fileLink</a>,)",
    R"(<a href="#About-alpha">capLink</a>, <a href="#about-nothing">missingLink</a>.</p>)",
    "<hr>",
    R"(<a name="about-alpha"></a>)",
    "<p>Alpha text</p>",
    R"(<a name="about-Beta"></a>)",
    "<p>Beta text</p>",
    R"(<a name="about-alpha"></a>)",
    "<p>Alpha again</p>",
    R"(<a name="about-empty"></a>)",
    "<hr>",
    "</body></html>"};

// Clicks on the first place where the text occurs in the laid-out document. The cursor is set one
// character past the start and the click lands two pixels right of it, so it falls within the word
// and not on the edge of a link. The cursor rectangle is in viewport coordinates, hence the click
// goes to the viewport.
void clickText(HtmlView* view, const QString& text) {
    QTextCursor found = view->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(view->document());
    inside.setPosition(found.selectionStart() + 1);
    const QRect r = view->cursorRect(inside);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.x() + 2, r.center().y()));
}

void clickRow(QListWidget* index, int row) {
    const QRect r = index->visualItemRect(index->item(row));
    QTest::mouseClick(index->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList entries(QListWidget* index) {
    QStringList out;
    for (int i = 0; i < index->count(); ++i)
        out << index->item(i)->text();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, except init and cleanup, which it calls around each
// test and each data row, and the _data slot, which supplies rows. The helper showIdle stands in a
// plain private section so that it is not run as a test.
class TestHelpView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showingBuildsTheIndexAndShowsTheToken();
    void indexIsFilledEvenWhileTheLookupWaits();
    void throttleThreeIndexClicks();
    void crossReferencesAndOtherLinks();
    void itemsWithoutTextChangeNothing();
    void waitingLookupRunsWhileHidden();
    void escapeHidesAndLayoutFollowsTheWindow();
    void hostileItemsShow_data();
    void hostileItemsShow();

private:
    void showIdle(const std::string& token);

    std::unique_ptr<QWidget> m_main;
    // Owned by m_main as its Qt parent, so it is destroyed with m_main and must not be deleted
    // here.
    HelpViewer* m_view = nullptr;
    std::string m_token;
};

// One test object serves the whole run, so the token left by the previous test is cleared here.
// The callback captures this and reads m_token when it is called, which lets a test change the
// token after the viewer is built.
void TestHelpView::init() {
    m_main = std::make_unique<QWidget>();
    m_main->resize(600, 400);
    m_main->show();
    m_token.clear();
    m_view = new HelpViewer(m_main.get(), [this] { return m_token; });
    m_view->referenceLines = kReference;
}

void TestHelpView::cleanup() {
    m_main.reset();
}

// Shows the viewer on token and lets the showing's timer run out.
void TestHelpView::showIdle(const std::string& token) {
    m_token = token;
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // While the timer is active the next lookup would wait; once it has stopped, a following click
    // or lookUp acts at once.
    QTRY_VERIFY(!m_view->lookupTimer->isActive());
}

void TestHelpView::showingBuildsTheIndexAndShowsTheToken() {
    QVERIFY(m_view->windowFlags() & Qt::Tool);
    QCOMPARE(m_view->parentWidget(), m_main.get());
    QCOMPARE(m_view->windowTitle(), QStringLiteral("Verdigan Help"));

    showIdle("zeta");
    // Sorted with case ignored; a repeated name stands twice.
    QCOMPARE(entries(m_view->indexList), (QStringList{"alpha", "alpha", "Beta", "empty", "zeta"}));
    QVERIFY(m_view->itemView->toPlainText().contains("Zeta text"));
    // The intro stands before the first anchor, so it belongs to no item.
    QVERIFY(!m_view->itemView->toPlainText().contains("Intro"));
    QVERIFY(!m_view->indexing);

    // Every showing reads the index again from what `help` holds then.
    m_view->hide();
    // The reference is swapped while the viewer is hidden; the next showing must drop the five old
    // entries and list the single new one.
    m_view->referenceLines = {R"(<a name="about-only">)", "<p>Only text</p>"};
    showIdle("only");
    QCOMPARE(entries(m_view->indexList), QStringList{"only"});
    QVERIFY(m_view->itemView->toPlainText().contains("Only text"));

    // An empty reference gives an empty index and no text.
    m_view->hide();
    m_view->referenceLines.clear();
    showIdle("only");
    QCOMPARE(m_view->indexList->count(), 0);
}

void TestHelpView::indexIsFilledEvenWhileTheLookupWaits() {
    // With no timer running yet this lookup is carried out at once, even though the viewer is
    // still hidden. The spy is created afterwards, so the first signal it records belongs to the
    // lookup made by showing.
    m_view->lookUp("Beta"); // starts the timer
    QSignalSpy shown(m_view, &HelpViewer::itemShown);
    m_token = "zeta";
    m_view->show();
    // Checked without returning to the event loop: the index is already full while the text is
    // still Beta's, since the lookup of zeta waits for the timer.
    QCOMPARE(m_view->indexList->count(), 5);
    QVERIFY(m_view->itemView->toPlainText().contains("Beta text"));
    QVERIFY(shown.wait(1000));
    QCOMPARE(shown.takeFirst().at(0).value<std::string>(), std::string("zeta"));
    QVERIFY(m_view->itemView->toPlainText().contains("Zeta text"));
}

void TestHelpView::throttleThreeIndexClicks() {
    showIdle("");
    QVERIFY(m_view->itemView->toPlainText().isEmpty()); // the empty name matches nothing
    QSignalSpy shown(m_view, &HelpViewer::itemShown);
    // Taken after the showing, so that its own lookup is left out of the count at the end.
    const int before = m_view->lookupCount();

    QElapsedTimer clock;
    clock.start();
    clickRow(m_view->indexList, 0); // alpha
    clickRow(m_view->indexList, 2); // Beta
    clickRow(m_view->indexList, 4); // zeta
    // A slow run fails here, before the checks that need the three clicks to fall close together.
    QVERIFY(clock.elapsed() < 200);

    // The first at once, both of its sections in file order.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<std::string>(), std::string("alpha"));
    const QString alpha = m_view->itemView->toPlainText();
    QVERIFY(alpha.contains("Alpha text") && alpha.contains("Alpha again"));
    QVERIFY(alpha.indexOf("Alpha text") < alpha.indexOf("Alpha again"));
    // Zeta has replaced Beta as the waiting request, as a single name is kept and the latest one
    // wins.
    QCOMPARE(m_view->requestWaiting, true);
    QCOMPARE(m_view->lastItem, std::string("zeta"));

    // The third when the timer runs out; the second never.
    QVERIFY(shown.wait(1000));
    QVERIFY(clock.elapsed() >= 150);
    QCOMPARE(shown.at(1).at(0).value<std::string>(), std::string("zeta"));
    QVERIFY(m_view->itemView->toPlainText().contains("Zeta text"));
    QCOMPARE(m_view->requestWaiting, false);
    QVERIFY(m_view->lookupTimer->isActive()); // the delayed lookup starts the timer again
    // Waiting out the second timer period gives a stray third lookup the chance to appear before
    // the counts are compared. Three clicks must give two lookups: alpha, then zeta.
    QTRY_VERIFY(!m_view->lookupTimer->isActive());
    QCOMPARE(shown.count(), 2);
    QCOMPARE(m_view->lookupCount() - before, 2);
}

void TestHelpView::crossReferencesAndOtherLinks() {
    showIdle("zeta");
    // Row 4 is zeta in the sorted index. Selecting it gives the later checks a selection that can
    // be seen to stay or to be cleared.
    m_view->indexList->setCurrentRow(4);
    QTRY_VERIFY(!m_view->lookupTimer->isActive());
    QVERIFY(!m_view->indexList->selectedItems().isEmpty());

    // Other links do nothing: no lookup, no navigation, text unchanged.
    const QString zeta = m_view->itemView->toPlainText();
    const int before = m_view->lookupCount();
    // The web link ends in "#about-Beta" but has an address before it, and capLink differs from a
    // cross reference just in the capital A, so neither may count as one.
    for (const char* link : {"webLink", "fileLink", "capLink"}) {
        clickText(m_view->itemView, link);
        QCOMPARE(m_view->itemView->toPlainText(), zeta);
    }
    QCOMPARE(m_view->lookupCount(), before);
    QVERIFY(!m_view->indexList->selectedItems().isEmpty());
    QVERIFY(m_view->itemView->source().isEmpty());

    // A cross reference to an item that is not there clears the selection
    // and shows nothing new.
    clickText(m_view->itemView, "missingLink");
    QCOMPARE(m_view->lookupCount(), before + 1);
    QVERIFY(m_view->indexList->selectedItems().isEmpty());
    QCOMPARE(m_view->itemView->toPlainText(), zeta);
    QTRY_VERIFY(!m_view->lookupTimer->isActive());

    // The missing item cleared the selection, so it is set again to show that a successful cross
    // reference clears it too. Zeta's text is still displayed, which keeps alphaLink there to
    // click.
    m_view->indexList->setCurrentRow(4);
    QTRY_VERIFY(!m_view->lookupTimer->isActive());
    clickText(m_view->itemView, "alphaLink");
    QVERIFY(m_view->indexList->selectedItems().isEmpty());
    QVERIFY(m_view->itemView->toPlainText().contains("Alpha again"));
}

void TestHelpView::itemsWithoutTextChangeNothing() {
    showIdle("zeta");
    const QString zeta = m_view->itemView->toPlainText();
    // In turn: an item with no lines, a name in the wrong case, a name without an anchor, and the
    // empty name.
    for (const char* item : {"empty", "beta", "nothing", ""}) {
        m_view->lookUp(item);
        QCOMPARE(m_view->itemView->toPlainText(), zeta);
        // Without this wait the next lookup would be delayed, and the text comparison would pass
        // before the lookup had been tried.
        QTRY_VERIFY(!m_view->lookupTimer->isActive());
    }
    // The capitalised item is found through its index entry.
    clickRow(m_view->indexList, 2);
    QVERIFY(m_view->itemView->toPlainText().contains("Beta text"));
}

void TestHelpView::waitingLookupRunsWhileHidden() {
    showIdle("zeta");
    m_view->lookUp("alpha");
    m_view->lookUp("Beta");
    m_view->hide();
    // Alpha ran at once and Beta was left waiting when the viewer was hidden. The expected single
    // line shows that an item holds neither its own anchor line nor the anchor that follows.
    QTRY_COMPARE(m_view->shownItemLines, std::vector<std::string>{"<p>Beta text</p>"});
}

void TestHelpView::escapeHidesAndLayoutFollowsTheWindow() {
    showIdle("zeta");
    m_view->resize(500, 400);
    // Exact pixels for a 500 by 400 window: the index takes the left 133, and the item view starts
    // at 140 and is 362 wide, so it reaches 502, two past the window's right edge.
    QCOMPARE(m_view->itemView->geometry(), QRect(140, 2, 362, 396));
    QCOMPARE(m_view->indexList->geometry(), QRect(0, 0, 133, 400));

    // Keys are sent to the child widgets, which would have the focus in use, so the viewer has to
    // react to releases that arrive there. The letter A shows that not just any key hides it.
    QTest::keyRelease(m_view->itemView->viewport(), Qt::Key_A);
    QVERIFY(m_view->isVisible());
    QTest::keyRelease(m_view->itemView->viewport(), Qt::Key_Escape);
    QVERIFY(!m_view->isVisible());

    showIdle("zeta");
    QTest::keyRelease(m_view->indexList, Qt::Key_Escape);
    QVERIFY(!m_view->isVisible());
    // Its content stays while hidden.
    QVERIFY(m_view->itemView->toPlainText().contains("Zeta text"));
}

void TestHelpView::hostileItemsShow_data() {
    // The column carries an index and not the page itself, since a test data column needs a type
    // known to Qt's meta-type system; the test fetches the page again by that index.
    QTest::addColumn<int>("page");
    const auto& pages = testsupport::hostilePages();
    for (size_t i = 0; i < pages.size(); ++i)
        QTest::newRow(pages[i].name) << int(i);
}

// An item the engine cannot lay out whole still shows, its links with it.
void TestHelpView::hostileItemsShow() {
    QFETCH(int, page);
    const testsupport::HostilePage& hostile = testsupport::hostilePages()[size_t(page)];
    // A single anchor goes in front of the page's lines, which makes the page the text of one item
    // named hostile.
    m_view->referenceLines = {R"(<a name="about-hostile"></a>)"};
    m_view->referenceLines.insert(m_view->referenceLines.end(), hostile.lines.begin(),
                                  hostile.lines.end());
    showIdle("hostile");
    const QString text = m_view->itemView->toPlainText();
    QVERIFY(text.contains(QString::fromStdString(hostile.shownText)));
    QCOMPARE(testsupport::linkTarget(m_view->itemView->document(), "after"),
             std::string("#about-after"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class definition.
QTEST_MAIN(TestHelpView)
#include "tst_helpviewer.moc"
