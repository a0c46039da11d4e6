// Recovery copies of unsaved work: written while the document has unsaved
// changes, removed when it is clean, offered at the next start after a crash.
#include "app/mainunit.h"

#include "platform/editorcontrol.h"
#include "platform/errorreport.h"
#include "platform/filesystem.h"
#include "platform/recoverystore.h"

void Tmain::startRecovery() {
    if (m_recoveryStore || !featureOn("recovery"))
        return;
    m_recoveryStore = std::make_unique<RecoveryStore>();
    m_recoveryWriter = new RecoveryWriter(
        *m_recoveryStore, [this] { return modified() != 0; }, [this] { return docpath(); },
        [this] {
            // Read around the editor's gap, so that taking the copy moves nothing.
            const auto [before, after] = text->textPieces();
            std::string bytes;
            bytes.reserve(before.size() + after.size());
            bytes.append(before);
            bytes.append(after);
            return bytes;
        },
        5000, this);
    connect(text, &EditorControl::changed, m_recoveryWriter, &RecoveryWriter::documentChanged);
}

void Tmain::documentClean() {
    if (m_recoveryWriter)
        m_recoveryWriter->documentClean();
}

bool Tmain::offerRecovery() {
    if (!m_recoveryStore)
        return false;
    bool restored = false;
    for (const RecoveryCopy& copy : m_recoveryStore->orphans()) {
        if (restored)
            break;
        const std::string shown =
            copy.originalPath.empty() ? fsys::fromQt(copy.file) : copy.originalPath;
        if (!ask("The editor was not closed properly last time. Restore the unsaved changes of " +
                 shown + "?")) {
            std::string path, bytes;
            QString error;
            if (!RecoveryStore::read(copy.file, path, bytes, error)) {
                showErrorReport(this, fsys::fromQt(error));
            } else {
                // The document takes the original's name, but the file itself
                // is never read or written here: the user saves when ready.
                nameAfter(path);
                text->loadText(bytes);
                setModified(1);
                m_recoveryWriter->documentChanged();
                restored = true;
            }
        }
        m_recoveryStore->remove(copy.file);
    }
    return restored;
}
