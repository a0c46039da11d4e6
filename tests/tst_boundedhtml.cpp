// HTML bounded before the rich text engine sees it: ordinary pages keep their
// look, links their targets, and nesting, tables and size stay within limits.
#include "logic/text/boundedhtml.h"

#include <QtTest>

#include <string>

using boundedhtml::Limits;

namespace {

// "maxDepth=3,maxTableCells=2": the limits a row sets; the rest stay default.
Limits limitsOf(const QString& settings) {
    // Starting from the defaults means an empty settings string, which gives no items to loop
    // over, returns them unchanged.
    Limits l;
    for (const QString& item : settings.split(',', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split('=');
        const size_t v = kv.value(1).toULongLong();
        const QString k = kv.value(0);
        // Picks the field by address so that one assignment below serves every key; this relies on
        // the limits all being size_t.
        size_t* field = k == "maxDepth"        ? &l.maxDepth
                        : k == "maxTableDepth" ? &l.maxTableDepth
                        : k == "maxTableCells" ? &l.maxTableCells
                        : k == "maxTableBytes" ? &l.maxTableBytes
                        : k == "maxInlineRun"  ? &l.maxInlineRun
                        : k == "maxElements"   ? &l.maxElements
                        : k == "maxBytes"      ? &l.maxBytes
                                               : nullptr;
        // Aborts the whole run, so a misspelt key in a row cannot leave that row passing against
        // the default limits.
        if (!field)
            qFatal("unknown limit %s", qPrintable(k));
        *field = v;
    }
    return l;
}

} // namespace

class TestBoundedHtml : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the _data slot of the same name and runs it once per row, so
    // the two names must change together.
    void bound_data();
    void bound();
    void deepNestingStaysBounded_data();
    void deepNestingStaysBounded();
};

