#include "platform/filedialogs.h"

#include "platform/filesystem.h"

namespace {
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

EditorFileDialog::EditorFileDialog(QWidget* parent, Kind kind) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, false);
    setSizeGripEnabled(true);
    if (kind == Open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setDefaultSuffix(QString());
    }
}

void EditorFileDialog::setEditorFilter(const std::string& filter) {
    m_filters = qtFilters(filter);
    setNameFilters(m_filters);
    setFilterIndex(m_index);
}

void EditorFileDialog::setFilterIndex(int index) {
    m_index = index;
    if (index >= 1 && index <= m_filters.size())
        selectNameFilter(m_filters[index - 1]);
    else if (!m_filters.isEmpty())
        selectNameFilter(m_filters.first());
}

int EditorFileDialog::filterIndex() const {
    return m_index;
}

void EditorFileDialog::setStartDirectory(const std::string& directory) {
    setDirectory(directory.empty() ? QDir::currentPath() : fsys::toQt(directory));
}

bool EditorFileDialog::run() {
    if (acceptMode() == QFileDialog::AcceptSave)
        selectFile(fsys::toQt(m_fileName));
    else
        selectFile(QString());
    setFilterIndex(m_index);
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return false;
    const int chosen = int(m_filters.indexOf(selectedNameFilter()));
    if (chosen >= 0)
        m_index = chosen + 1;
    m_fileName = fsys::fromQt(QDir::toNativeSeparators(selectedFiles().first()));
    return true;
}
