// Completion's names in a huge script: the pass that gathers the document's
// words runs in slices between the window's other work, so the longest the
// window could not paint during it (the longest gap between turns of a 1 ms
// timer) is the figure that matters, beside the pass's whole time; then the
// list for a two-letter prefix out of the most words a pass keeps, alone and
// as the keys that open it.
// `completion_bench 200` gathers from 200 MB.
#include "benchutil.h"
#include "features/edit/completionpopup.h"
#include "features/edit/documentwords.h"
#include "logic/edit/completion.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Lines of calls, declarations and comments; every line brings a word of
// its own until the pass keeps no more.
std::string generateScript(int megabytes) {
    std::string text;
    const size_t size = size_t(megabytes) * 1000 * 1000;
    text.reserve(size + 200);
    for (int i = 0; text.size() < size; ++i) {
        const std::string n = std::to_string(i);
        text += "  setvariable(strength" + n + ", luck + 5)   # keep going " + n + "\r\n";
        if (i % 7 == 0)
            text += "global variable (" + n + ", counter" + n + ")\r\nbegin\r\nend\r\n";
    }
    return text;
}

struct Pass {
    double wholeMs = 0;
    double longestGapMs = 0;
    size_t words = 0;
};

Pass gather(EditorControl& editor, const std::string& text, completion::CompletionSource& source) {
    DocumentWords words(editor, source);
    words.setPause(0);
    editor.loadText(text); // a load starts a pass
    QEventLoop loop;
    QObject::connect(&words, &DocumentWords::gathered, &loop, &QEventLoop::quit);
    QTimer ticks;
    ticks.setInterval(1);
    QElapsedTimer clock;
    double last = 0, longest = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticks.start();
    loop.exec();
    Pass pass;
    pass.wholeMs = double(clock.nsecsElapsed()) / 1e6;
    pass.longestGapMs = longest;
    pass.words = source.documentWordCount();
    return pass;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string size = std::to_string(megabytes) + " MB";

    EditorControl editor;
    const std::string text = generateScript(megabytes);
    completion::CompletionSource source;
    std::vector<double> gaps, wholes;
    size_t words = 0;
    for (int run = 0; run < 3; ++run) {
        const Pass pass = gather(editor, text, source);
        gaps.push_back(pass.longestGapMs);
        wholes.push_back(pass.wholeMs);
        words = pass.words;
    }
    bench::row("document words: longest the window waits during a pass", size, bench::median(gaps),
               0, 0, 16);
    bench::row("document words: a whole pass (" + std::to_string(words) + " words)", size,
               bench::median(wholes), 0, 0, 0);

    std::vector<std::string> items;
    for (int i = 0; i < 2000; ++i)
        items.push_back("setitem" + std::to_string(i));
    source.setItemNames(items);
    const std::vector<std::string> nearby = {"strength1", "strength2", "setvariable"};
    size_t offered = 0;
    const double list =
        bench::timeMedian(21, [&] { offered = source.candidates("st", nearby).size(); });
    bench::row("the list for a two-letter prefix (" + std::to_string(offered) + " names)",
               std::to_string(words) + " words", list, 0, 0, 16);

    // The key that opens the list, at the end of the script, with the
    // document's words and the ones around the caret.
    CompletionPopup popup(editor, source);
    editor.show();
    editor.setFocus();
    QCoreApplication::processEvents();
    editor.setSelStart(editor.textLength());
    bool shown = true;
    const double key = bench::timeMedian(21, [&] {
        QTest::keyClick(&editor, Qt::Key_S);
        QTest::keyClick(&editor, Qt::Key_T);
        shown = shown && popup.isShown();
        QTest::keyClick(&editor, Qt::Key_Escape);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Backspace);
    });
    if (!shown)
        std::fprintf(stderr, "the list did not open\n");
    bench::row("typing two letters that open the list, then closing it", size, key, 0, 0, 50);
    return 0;
}