void TestBoundedHtml::bound_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QByteArray>("expected");

    // Ordinary markup has to come through byte for byte, including CRLF line ends, the line break
    // inside pre and the entities; the one difference is <hr> written as <hr/>.
    QTest::newRow("reference item")
        << QByteArray(
               "<a name=\"about-x\"></a>\r\n<h3>x</h3>\r\n<p>See <a href=\"#about-y\">y</a>, "
               "<tt>&lt;b&gt;</tt>.</p>\r\n<pre>a\n  b</pre>\r\n<hr>")
        << ""
        << QByteArray(
               "<a name=\"about-x\"></a>\r\n<h3>x</h3>\r\n<p>See <a href=\"#about-y\">y</a>, "
               "<tt>&lt;b&gt;</tt>.</p>\r\n<pre>a\n  b</pre>\r\n<hr/>");
    // The lone byte E9 must survive in both text and link target. The columns are QByteArray
    // because a detour through QString could replace it.
    QTest::newRow("report line, bytes not UTF-8")
        << QByteArray("<p>C:\\s\\g\xe9.vgs(3): <a href=\"C:\\s\\g\xe9.vgs#3\">error</a></p>") << ""
        << QByteArray("<p>C:\\s\\g\xe9.vgs(3): <a href=\"C:\\s\\g\xe9.vgs#3\">error</a></p>");
    // Attribute values read as the engine reads them: entities only in
    // double quotes.
    QTest::newRow("attributes in one form")
        << QByteArray("<A HREF='C:\\d\\a&b.vgs#3' class=x nowrap>t</A>") << ""
        << QByteArray("<A HREF=\"C:\\d\\a&amp;b.vgs#3\" class=\"x\" nowrap>t</a>");
    // A > inside quotes does not end the tag. Values come out in double quotes, so an inner double
    // quote becomes &quot; while a single quote can stay.
    QTest::newRow("quotes and brackets in values")
        << QByteArray("<a href=\"x>y'z\" title='say \"hi\"'>t</a>") << ""
        << QByteArray("<a href=\"x&gt;y'z\" title=\"say &quot;hi&quot;\">t</a>");
    // A space or a digit after < makes it text. The last < fails for another reason: its quote
    // never closes, so the tag has no end and all of it stays as text.
    QTest::newRow("a < that starts no tag") << QByteArray("a < b <3 <a href=\"x>text") << ""
                                            << QByteArray("a &lt; b &lt;3 &lt;a href=\"x>text");
    // The doctype and the comment each shrink to <!>, which gives the two in front of x. The
    // script goes together with its content, including the <table> inside its string.
    QTest::newRow("comments, declarations and scripts dropped")
        << QByteArray("<!DOCTYPE html><!-- <table> -->x<script>if (a<b) "
                      "document.write(\"<table>\")</script><?xml v?>y")
        << "" << QByteArray("<!><!>xy");
    // Only < is escaped inside the style sheet, so no tag can start there, while > survives as the
    // child selector that CSS needs.
    QTest::newRow("style sheet kept without tags")
        << QByteArray("<style>a > b { color: red } </p><b></style>t") << ""
        << QByteArray("<style>a > b { color: red } &lt;/p>&lt;b></style>t");
    // The second <p> closes b before p, innermost first, and b is not opened again. The last
    // paragraph stays open, since the end of the input adds no closing tags.
    QTest::newRow("a paragraph ends the one it is in")
        << QByteArray("<p>a<b>bold<p>next") << "" << QByteArray("<p>a<b>bold</b></p><p>next");
    QTest::newRow("list items") << QByteArray("<ul><li>one<li>two</ul>") << ""
                                << QByteArray("<ul><li>one</li><li>two</li></ul>");
    QTest::newRow("a cell without a table")
        << QByteArray("<td>x") << "" << QByteArray("<table><tr><td>x");
    QTest::newRow("rows and cells end each other")
        << QByteArray("<table><tr><td>a<td>b<tr><td>c</table>") << ""
        << QByteArray("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
    // Void elements are written self-closed and so never wait for a closing tag; </br> has nothing
    // to close and disappears.
    QTest::newRow("void elements")
        << QByteArray("a<br>b<img src=\"i.png\">c<link rel=\"x\">d</br>") << ""
        << QByteArray("a<br/>b<img src=\"i.png\"/>c<link rel=\"x\"/>d");
    QTest::newRow("a closing tag ends what it holds; a stray one is dropped")
        << QByteArray("<div><b><i>x</div>y</span>z") << ""
        << QByteArray("<div><b><i>x</i></b></div>yz");

    // The fourth div loses its opening and its closing tag alike. Dropping only the opening would
    // let the spare </div> close an outer level too early.
    QTest::newRow("deeper elements left out, text kept")
        << QByteArray("<div><div><div><div>x</div></div></div></div>") << "maxDepth=3"
        << QByteArray("<div><div><div>x</div></div></div>");
    // With three b open, the link may still take level 4, but the i inside it would be level 5 and
    // is left out, leaving just its m.
    QTest::newRow("a link one level deeper still")
        << QByteArray("<b><b><b><a href=\"#k\">k</a><a href=\"#m\"><i>m</i></a></b></b></b>")
        << "maxDepth=3"
        << QByteArray("<b><b><b><a href=\"#k\">k</a><a href=\"#m\">m</a></b></b></b>");
    // The inner table turns into text piece by piece: <br/> for the table, <br/> for its first
    // row, a space before b and before c, <br/> for the second row, a space before d, and <br/> at
    // the table's end.
    QTest::newRow("tables deeper than the limit become lines")
        << QByteArray("<table><tr><td>a<table><tr><td>b</td><td>c</td></tr><tr><td>d</td></tr>"
                      "</table></td></tr></table>")
        << "maxTableDepth=1"
        << QByteArray("<table><tr><td>a<br/><br/> b c<br/> d<br/></td></tr></table>");
    // The count runs across rows: a and b use it up. From then on a cell's text gets a leading
    // space and the new row a <br/>, yet the text still sits in a td within its row.
    QTest::newRow("cells beyond the limit share one")
        << QByteArray("<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>")
        << "maxTableCells=2"
        << QByteArray("<table><tr><td>a</td><td>b</td><td> c</td></tr><tr><td><br/> d</td></tr>"
                      "</table>");
    // The first table's 13 characters exceed the limit of 10 but are not cut. The limit shows in
    // the next table, which becomes lines, so the bytes are added up over tables and not per
    // table.
    QTest::newRow("tables end once they hold their share")
        << QByteArray("<table><tr><td>0123456789abc</td></tr></table><table><tr><td>z</td></tr>"
                      "</table>")
        << "maxTableBytes=10"
        << QByteArray("<table><tr><td>0123456789abc</td></tr></table><br/><br/> z<br/>");
    // The third b is dropped and its 3 kept, while the link is written although the run is used
    // up. A new paragraph starts the count again, so 5 is bold.
    QTest::newRow("formatting in one paragraph")
        << QByteArray("<p><b>1</b><b>2</b><b>3</b><a href=\"#x\">4</a></p><p><b>5</b></p>")
        << "maxInlineRun=2"
        << QByteArray("<p><b>1</b><b>2</b>3<a href=\"#x\">4</a></p><p><b>5</b></p>");

    // <p> takes 3 bytes and the letters a to q take 17, which makes 20. The closing tag and the
    // notice come on top of the limit.
    QTest::newRow("truncated text") << QByteArray("<p>abcdefghijklmnopqrstuvwxyz") << "maxBytes=20"
                                    << QByteArray("<p>abcdefghijklmnopq</p><p>(truncated)</p>");
    // <p> and 16 letters make 19 bytes, so the cut would fall right after the &. The entity is
    // left out whole, as half of one would show up as stray text.
    QTest::newRow("truncated before an entity")
        << QByteArray("<p>abcdefghijklmnop&amp;q") << "maxBytes=20"
        << QByteArray("<p>abcdefghijklmnop</p><p>(truncated)</p>");
    // Here byte 20 would be C3, the first half of a two-byte character, so the text ends at 19
    // bytes.
    QTest::newRow("truncated between characters")
        << QByteArray("<p>abcdefghijklmnop\xc3\xa9") << "maxBytes=20"
        << QByteArray("<p>abcdefghijklmnop</p><p>(truncated)</p>");
    // Unlike the depth limit, this one ends the document: the third element goes along with its
    // text.
    QTest::newRow("truncated after enough elements")
        << QByteArray("<b>1</b><i>2</i><u>3</u>") << "maxElements=2"
        << QByteArray("<b>1</b><i>2</i><p>(truncated)</p>");
}

