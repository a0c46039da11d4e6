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

    okaybutton = new QPushButton(QStringLiteral("&ok"), this);
    okaybutton->setObjectName(QStringLiteral("okaybutton"));
    loc = new QLineEdit(this);
    loc->setObjectName(QStringLiteral("loc"));
    browse = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon),
                             QStringLiteral("&browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    adoptButton(okaybutton);
    adoptButton(browse);

    auto* row = new QHBoxLayout(this);
    row->addWidget(okaybutton);
    row->addWidget(loc, 1);
    row->addWidget(browse);

    dirbrowser = new EditorFileDialog(this, EditorFileDialog::Open);
    dirbrowser->setObjectName(QStringLiteral("dirbrowser"));
    dirbrowser->setEditorFilter("all files|*.*");

    connect(okaybutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(browse, &QPushButton::clicked, this, &LocateDialog::browseClick);
}

void LocateDialog::findthing(const std::string& start, const std::string& filter,
                             const std::string& title, std::string& result) {
    setWindowTitle(QString::fromLocal8Bit(title.c_str()));
    showDirectory(start);
    dirbrowser->setEditorFilter(filter);
    dirbrowser->setFilterIndex(1);
    dirbrowser->setTitle(QString::fromLocal8Bit(title.c_str()));
    const bool ok = exec() == QDialog::Accepted;
    result = ok ? shownDirectory() : start;
}

void LocateDialog::browseClick() {
    dirbrowser->setFileName({});
    if (!dirbrowser->run())
        return;
    const std::string path = dirbrowser->fileName();
    const std::string name = textutil::rightafter(path, fsys::separator());
    showDirectory(textutil::leftpart(path, int32_t(path.size() - name.size())));
}

void LocateDialog::showDirectory(const std::string& directory) {
    m_shown = directory;
    loc->setText(fsys::toQt(directory));
}

std::string LocateDialog::shownDirectory() const {
    // The field shows text; while it holds what was put there, the answer is
    // the bytes behind it, also for a name that is not valid UTF-8.
    if (loc->text() == fsys::toQt(m_shown))
        return m_shown;
    return fsys::fromShown(loc->text());
}

void LocateDialog::showEvent(QShowEvent* event) {
    SystemDialog::showEvent(event);
    centreOnPrimaryScreen(this);
}
