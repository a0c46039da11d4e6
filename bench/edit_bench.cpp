// Editing tools on large texts: replace all over a 10 MB script against sed
// doing the same on the same file, and the block transforms on a 32,767-byte
// block against putting the same block back.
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

using bench::countOf;
using bench::generateScript;

using Rig = bench::EditingRig;

// Case-blind, a find text with "s" or "k" is matched through the full case
// folding where the text holds a character that folds to one of these
// (LONG S, KELVIN SIGN), with ASCII folding elsewhere: `foldsIntoAscii`
// ends the script with a KELVIN SIGN.
void benchReplaceAll(Rig& rig, const std::string& operation, const std::string& find,
                     const std::string& replace, bool foldsIntoAscii) {
    const std::string script =
        generateScript(10 * 1000 * 1000) + (foldsIntoAscii ? "  # \xe2\x84\xaa\r\n" : "");
    const int matches = countOf(script, find);
    QTemporaryDir dir;
    const QString input = dir.filePath("script.vgs");
    const QString output = dir.filePath("sed.out");
    fsys::writeWholeFile(QFile::encodeName(input).toStdString(), script);

    FindReplaceDialog& finder = rig.tools->finder();
    finder.findEdit->setText(QString::fromStdString(find));
    finder.replaceEdit->setText(QString::fromStdString(replace));
    std::string result;
    const std::vector<double> editor = bench::timeReplaceAll(rig, script, 5, result);

    const double sed = bench::timeMedian(5, [&] {
        QProcess p;
        p.setStandardOutputFile(output);
        p.start("sed", {"-e", QString::fromStdString("s/" + find + "/" + replace + "/g"), input});
        p.waitForFinished(-1);
    });
    std::string sedResult;
    {
        QFile f(output);
        f.open(QIODevice::ReadOnly);
        sedResult = f.readAll().toStdString();
    }
    if (sedResult != result)
        std::fprintf(stderr, "%s: the editor's result differs from sed's\n", operation.c_str());

    const std::string size =
        std::to_string(script.size() / 1000000) + " MB, " + std::to_string(matches) + " matches";
    bench::row(operation, size, bench::median(editor), sed, 5, 1000);
}

// One replacement at a time, as the loop reads, on a tenth of the text: the
// figure that the one-pass replace all avoids.
void benchReplaceOneByOne(Rig& rig) {
    const std::string script = generateScript(1000 * 1000);
    FindOptions options;
    options.findText = "counter";
    options.replaceText = "tally";
    rig.text->loadText(script);
    EditorFindTarget target(*rig.text);
    const double t0 = bench::nowMs();
    {
        EditorUndoStep step(*rig.text);
        findreplace::replaceAllOneByOne(target, options);
    }
    const double ms = bench::nowMs() - t0;
    bench::row("replace all, one match at a time",
               "1 MB, " + std::to_string(countOf(script, "counter")) + " matches", ms, 0, 0, 0);
}

void benchBlocks(Rig& rig) {
    // Script lines in no order with a blank one now and then, exactly 32,767 bytes.
    std::string block;
    for (int i = 0; block.size() < 32767; ++i)
        block += (i % 7 == 3) ? std::string("   \r\n")
                              : "  call step" + std::to_string(i * 7919 % 1000) + " with x, y\r\n";
    block.resize(32767);
    const std::string document = "before\r\n" + block + "\r\nafter\r\n";

    // Each sample starts from the same document with the block selected. The
    // operations take turns, so that drift of a shared machine moves all of
    // them alike.
    const auto once = [&](const std::function<void()>& before, const std::function<void()>& op) {
        rig.text->loadText(document);
        rig.text->selectRange(8, int64_t(block.size()));
        before();
        const double t0 = bench::nowMs();
        op();
        return bench::nowMs() - t0;
    };
    const auto nothing = [] {};
    std::vector<double> put, sort, indent, strip;
    for (int run = 0; run < 15; ++run) {
        // replaceSelectionWithBlock puts back the block list, filled outside the timing.
        put.push_back(once([&] { rig.tools->takeSelectionAsBlock(); },
                           [&] {
                               EditorUndoStep step(*rig.text);
                               rig.tools->replaceSelectionWithBlock();
                           }));
        sort.push_back(once(nothing, [&] { rig.tools->sortBlock(); }));
        indent.push_back(once(nothing, [&] { rig.tools->indentBlock(); }));
        strip.push_back(once(nothing, [&] { rig.tools->stripBlanks(); }));
    }
    const double putMedian = bench::median(put);
    bench::row("sort block vs putblock", "32,767 bytes", bench::median(sort), putMedian, 3, 0);
    bench::row("indent block vs putblock", "32,767 bytes", bench::median(indent), putMedian, 3, 0);
    bench::row("strip blanks vs putblock", "32,767 bytes", bench::median(strip), putMedian, 3, 0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Rig rig;
    benchReplaceAll(rig, "replace all vs sed", "counter", "tally", false);
    benchReplaceAll(rig, "replace all vs sed, folded beyond ASCII", "visits", "calls", true);
    benchReplaceOneByOne(rig);
    benchBlocks(rig);
    return 0;
}