void TestBoundedHtml::bound() {
    QFETCH(QByteArray, html);
    QFETCH(QString, limits);
    QFETCH(QByteArray, expected);
    const std::string out = boundedhtml::bound(html.toStdString(), limitsOf(limits));
    QCOMPARE(QByteArray::fromStdString(out), expected);
}

void TestBoundedHtml::deepNestingStaysBounded_data() {
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::newRow("tables") << QByteArray("<table><tr><td>") << QByteArray("</td></tr></table>");
    // An empty closing makes the second loop of the test add nothing, so 3000 levels are still
    // open when the input ends.
    QTest::newRow("tables left open") << QByteArray("<table><tr><td>") << QByteArray();
    QTest::newRow("cells alone") << QByteArray("<td><span>") << QByteArray();
    QTest::newRow("spans") << QByteArray("<span>") << QByteArray("</span>");
    QTest::newRow("links") << QByteArray("<a href=\"#x\">") << QByteArray("</a>");
    QTest::newRow("lists") << QByteArray("<ul><li>") << QByteArray("</li></ul>");
}

// Thousands of levels come out at most as deep as the limit (a link one
// more), with every closing written out, and the text all there.
void TestBoundedHtml::deepNestingStaysBounded() {
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    std::string html;
    // One t per level gives the test a known number of letters to find again in the output.
    for (int i = 0; i < 3000; ++i)
        html += open.toStdString() + "t";
    for (int i = 0; i < 3000; ++i)
        html += close.toStdString();
    // Uses the defaults, so the checks below follow them if they change.
    const Limits limits;
    const std::string out = boundedhtml::bound(html, limits);

    size_t depth = 0, deepest = 0, tables = 0, deepestTables = 0, texts = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == 't') {
            ++texts;
        } else if (out.compare(i, 2, "</") == 0) {
            // depth is unsigned: taking one from zero would wrap to a huge value, so a closing tag
            // without an opening must fail here first.
            QVERIFY(depth > 0);
            --depth;
            if (out.compare(i, 8, "</table>") == 0)
                --tables;
        } else if (out[i] == '<' && out.compare(i, 4, "<br/") != 0) {
            // <br/> is kept out of this branch because no closing tag follows to take its level
            // back.
            deepest = std::max(deepest, ++depth);
            if (out.compare(i, 7, "<table>") == 0)
                deepestTables = std::max(deepestTables, ++tables);
        }
        // Jumps to the end of the tag, so the t in <table> or <tr> is not counted as text. Values
        // are written with &gt;, so the first > is the tag's own.
        if (out[i] == '<')
            i = out.find('>', i);
    }
    // The extra level is for a link, which may open inside the deepest allowed element.
    QVERIFY2(deepest <= limits.maxDepth + 1, qPrintable(QString::number(deepest)));
    QVERIFY(deepestTables <= limits.maxTableDepth);
    // Equality catches lost as well as repeated text; a "(truncated)" notice would add two t of
    // its own.
    QCOMPARE(texts, size_t(3000));
}

QTEST_GUILESS_MAIN(TestBoundedHtml)
#include "tst_boundedhtml.moc"
