// The typed settings over the settings file's lines: the defaults a missing or
// empty line gives, setters that rewrite their own line in place, and every
// other line kept as it is.
#include "logic/settings/settings.h"

#include <QtTest>

#include <functional>

using Lines = std::vector<std::string>;
// Lets a setter be stored in a test data column and fetched again with QFETCH.
Q_DECLARE_METATYPE(std::function<void(Settings&)>)

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void settersKeepEveryOtherLine_data();
    void settersKeepEveryOtherLine();
    void featureOn_data();
    void featureOn();
};

namespace {
// Each typed value read back as the text the file would hold.
const std::map<std::string, std::function<std::string(const Settings&)>>& readers() {
    // The keys are the names as they stand in the settings file. Both the defaults and the setter
    // tests look values up here, so a new row in either table needs a reader too. The map is built
    // once, on the first call.
    static const std::map<std::string, std::function<std::string(const Settings&)>> r = {
        {"wordwrap", [](const Settings& s) { return s.wordWrap() ? "true" : "false"; }},
        {"fontname", [](const Settings& s) { return s.fontName(); }},
        {"fontsize", [](const Settings& s) { return std::to_string(s.fontSize()); }},
        {"fontcolor", [](const Settings& s) { return std::to_string(s.fontColour()); }},
        {"bgcolor", [](const Settings& s) { return std::to_string(s.backgroundColour()); }},
        {"openfilterindex", [](const Settings& s) { return std::to_string(s.openFilterIndex()); }},
        {"savefilterindex", [](const Settings& s) { return std::to_string(s.saveFilterIndex()); }},
        {"helpfiles", [](const Settings& s) { return s.helpDirectory(); }},
        {"includefiles", [](const Settings& s) { return s.includeDirectory(); }},
        {"exefiles", [](const Settings& s) { return s.compilerDirectory(); }},
        {"compileoptions", [](const Settings& s) { return s.compileOptions(); }},
        {"compilerversion", [](const Settings& s) { return std::to_string(s.compilerVersion()); }},
        {"infotab", [](const Settings& s) { return std::to_string(s.infoPage()); }},
    };
    return r;
}
} // namespace

