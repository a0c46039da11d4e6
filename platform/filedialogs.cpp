#include "platform/filedialogs.h"

#include "platform/filesystem.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Qt's dialog checks that a file to open exists by the name it shows, which
// for a name that is not valid UTF-8 names no file: such a name is let
// through when its bytes, found again in its directory, name one.
class ByteNameFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const QStringList files = selectedFiles();
        if (fileMode() == ExistingFile && files.size() == 1 && !QFileInfo::exists(files.first()) &&
            fsys::fileExists(fsys::fromShown(files.first()))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

QString patternsForQt(const QString& patterns) {
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

QStringList qtFilters(const std::string& filter) {
    const QStringList parts = QString::fromLocal8Bit(filter.c_str()).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], patternsForQt(parts[i + 1]));
    return out;
}

EditorFileDialog::EditorFileDialog(QWidget* parent, Kind kind)
    : QObject(parent), m_parent(parent), m_kind(kind) {}

void EditorFileDialog::setEditorFilter(const std::string& filter) {
    m_filters = qtFilters(filter);
}

bool EditorFileDialog::run() {
    ByteNameFileDialog dialog(m_parent, m_title);
    dialog.setObjectName(objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setSizeGripEnabled(true);
    if (m_kind == Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    dialog.setNameFilters(m_filters);
    if (m_index >= 1 && m_index <= m_filters.size())
        dialog.selectNameFilter(m_filters[m_index - 1]);
    dialog.setDirectory(m_directory.empty() ? QDir::currentPath() : fsys::toQt(m_directory));
    // The open dialog starts with an empty name, the save dialog with the held one.
    if (m_kind == Save && !m_fileName.empty())
        dialog.selectFile(fsys::toQt(m_fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const int chosen = int(m_filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        m_index = chosen + 1;
    // The dialog lists names as text; a name that is not valid UTF-8 gets its
    // bytes back from the directory it was listed in.
    m_fileName = fsys::fromShown(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    return true;
}
