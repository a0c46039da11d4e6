/*
 * Drives a real HTML view with generated pages and checks what its owner can observe: the link
 * targets it reports, its text, scroll position and colours. Link tests attach a recorder to the
 * view's signal, load a page, then click or press keys and read the recorded targets. The recorder
 * also sets the reply that the view gets back, so both the handled and the unhandled path can be
 * tried. Tests that send input wait until the window is exposed before they load a page.
 */
#include "platform/htmlview.h"
#include "support/testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <string>
#include <vector>

namespace {

// Clicks inside the first occurrence of `text` in the view.
void clickText(HtmlView& view, const QString& text) {
    QTextCursor found = view.document()->find(text);
    // A failed check returns from this helper alone; the calling test goes on and then fails on
    // its own count of targets.
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(view.document());
    // One character in, the caret stands between the first and second letters, so a click two
    // pixels to its right falls within the link and not on its edge.
    inside.setPosition(found.selectionStart() + 1);
    const QRect r = view.cursorRect(inside);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(r.x() + 2, r.center().y()));
}

// The connected lambda keeps a pointer to this object, so a recorder must stay in place for as
// long as its view can report clicks. The view is the connection's context, which ends the
// connection when the view goes.
struct Recorder {
    std::vector<std::string> targets;
    void attach(HtmlView& view, bool handle) {
        QObject::connect(&view, &HtmlView::linkClicked, &view,
                         [this, handle](const std::string& target, bool& handled) {
                             targets.push_back(target);
                             // The flag is a reference, so this value travels back to the view
                             // once the signal returns.
                             handled = handle;
                         });
    }
};

} // namespace

class TestHtmlView : public QObject {
    Q_OBJECT
private slots:
    void linkTargetAsWritten_data();
    void linkTargetAsWritten();
    void keyboardActivationReportsTheTarget();
    void loadsNothing();
    void showsFromTheTopAndClears();
    void coloursPerInstance();
};

void TestHtmlView::linkTargetAsWritten_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("handled");

    QTest::newRow("cross reference") << "#about-script" << true;
    QTest::newRow("cross reference with capitals and blank") << "#About-Set Var" << true;
    // A round trip through QUrl would put the scheme and host in lower case, so this row fails if
    // the target is rebuilt from a parsed address.
    QTest::newRow("web address, unhandled") << "HTTP://Example.COM/a b?x=%41" << false;
    QTest::newRow("relative file") << "other.html#about-x" << false;
    QTest::newRow("file url") << "file:///etc/passwd" << false;
    QTest::newRow("script scheme") << "javascript:alert(1)" << false;
    QTest::newRow("backslash path") << R"(C:\dir\file.vgs#12)" << true;
}

// The owner sees the href exactly as written, and the view goes nowhere,
// handled or not.
void TestHtmlView::linkTargetAsWritten() {
    QFETCH(QString, href);
    QFETCH(bool, handled);

    HtmlView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Recorder rec;
    rec.attach(view, handled);
    // Escaping protects quotes and ampersands in the attribute; the HTML parser undoes it, so the
    // view should report the unescaped href.
    QString escaped = href.toHtmlEscaped();
    view.loadLines({"<p>before</p>",
                    ("<p><a href=\"" + escaped + "\">thelink</a></p>").toStdString(),
                    "<p>after</p>"});
    const QString before = view.toPlainText();

    clickText(view, QStringLiteral("thelink"));
    QCOMPARE(rec.targets.size(), size_t(1));
    QCOMPARE(QString::fromStdString(rec.targets[0]), href);
    QCOMPARE(view.toPlainText(), before);
    // An empty source and no way back show that the click did not make the browser navigate, even
    // where the owner left the link unhandled.
    QVERIFY(view.source().isEmpty());
    QVERIFY(!view.isBackwardAvailable());
}

