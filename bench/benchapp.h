// For the benchmarks that start the editor's windows.
#pragma once

#include "platform/editorcontrol.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace bench {

// Once the application exists: the name its settings go under, the plain
// accessibility the editor has while no screen reader listens, and settings
// and recovery copies in the run's own folder, so that a run neither reads
// nor leaves a user's files.
inline void prepareEditorRun(const QTemporaryDir& dir) {
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    EditorControl::installPlainAccessibility();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
}

} // namespace bench
