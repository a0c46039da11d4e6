// For the editing benchmarks: a generated script, a plain count of a word in
// it, and an editor with its editing tools in a shown window.
#pragma once

#include "benchutil.h"

#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "logic/settings/namevaluelist.h"
#include "platform/editorcontrol.h"
#include "platform/filedialogs.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Script lines of about 40 bytes, the word "counter" once on each.
inline std::string generateScript(size_t bytes) {
    static const char* const kLines[] = {
        "  set counter to limit_max + %d\r\n",
        "  if counter > %d then call reset\r\n",
        "  # counter of visits, %d so far\r\n",
        "  print \"counter\", %d, total\r\n",
    };
    std::string out;
    out.reserve(bytes + 64);
    char line[128];
    for (int i = 0; out.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, kLines[i % 4], i);
        out += line;
    }
    return out;
}

inline int countOf(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

struct EditingRig {
    QWidget window;
    EditorControl* text = new EditorControl(&window);
    NameValueList cur;
    EditorFileDialog* openDialog = new EditorFileDialog(&window, EditorFileDialog::Open);
    EditorFileDialog* saveDialog = new EditorFileDialog(&window, EditorFileDialog::Save);
    QAction* wrap = new QAction(&window);
    QAction* undo = new QAction(&window);
    std::unique_ptr<EditingTools> tools;

    EditingRig() {
        window.resize(800, 600);
        tools = std::make_unique<EditingTools>(
            &window, *text, [this] { return cur.value("localdir"); }, *openDialog, *saveDialog,
            [](const std::string&) {}, wrap, undo);
        window.show();
        QApplication::processEvents();
    }
};

// Replace all through the find dialog, each run on a freshly loaded script:
// the times of the runs, and the text the first run left in `result`.
inline std::vector<double> timeReplaceAll(EditingRig& rig, const std::string& script, int runs,
                                          std::string& result) {
    FindReplaceDialog& finder = rig.tools->finder();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        rig.text->loadText(script);
        QApplication::processEvents();
        const double t0 = nowMs();
        finder.replaceAllButton->click();
        times.push_back(nowMs() - t0);
        if (run == 0)
            result = rig.text->wholeText();
    }
    return times;
}

} // namespace bench
