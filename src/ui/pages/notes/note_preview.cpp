#include "ui/pages/notes/note_preview.h"

namespace quorel {

NotePreview::NotePreview(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant NotePreview::loadResource(int, const QUrl&) { return {}; }

}  // namespace quorel