// Has one row for each reader. Numbers are written as text because the readers return text.
void TestSettings::defaults_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    const char* rows[][2] = {
        {"wordwrap", "false"},    {"fontname", "Fixedsys"}, {"fontsize", "9"},
        {"fontcolor", "0"},       {"bgcolor", "16777215"},  {"openfilterindex", "1"},
        {"savefilterindex", "1"}, {"helpfiles", ""},        {"includefiles", ""},
        {"exefiles", ""},         {"compileoptions", ""},   {"compilerversion", "2"},
        {"infotab", "0"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

// The last check writes the name in capitals with the value 5. wordwrap is left out, since its
// reader can only answer "true" or "false". For the others 5 must come back unchanged, even for
// infotab and compilerversion, so reading them applies no range limit at 5.
void TestSettings::defaults() {
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    // at() throws for a name without a reader, so a misspelt row fails instead of passing
    // unnoticed. The reference stays valid because the map is static.
    const auto& read = readers().at(name.toStdString());
    // Missing, and present with an empty value: the same default.
    QCOMPARE(read(Settings()), fallback.toStdString());
    // A line such as "fontsize=" has a name but no value, and must give 9 just as a file without
    // the line does.
    QCOMPARE(read(Settings(Lines{name.toStdString() + "="})), fallback.toStdString());
    // Names match whatever their letter case.
    if (name != "wordwrap")
        QCOMPARE(read(Settings(Lines{name.toUpper().toStdString() + "=5"})), std::string("5"));
}

// Each value differs from the default of its setting, 14 against 9 for fontsize for example, so a
// setter that did nothing would be caught. The lambdas are wrapped in std::function explicitly
// because a value must have exactly the type its column was declared with.
void TestSettings::settersKeepEveryOtherLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::function<void(Settings&)>>("set");
    QTest::newRow("wordwrap") << "wordwrap"
                              << "true" << std::function<void(Settings&)>([](Settings& s) {
                                     s.setWordWrap(true);
                                 });
    QTest::newRow("fontname") << "fontname"
                              << "Courier New" << std::function<void(Settings&)>([](Settings& s) {
                                     s.setFontName("Courier New");
                                 });
    QTest::newRow("fontsize") << "fontsize"
                              << "14" << std::function<void(Settings&)>([](Settings& s) {
                                     s.setFontSize(14);
                                 });
    QTest::newRow("bgcolor") << "bgcolor"
                             << "65280" << std::function<void(Settings&)>([](Settings& s) {
                                    s.setBackgroundColour(65280);
                                });
    QTest::newRow("exefiles") << "exefiles"
                              << "/opt/vg/" << std::function<void(Settings&)>([](Settings& s) {
                                     // The path is stored as given, with its final slash: the test
                                     // expects the line "exefiles=/opt/vg/".
                                     s.setCompilerDirectory("/opt/vg/");
                                 });
    QTest::newRow("compilerversion")
        << "compilerversion"
        << "1" << std::function<void(Settings&)>([](Settings& s) { s.setCompilerVersion(1); });
    QTest::newRow("infotab") << "infotab"
                             << "2" << std::function<void(Settings&)>([](Settings& s) {
                                    s.setInfoPage(2);
                                });
}

// Checks each setter twice, once on a file that already has its line and once on a file that lacks
// it, and compares all lines both times, so a lost, moved or doubled line shows up.
void TestSettings::settersKeepEveryOtherLine() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(std::function<void(Settings&)>, set);
    const std::string key = name.toStdString();
    // The line stands between others the editor does not know; written in
    // capitals by the user, it is still found and rewritten where it is.
    const std::string upper = name.toUpper().toStdString();
    // For fontsize the third line is "FONTSIZE=old". The comment line, the unknown name and the
    // empty last line are there to show that they survive.
    Settings settings(Lines{"; my settings", "unknown=kept", upper + "=old", "recent0=/a.vgs", ""});
    set(settings);
    // The rewritten line keeps its place, but its name is now in lower case: "FONTSIZE=old"
    // becomes "fontsize=14".
    QCOMPARE(settings.lines(), (Lines{"; my settings", "unknown=kept",
                                      key + "=" + value.toStdString(), "recent0=/a.vgs", ""}));
    // Reads the value back through the getter, so that setter and getter agree on the name and on
    // the form of the text.
    QCOMPARE(readers().at(key)(settings), value.toStdString());

    // A line that is not there yet is appended.
    Settings fresh(Lines{"unknown=kept"});
    set(fresh);
    // The new line goes to the end, after the lines that were there.
    QCOMPARE(fresh.lines(), (Lines{"unknown=kept", key + "=" + value.toStdString()}));
}

// A feature is on unless its line says otherwise: off, false, 0 and no switch it off in the letter
// cases tried here, while a missing line, an empty value or an unknown word leaves it on.
void TestSettings::featureOn_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("on");
    // The empty text stands for a file without lines; featureOn() turns it into an empty list.
    QTest::newRow("missing") << "" << true;
    QTest::newRow("empty") << "completion=" << true;
    QTest::newRow("on") << "completion=on" << true;
    QTest::newRow("off") << "completion=off" << false;
    QTest::newRow("OFF") << "completion=OFF" << false;
    QTest::newRow("false") << "completion=false" << false;
    QTest::newRow("0") << "completion=0" << false;
    QTest::newRow("no") << "completion=No" << false;
    // An unknown word counts as on, so a mistyped value doesn't switch a feature off.
    QTest::newRow("anything else") << "completion=maybe" << true;
}

void TestSettings::featureOn() {
    QFETCH(QString, line);
    QFETCH(bool, on);
    // The two cases are kept apart because a list holding one empty line is not the same as a list
    // with no lines.
    Settings settings(line.isEmpty() ? Lines{} : Lines{line.toStdString()});
    QCOMPARE(settings.featureOn("completion"), on);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
