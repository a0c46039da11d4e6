// The compiler options dialog, driven as the user drives it.
#include "features/compiler/compileroptionsdialog.h"
#include "logic/compiler/optionletters.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

// Lets std::string serve as a column type in the table below.
Q_DECLARE_METATYPE(std::string)

class TestOptform : public QObject {
    Q_OBJECT
private slots:
    void editLetters_data();
    void editLetters();
    void versionChangeKeepsMarks();
};

// "checkedAtStart" lists letters in the order of allLetters, cdwfkvy, because editLetters()
// collects them by walking that string.
void TestOptform::editLetters_data() {
    QTest::addColumn<std::string>("stored");
    QTest::addColumn<int>("version");
    QTest::addColumn<std::string>("checkedAtStart");
    QTest::addColumn<int>("shownVersion");
    QTest::addColumn<int>("chooseVersion"); // 0 leaves the list alone
    QTest::addColumn<QString>("toggle");    // boxes the user clicks
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::string>("letters");
    QTest::addColumn<int>("resultVersion");

    // Stored letters of the other version are still shown as checked. Only the result leaves them
    // out: k and v are marked at the start but missing from "cdwfy".
    QTest::newRow("all seven stored, version 2")
        << std::string("kvcdwfy") << 2 << std::string("cdwfkvy") << 2 << 0 << QString() << true
        << std::string("cdwfy") << 2;
    QTest::newRow("switching to version 1 drops version 2 letters")
        << std::string("kvcdwfy") << 2 << std::string("cdwfkvy") << 2 << 1 << QString() << true
        << std::string("kvy") << 1;
    QTest::newRow("upper case stored") << std::string("CW") << 2 << std::string("cw") << 2 << 0
                                       << QString() << true << std::string("cw") << 2;
    QTest::newRow("strangers ignored and dropped")
        << std::string("xqzy") << 2 << std::string("y") << 2 << 0 << QString() << true
        << std::string("y") << 2;
    QTest::newRow("version 0 shows version 2")
        << std::string() << 0 << std::string() << 2 << 0 << QString() << true << std::string() << 2;
    // The k is shown checked, but the dialog falls back to version 2, which has no k, so accepting
    // yields no letters.
    QTest::newRow("version 3 shows version 2") << std::string("k") << 3 << std::string("k") << 2
                                               << 0 << QString() << true << std::string() << 2;
    // The click takes the mark off v, leaving k alone.
    QTest::newRow("version 1 stored") << std::string("vk") << 1 << std::string("kv") << 1 << 0
                                      << QString("v") << true << std::string("k") << 1;
    QTest::newRow("user checks boxes") << std::string() << 2 << std::string() << 2 << 0
                                       << QString("fyc") << true << std::string("cfy") << 2;
    // Letters and result version are fillers here, since a dialog closed without ok is checked
    // against "before" instead.
    QTest::newRow("closed without ok") << std::string("cw") << 2 << std::string("cw") << 2 << 0
                                       << QString("d") << false << std::string() << 0;
}

void TestOptform::editLetters() {
    QFETCH(std::string, stored);
    QFETCH(int, version);
    QFETCH(std::string, checkedAtStart);
    QFETCH(int, shownVersion);
    QFETCH(int, chooseVersion);
    QFETCH(QString, toggle);
    QFETCH(bool, accept);
    QFETCH(std::string, letters);
    QFETCH(int, resultVersion);

    CompilerOptionsDialog form;
    // A marker no row expects as a result, so an untouched value can be told from one the dialog
    // wrote.
    form.chosenLetters = "before";
    std::string seenChecked;
    std::string seenEnabled;
    int seenVersion = 0;
    QWidget* seenModal = nullptr;
    // Has to be set up before editLetters(), which returns only once the dialog has been answered.
    testsupport::whenModalAppears([&](QWidget* modal) {
        seenModal = modal;
        // The opening state is read before anything is changed, so the seen values show what the
        // user first meets.
        seenVersion = form.selectedVersion();
        for (const char* l = optionletters::allLetters; *l; ++l) {
            if (form.box(*l)->isChecked())
                seenChecked += *l;
            if (form.box(*l)->isEnabled())
                seenEnabled += *l;
        }
        // The list index is the version less one: choosing 1 selects index 0. The version comes
        // before the clicks, because a disabled box ignores the mouse.
        if (chooseVersion)
            form.versionBox->setCurrentIndex(chooseVersion - 1);
        for (QChar letter : toggle)
            QTest::mouseClick(form.box(char(letter.toLatin1())), Qt::LeftButton);
        if (accept)
            testsupport::clickButton(modal, "ok");
        else
            testsupport::closeWindow(modal);
    });
    QCOMPARE(form.editLetters(stored, version), accept);
    // Also proves that the callback ran, since seenModal would otherwise still be null.
    QCOMPARE(seenModal, &form);

    QCOMPARE(seenChecked, checkedAtStart);
    QCOMPARE(seenVersion, shownVersion);
    QCOMPARE(seenEnabled, optionletters::lettersOfVersion(shownVersion));
    if (accept) {
        QCOMPARE(form.chosenLetters, letters);
        QCOMPARE(form.versionBox->currentIndex() + 1, resultVersion);
    } else {
        QCOMPARE(form.chosenLetters, std::string("before"));
    }
}

// Works on the form without showing it: the boxes follow the version list even when no dialog is
// running.
void TestOptform::versionChangeKeepsMarks() {
    CompilerOptionsDialog form;
    for (const char* l = optionletters::allLetters; *l; ++l)
        form.box(*l)->setChecked(true);
    form.versionBox->setCurrentIndex(0);
    QVERIFY(form.keepTemporaryFilesBox->isEnabled() && form.verboseBox->isEnabled() &&
            form.overwriteOutputBox->isEnabled());
    QVERIFY(!form.noColourBox->isEnabled() && !form.debugReportBox->isEnabled() &&
            !form.suppressWarningsBox->isEnabled() && !form.fastCompileBox->isEnabled());
    form.versionBox->setCurrentIndex(1);
    // The overwrite box stays enabled through both changes, as its letter y belongs to both
    // versions.
    QVERIFY(!form.keepTemporaryFilesBox->isEnabled() && !form.verboseBox->isEnabled() &&
            form.overwriteOutputBox->isEnabled());
    QVERIFY(form.noColourBox->isEnabled() && form.fastCompileBox->isEnabled());
    // All marks survive the switch to version 1 and back, so a user who picks the wrong version
    // loses nothing. Letters are dropped when the dialog is accepted, not when the version
    // changes.
    for (const char* l = optionletters::allLetters; *l; ++l)
        QVERIFY(form.box(*l)->isChecked());
}

// Widgets need a QApplication, which this form of main creates.
QTEST_MAIN(TestOptform)
#include "tst_compileroptionsdialog.moc"
