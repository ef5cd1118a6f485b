#pragma once

#include <QList>
#include <QString>
#include <QTextBrowser>

class QTextFrame;

namespace quorel {

// The rendered note. Never follows a link by itself (the page decides what a click means) and never loads a
// resource, local or remote, whatever the Markdown asks for. Each top-level piece of the note lives in a frame
// of its own, and an edit re-renders only the pieces that changed, so typing in a long note costs what the
// edited paragraph costs.
class NotePreview : public QTextBrowser {
    Q_OBJECT

public:
    explicit NotePreview(QWidget* parent = nullptr);

    void show_markdown(const QString& markdown);
    // Renders everything afresh on the next show_markdown (colours follow the theme) and clears the preview.
    void reset();

    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Piece {
        QString source;
        QTextFrame* frame;
    };
    QList<Piece> pieces_;
};

}  // namespace quorel
