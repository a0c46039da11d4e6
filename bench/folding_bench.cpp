// Folding on a large script: a key that opens a fold at the start changes the
// level of every line after it, yet only the lines shown may be worked out
// again, so the keys cost what they cost in a small script. Each key is
// followed by a paint, where the styling happens; the same keys with
// highlighting and no folding are shown too. Fold all, which has to see every
// line, is reported on its own.
#include "benchutil.h"
#include "features/edit/verdiganlexer.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string generateScript(int megabytes) {
    const std::string lines[] = {"script, fight, who, how\r\n",
                                 "begin\r\n",
                                 "  variable (strength,\r\n",
                                 "            luck)\r\n",
                                 "  setvariable(strength, luck + 5)   # keep going\r\n",
                                 "end\r\n",
                                 "define script (123, fight, 2, 0, 0)\r\n",
                                 "global variable (17, score)\r\n"};
    const size_t target = size_t(megabytes) * 1000 * 1000;
    std::string text;
    text.reserve(target + 64);
    for (size_t i = 0; text.size() < target; ++i)
        text += lines[i % 8];
    return text;
}

// An editor with the highlighter attached, folding on or off, shown.
struct Editor {
    EditorControl control;
    VerdiganLexer lexer{[this] { return lexerBaseOf(control); }};
    Editor(const std::string& text, bool folding) {
        control.resize(800, 600);
        control.setLexer(&lexer);
        lexer.refreshStyles();
        lexer.setFolding(folding);
        control.setFoldMargin(folding);
        control.loadText(text);
        control.show();
        paint();
    }
    void paint() {
        control.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // A "(" typed at `position` and taken away again: two keys, each painted.
    void openAndCloseFold(int64_t position) {
        control.setSelStart(position);
        QTest::keyClick(&control, Qt::Key_ParenLeft);
        paint();
        QTest::keyClick(&control, Qt::Key_Backspace);
        paint();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EditorControl::installPlainAccessibility();
    // Under the size beyond which a script is shown uncoloured (and unfolded).
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string size = std::to_string(megabytes) + " MB";
    const std::string text = generateScript(megabytes);

    // The same keys in a small script: what the keys cost with folding when
    // nothing depends on the size of the text.
    const int smallMegabytes = 1;
    const std::string smallText = generateScript(smallMegabytes);
    const std::string sizes = size + " vs " + std::to_string(smallMegabytes) + " MB";
    auto folded = std::make_unique<Editor>(text, true);
    auto small = std::make_unique<Editor>(smallText, true);
    auto plain = std::make_unique<Editor>(text, false);
    const auto [startFolding, startSmall] = bench::timeMediansInTurn(
        21, [&] { folded->openAndCloseFold(0); }, [&] { small->openAndCloseFold(0); });
    bench::row("two keys opening a fold at the start, folding on", sizes, startFolding, startSmall,
               1.5, 16);
    const auto [startAgain, startPlain] = bench::timeMediansInTurn(
        21, [&] { folded->openAndCloseFold(0); }, [&] { plain->openAndCloseFold(0); });
    bench::row("the same, folding vs highlighting only", size, startAgain, startPlain, 0, 16);

    // At the end, after a jump there: the lines skipped on the way get their
    // levels once, not again on each key.
    for (Editor* e : {folded.get(), small.get()}) {
        e->control.setSelStart(e->control.textLength());
        e->control.ensureCursorVisible();
        e->paint();
    }
    const int64_t end = folded->control.textLength();
    const int64_t smallEnd = small->control.textLength();
    const auto [endFolding, endSmall] = bench::timeMediansInTurn(
        21, [&] { folded->openAndCloseFold(end); }, [&] { small->openAndCloseFold(smallEnd); });
    bench::row("two keys opening a fold at the end, folding on", sizes, endFolding, endSmall, 1.5,
               16);

    // Fold all sees every line; a fresh editor each time, so nothing is known yet.
    folded.reset();
    small.reset();
    plain.reset();
    std::vector<double> foldAll;
    for (int i = 0; i < 3; ++i) {
        Editor e(text, true);
        const double t0 = bench::nowMs();
        e.control.foldAll(true);
        e.paint();
        foldAll.push_back(bench::nowMs() - t0);
        if (e.control.lineShown(1)) {
            std::fprintf(stderr, "fold all left the first fold open\n");
            return 1;
        }
    }
    bench::row("fold all, the levels not yet known", size, bench::median(foldAll), 0, 0, 0);
    return 0;
}
