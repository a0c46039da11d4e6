#include "features/dialogs/locatedialog.h"

#include "logic/text/textutil.h"
#include "platform/filedialogs.h"
#include "platform/filesystem.h"
#include "platform/windowplacement.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

LocateDialog::LocateDialog(QWidget* parent) : SystemDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("findloc"));
    setModal(true);
    resize(470, 63);

    okButton = new QPushButton(QStringLiteral("&ok"), this);
    okButton->setObjectName(QStringLiteral("okaybutton"));
    directoryEdit = new QLineEdit(this);
    directoryEdit->setObjectName(QStringLiteral("loc"));
    directoryEdit->setAccessibleName(QStringLiteral("Directory"));
    browseButton = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                   QStringLiteral("&browse"), this);
    browseButton->setObjectName(QStringLiteral("browse"));
    adoptButton(okButton);
    adoptButton(browseButton);

    auto* row = new QHBoxLayout(this);
    row->addWidget(okButton);
    row->addWidget(directoryEdit, 1);
    row->addWidget(browseButton);

    directoryDialog = new EditorFileDialog(this, EditorFileDialog::Open);
    directoryDialog->setObjectName(QStringLiteral("dirbrowser"));
    directoryDialog->setEditorFilter("all files|*.*");

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(browseButton, &QPushButton::clicked, this, &LocateDialog::browseForDirectory);
}

void LocateDialog::askForDirectory(const std::string& start, const std::string& filter,
                                   const std::string& title, std::string& result) {
    setWindowTitle(QString::fromLocal8Bit(title.c_str()));
    // The field is named by the question, which says what is sought.
    directoryEdit->setAccessibleName(windowTitle());
    showDirectory(start);
    directoryDialog->setEditorFilter(filter);
    directoryDialog->setFilterIndex(1);
    directoryDialog->setTitle(QString::fromLocal8Bit(title.c_str()));
    const bool ok = exec() == QDialog::Accepted;
    result = ok ? shownDirectory() : start;
}

void LocateDialog::browseForDirectory() {
    directoryDialog->setFileName({});
    if (!directoryDialog->run())
        return;
    const std::string path = directoryDialog->fileName();
    const std::string name = textutil::rightafter(path, fsys::separator());
    showDirectory(textutil::leftpart(path, int32_t(path.size() - name.size())));
}

void LocateDialog::showDirectory(const std::string& directory) {
    m_shown = directory;
    directoryEdit->setText(fsys::toQt(directory));
}

std::string LocateDialog::shownDirectory() const {
    // The field shows text; while it holds what was put there, the answer is
    // the bytes behind it, also for a name that is not valid UTF-8.
    if (directoryEdit->text() == fsys::toQt(m_shown))
        return m_shown;
    return fsys::fromShown(directoryEdit->text());
}

void LocateDialog::showEvent(QShowEvent* event) {
    SystemDialog::showEvent(event);
    centreOnPrimaryScreen(this);
}