void TestHtmlView::keyboardActivationReportsTheTarget() {
    HtmlView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    // Key events need the focus, and Tab moves from link to link only within the view that has it.
    view.setFocus();
    Recorder rec;
    rec.attach(view, true);
    view.loadLines({R"(<p>x <a href="#about-First">one</a> <a href="Two Words.html">two</a></p>)"});
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Tab); // first link
    QTest::keyClick(&view, Qt::Key_Tab); // second link
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(rec.targets, std::vector<std::string>{"Two Words.html"});
}

// No image, style sheet or script is read from disk, whatever the markup
// names, and nothing asks the view itself for a resource it then uses.
void TestHtmlView::loadsNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The image is valid and tall, so if it were loaded the page would clearly grow past the 200
    // pixel limit checked below.
    QImage big(300, 400, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString png = dir.filePath("big.png");
    QVERIFY(big.save(png));
    const std::string css = testsupport::writeFile(dir, "tall.css", "p { margin-top: 900px; }");
    const std::string js = testsupport::writeFile(dir, "x.js", "document.write('loaded')");
    const std::string pngUrl = QUrl::fromLocalFile(png).toString().toStdString();

    // The same image is named by absolute path, file URL and relative name, and the style sheet by
    // link and by import, so each way of finding a file is tried.
    const std::vector<std::string> page = {
        "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + css + "\">",
        "<style>@import url(\"" + css + "\");</style></head><body>",
        "<img src=\"" + png.toStdString() + "\"><img src=\"" + pngUrl + "\">",
        "<img src=\"big.png\"><img src=\"http://127.0.0.1:9/x.png\">",
        "<script src=\"" + js + "\"></script><script>document.write('ran')</script>",
        "<p>text</p></body></html>"};

    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.path()); // relative names would resolve here
    HtmlView view;
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.loadLines(page);
    // The size is taken while relative names still point into the temporary directory. The current
    // directory belongs to the whole process, so it is put back before the checks on the page,
    // which may return early.
    const QSizeF size = view.document()->size();
    QDir::setCurrent(oldDir);

    // A loaded image is 400 pixels high, a loaded style sheet adds 900.
    QVERIFY2(size.height() < 200, qPrintable(QString::number(size.height())));
    // The text must be there, or a page that failed to load would pass the height check.
    QVERIFY(view.toPlainText().contains("text"));
    QVERIFY(!view.toPlainText().contains("loaded"));
    QVERIFY(view.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(png)).isNull());
}

void TestHtmlView::showsFromTheTopAndClears() {
    HtmlView view;
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back("<p>line " + std::to_string(i) + "</p>");
    view.loadLines(lines);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // Without this check a view that never scrolled would pass the test for value 0 after the
    // second load.
    QVERIFY(view.verticalScrollBar()->value() > 0);
    view.loadLines(lines);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QCOMPARE(view.textCursor().position(), 0);

    // Bytes that are not UTF-8 are shown as 8-bit text, not dropped.
    view.loadLines({"<p>caf\xe9</p>"});
    QCOMPARE(view.toPlainText().trimmed(), QString::fromLatin1("caf\xe9"));
    // The two bytes c3 a9 are one UTF-8 character, the same letter that the single byte e9 gave
    // above.
    view.loadLines({"<p>caf\xc3\xa9</p>"});
    QCOMPARE(view.toPlainText().trimmed(), QString::fromUtf8("caf\xc3\xa9"));

    view.clearView();
    QVERIFY(view.toPlainText().isEmpty());
}

void TestHtmlView::coloursPerInstance() {
    HtmlView dark, plain;
    // The checks below show the order of the colours: background, text, link.
    dark.setDefaultColours(Qt::black, QColor(192, 192, 192), Qt::white);
    dark.loadLines({R"(<p>t <a href="#x">link</a></p>)"});
    plain.loadLines({R"(<p>t <a href="#x">link</a></p>)"});

    QCOMPARE(dark.viewport()->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(dark.palette().color(QPalette::Text), QColor(192, 192, 192));
    QTextCursor link = dark.document()->find("link");
    // A cursor's character format is that of the character before it. At the start of the match
    // that would be the blank, so the cursor moves one further; setting the position also drops
    // the selection.
    link.setPosition(link.selectionStart() + 1);
    QCOMPARE(link.charFormat().foreground().color(), QColor(Qt::white));

    // The other view keeps its own defaults.
    QCOMPARE(plain.viewport()->palette().color(QPalette::Base), QColor(Qt::white));
    QTextCursor other = plain.document()->find("link");
    other.setPosition(other.selectionStart() + 1);
    QCOMPARE(other.charFormat().foreground().color(), QColor(Qt::blue));
}

QTEST_MAIN(TestHtmlView)
#include "tst_htmlview.moc"
