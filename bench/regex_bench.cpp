// Replace all with a regular expression and its capture groups over a 10 MB
// script, one undo step, against `sed -E` writing the new file; the result
// is checked against sed's.
#include "benchscript.h"
#include "benchutil.h"

#include "features/edit/editingtools.h"
#include "features/edit/findreplacedialog.h"
#include "platform/editorcontrol.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::EditingRig rig;
    const std::string script = bench::generateScript(10 * 1000 * 1000);
    QTemporaryDir dir;
    const QString input = dir.filePath("script.vgs");
    const QString output = dir.filePath("out");
    fsys::writeWholeFile(QFile::encodeName(input).toStdString(), script);
    FindReplaceDialog& finder = rig.tools->finder();
    finder.regexBox->setChecked(true);
    finder.findEdit->setText("c([a-z]+)r");
    finder.replaceEdit->setText("C\\1R");
    std::string result;
    const std::vector<double> editor = bench::timeReplaceAll(rig, script, 3, result);
    const double sed = bench::timeMedian(3, [&] {
        QProcess p;
        p.setStandardOutputFile(output);
        p.start("sed", {"-E", "-e", "s/c([a-z]+)r/C\\1R/g", input});
        p.waitForFinished(-1);
    });
    QFile out(output);
    out.open(QIODevice::ReadOnly);
    if (out.readAll().toStdString() != result)
        std::fprintf(stderr, "regex replace all: the editor's result differs from sed's\n");
    const int matches = bench::countOf(script, "counter");
    bench::row("regex replace all with groups vs sed -E",
               "10 MB, " + std::to_string(matches) + " matches", bench::median(editor), sed, 5, 0);
    return 0;
}
