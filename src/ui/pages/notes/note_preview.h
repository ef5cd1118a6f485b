#pragma once

#include <QTextBrowser>

namespace quorel {

// The rendered note: never follows a link by itself (the page decides what a click means) and never loads a
// resource, local or remote, whatever the Markdown asks for.
class NotePreview : public QTextBrowser {
    Q_OBJECT

public:
    explicit NotePreview(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace quorel
