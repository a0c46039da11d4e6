// Searching 100 MB: find next of a word that is not there and counting every
// match against `grep -c` over the same file, and replace all against `sed`.
// Each checks its result against a plain count or sed's output.
#include "benchscript.h"
#include "benchutil.h"

#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "logic/settings/namevaluelist.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using Rig = bench::EditingRig;

// Runs a program over the file, its output to `output`.
void run(const QString& program, const QStringList& arguments, const QString& output) {
    QProcess p;
    p.setStandardOutputFile(output);
    p.start(program, arguments);
    p.waitForFinished(-1);
}

std::string readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

const std::string kSize = "100 MB";

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Rig rig;
    const std::string script = bench::generateScript(100 * 1000 * 1000);
    QTemporaryDir dir;
    const QString input = dir.filePath("script.vgs");
    const QString output = dir.filePath("out");
    fsys::writeWholeFile(QFile::encodeName(input).toStdString(), script);
    FindReplaceDialog& finder = rig.tools->finder();
    rig.text->loadText(script);
    // The gap in the middle, as an edit there leaves it.
    const int64_t middle = int64_t(script.size() / 2) / 40 * 40;
    rig.text->selectRange(middle, 0);
    rig.text->replaceSelection("#");
    rig.text->undoLast();
    QApplication::processEvents();

    // Find next of a missing word, from the middle: to the end, then from the
    // start back to where it began.
    finder.findEdit->setText("countess");
    const auto [find, grepMissing] = bench::timeMediansInTurn(
        5,
        [&] {
            rig.text->selectRange(middle, 0);
            rig.tools->findNext();
        },
        [&] {
            run("grep", {"-c", "countess", input}, output);
        });
    if (rig.text->selStart() != middle || rig.text->selLength() != 0)
        std::fprintf(stderr, "find next: a missing word moved the selection\n");
    bench::row("find next, word not there, vs grep -c", kSize, find, grepMissing, 2, 0);

    // The same where a KELVIN SIGN at the end takes a find text with "s"
    // through the full case folding.
    rig.text->selectRange(rig.text->textLength(), 0);
    rig.text->replaceSelection("\xe2\x84\xaa");
    finder.findEdit->setText("visitors");
    const auto [findFolded, grepFolded] = bench::timeMediansInTurn(
        5,
        [&] {
            rig.text->selectRange(middle, 0);
            rig.tools->findNext();
        },
        [&] {
            run("grep", {"-c", "-i", "visitors", input}, output);
        });
    if (rig.text->selStart() != middle || rig.text->selLength() != 0)
        std::fprintf(stderr, "find next, folded: a missing word moved the selection\n");
    bench::row("find next, word not there, folded beyond ASCII, vs grep -c -i", kSize, findFolded,
               grepFolded, 2, 0);
    rig.text->undoLast();

    // Counting every match, case-blind, of a word on every line.
    FindOptions options;
    options.findText = "Counter";
    EditorFindTarget target(*rig.text);
    int64_t count = 0;
    const auto [counting, grepCount] = bench::timeMediansInTurn(
        5, [&] { count = findreplace::countAll(target, options); },
        [&] {
            run("grep", {"-c", "-i", "counter", input}, output);
        });
    if (count != bench::countOf(script, "counter"))
        std::fprintf(stderr, "count all: %lld matches, not %d\n", static_cast<long long>(count),
                     bench::countOf(script, "counter"));
    bench::row("count all vs grep -c", kSize + ", " + std::to_string(count) + " matches", counting,
               grepCount, 2, 0);

    // Replace all, one undo step, against sed writing the new file.
    finder.findEdit->setText("counter");
    finder.replaceEdit->setText("tally");
    std::string result;
    const std::vector<double> editor = bench::timeReplaceAll(rig, script, 3, result);
    const double sed = bench::timeMedian(3, [&] {
        run("sed", {"-e", "s/counter/tally/g", input}, output);
    });
    if (readFile(output) != result)
        std::fprintf(stderr, "replace all: the editor's result differs from sed's\n");
    bench::row("replace all vs sed", kSize, bench::median(editor), sed, 1.5, 0);
    return 0;
}
