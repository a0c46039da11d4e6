// A script whose lists depend on the two rules that F2 and scrivlet-info
// share: the thousands separator that numberof removes, and which of two
// include files whose names differ only in letter case is found.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace scanfixture {

// The script reads "1.0" as the count of default values to skip: 10 where
// "." is the thousands separator, not a number (0) where it is ",".
constexpr const char* kScript =
    "include, lib.vgi\r\n"
    "define script (5, foo, 1.0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, 6, bar, none)\r\n";

// The [defines] lines for each separator.
constexpr const char* kDefinesDot = "5=(foo)\n6=(bar)\n";
constexpr const char* kDefinesComma = "5=(foo)\nd1=(d2)\nd4=(d5)\nd7=(d8)\nd10=(6)\n";

// The global that each include file declares: names are read without regard
// to case, so they tell the files apart by more than that.
inline QByteArray globalOf(const QString& include) {
    return include == QLatin1String("LIB.vgi") ? "upper" : "other";
}

// Writes main.vgs into `dir` and, in the order given, the include files
// (each "lib.vgi" in some letter case), each declaring the global 1 under the
// name kGlobals gives it. Returns the script's path.
inline QString write(const QString& dir, const QStringList& includes) {
    auto put = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
    };
    for (const QString& name : includes)
        put(name, "global variable (1, " + globalOf(name) + ")\r\n");
    put(QStringLiteral("main.vgs"), kScript);
    return QDir(dir).filePath(QStringLiteral("main.vgs"));
}

} // namespace scanfixture
