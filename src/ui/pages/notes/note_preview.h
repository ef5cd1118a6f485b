#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBrowser>

class QTextFrame;
class QTimer;

namespace quorel {

// The rendered note. Never follows a link by itself (the page decides what a click means) and never loads a
// resource, local or remote, whatever the Markdown asks for.
//
// Each top-level piece of the note lives in a frame of its own. Showing new Markdown re-renders only the pieces
// that changed, so typing in a long note costs what the edited paragraph costs; and no step takes much longer
// than STEP_BUDGET_MS: a long note appears from the top at once and fills in over the next turns of the event
// loop, with the interface answering in between.
class NotePreview : public QTextBrowser {
    Q_OBJECT

public:
    static constexpr int STEP_BUDGET_MS = 4;

    explicit NotePreview(QWidget* parent = nullptr);

    void show_markdown(const QString& markdown);
    // Clears the preview; the next show_markdown renders everything afresh (colours follow the theme).
    void reset();
    // True while pieces are still to be rendered.
    bool pending() const;
    // Renders what is still pending now.
    void finish();

    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Piece {
        QString source;
        QTextFrame* frame;
    };
    // Brings the document a budget's worth closer to target_.
    void step(bool unbounded = false);

    QStringList target_;
    QList<Piece> pieces_;
    QTimer* step_timer_ = nullptr;
};

}  // namespace quorel
