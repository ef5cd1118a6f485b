#pragma once

// Writes PDFs for the text recognition tests: pages drawn into a 300-dpi image and stored as that image only
// (a scan without a text layer), or typeset as real text. Needs a QGuiApplication (fonts).

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorel::testing {

struct FixturePage {
    QString text;
    bool scanned = true;  // an image of the text; false: a text layer
};

inline constexpr int FIXTURE_DPI = 300;

inline QFont fixture_font() {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(12.0);
    return font;
}

// The page as a scanner would give it: A4 at 300 dpi, black 12-point text on white with one-inch margins.
inline QImage scanned_image(const QString& text) {
    const QSize size = QPageSize(QPageSize::A4).sizePixels(FIXTURE_DPI);
    QImage image(size, QImage::Format_Grayscale8);
    const int dots_per_metre = qRound(FIXTURE_DPI / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.setFont(fixture_font());
    painter.drawText(QRect(FIXTURE_DPI, FIXTURE_DPI, size.width() - 2 * FIXTURE_DPI, size.height() - 2 * FIXTURE_DPI),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

inline void write_fixture_pdf(const QString& path, const QList<FixturePage>& pages) {
    QPdfWriter writer(path);
    writer.setResolution(FIXTURE_DPI);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        const QRect page(0, 0, writer.width(), writer.height());
        if (pages[i].scanned) {
            painter.drawImage(page, scanned_image(pages[i].text));
        } else {
            painter.setFont(fixture_font());
            painter.drawText(page.adjusted(FIXTURE_DPI, FIXTURE_DPI, -FIXTURE_DPI, -FIXTURE_DPI),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, pages[i].text);
        }
    }
    painter.end();
}

// Lower-cased words of letters and digits.
inline QStringList fixture_words(const QString& text) {
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto match = word.globalMatch(text.toLower()); match.hasNext();) {
        words.append(match.next().captured());
    }
    return words;
}

// The share of the expected words (counted with repeats) that occur in `recognised`.
inline double word_recall(const QString& expected, const QString& recognised) {
    const QStringList wanted = fixture_words(expected);
    QHash<QString, int> found;
    for (const QString& w : fixture_words(recognised)) {
        ++found[w];
    }
    int hits = 0;
    for (const QString& w : wanted) {
        if (found.value(w) > 0) {
            --found[w];
            ++hits;
        }
    }
    return wanted.isEmpty() ? 1.0 : double(hits) / double(wanted.size());
}

// Texts for the fixture pages: plain English prose of the library's subject, some 120 words each.
inline QString fixture_text(int page) {
    static const QStringList texts{
        QStringLiteral(
            "The council gathered at Nicaea in the summer of the year three hundred and twenty five. Bishops "
            "travelled from every province of the empire to settle the question raised by Arius, a presbyter of "
            "Alexandria, who taught that the Son was a creature. After long debate the assembly confessed that the "
            "Son is of one substance with the Father, and it fixed a common rule for the date of Easter. The creed "
            "it issued was later expanded at Constantinople, and it remains the most widely shared confession of "
            "the Christian churches. Historians still read the letters of Eusebius and Athanasius to understand how "
            "the bishops argued and why the emperor wished for unity."),
        QStringLiteral(
            "Augustine wrote the Confessions as a long prayer addressed to God. He recalls his childhood in Thagaste, "
            "his studies in Carthage, his years among the Manichees and his career as a teacher of rhetoric in Milan. "
            "There he heard the sermons of Ambrose and began to read the Scriptures with new eyes. In a garden he "
            "heard a child singing take up and read, opened the letters of Paul and found peace. The later books "
            "turn from memory to time, creation and the first chapter of Genesis, asking how the eternal God made a "
            "world that changes."),
        QStringLiteral(
            "Monastic life in the Egyptian desert began with hermits such as Antony, who sold his possessions and "
            "withdrew to pray alone. Pachomius gathered monks into communities under a written rule, with common "
            "meals, manual work and regular prayer. Visitors carried their sayings to Palestine, Syria and Gaul, "
            "where Cassian adapted them for western readers. Benedict of Nursia later wrote a rule of moderation "
            "that shaped European monasteries for centuries, balancing reading, labour and the daily office."),
    };
    return texts[page % texts.size()];
}

}  // namespace quorel::testing
