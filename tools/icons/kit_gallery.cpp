// Builds one window with every piece of the widget kit and saves a screenshot per theme, for review.
#include "ui/components/components.h"
#include "ui/icons/icons.h"
#include "ui/pages/page_helpers.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

using namespace quorel;

static QWidget* build() {
    auto* window = new QDialog;
    window->setObjectName("Window");
    window->setAutoFillBackground(true);
    window->resize(1400, 900);
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(24, 20, 24, 20);
    root->addLayout(
        page_header("Library", "Your documents, readings and recordings.",
                    {action_button(
                         "Import", "import", [] {}, true),
                     action_button("Refresh", "refresh", [] {}), icon_button("panel-right", "Toggle", true)}));
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    auto* stats = new QHBoxLayout;
    stats->addWidget(new StatCard("Documents", "128", "12 added this week", "library"));
    stats->addWidget(new StatCard("Notes", "42", "", "notes"));
    stats->addWidget(new StatCard("Courses"));
    grid->addLayout(stats, 0, 0, 1, 2);

    auto* card = new Card("Program progress", "Two-year, 24-credit self-study sequence.");
    auto* rings = new QHBoxLayout;
    auto* r1 = new RingProgress("readings");
    r1->set_progress(1, 8);
    auto* r2 = new RingProgress("assignments");
    r2->set_progress(2, 3);
    auto* r3 = new RingProgress();
    rings->addStretch();
    rings->addWidget(r1);
    rings->addWidget(r2);
    rings->addWidget(r3);
    rings->addStretch();
    card->add_layout(rings);
    auto* badges = new QHBoxLayout;
    for (const QString& tone : TONES) {
        badges->addWidget(new Badge(tone, tone));
    }
    badges->addStretch();
    card->add_layout(badges);
    card->add(new SectionHeading("Due this week", Action{"See all", [] {}}));
    card->add(divider());
    card->add(label("A muted line of text.", "Muted"));
    card->add(label("A faint line.", "Faint"));
    grid->addWidget(card, 1, 0);

    auto* table = new QTableWidget(5, 3);
    table->setHorizontalHeaderLabels({"Title", "Access", "Status"});
    style_table(table, {.stretch = {0}});
    badge_column(table, {1, 2});
    {
        TableFiller filler(table);
        const char* rows[5][3] = {{"Confessions", "Bundled public-domain text", "Complete"},
                                  {"On the Incarnation", "Free online text", "Drafting"},
                                  {"City of God", "Borrow from a library", "Missing file"},
                                  {"Institutes", "Unread", "Queued for OCR"},
                                  {"Summa", "", "Failed import with a long explanation"}};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                table->setItem(r, c, cell(QString::fromUtf8(rows[r][c])));
            }
        }
    }
    table->setColumnWidth(1, 150);
    grid->addWidget(table, 1, 1);

    auto* inputs = new Card("Inputs");
    inputs->add(new SearchField());
    auto* edit = new QLineEdit("Disabled text");
    edit->setEnabled(false);
    inputs->add(edit);
    auto* combo = new QComboBox;
    combo->addItems({"Chicago", "SBL", "Turabian"});
    auto* spin = new QSpinBox;
    spin->setValue(7);
    auto* check = new QCheckBox("Checked");
    check->setChecked(true);
    auto* radio = new QRadioButton("Radio");
    radio->setChecked(true);
    inputs->add_layout(h_layout({combo, spin, check, radio, new QCheckBox("Unchecked")}));
    auto* ghost = new QPushButton("Ghost");
    ghost->setObjectName("Ghost");
    auto* danger = new QPushButton("Danger");
    danger->setObjectName("Danger");
    auto* off = new QPushButton("Disabled");
    off->setEnabled(false);
    auto* off_primary = new QPushButton("Disabled primary");
    off_primary->setObjectName("Primary");
    off_primary->setEnabled(false);
    inputs->add_layout(h_layout({new QPushButton("Plain"), ghost, danger, off, off_primary}));
    auto* bar = new QProgressBar;
    bar->setValue(40);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(60);
    inputs->add(bar);
    inputs->add(slider);
    grid->addWidget(inputs, 2, 0);

    auto* tabs = new QTabWidget;
    tabs->setTabsClosable(true);
    auto* browser = new QTextBrowser;
    browser->setHtml(
        rich_text("<h3>Heading</h3><p>Body text with a <a href='#'>link</a>, a <mark>mark</mark>, "
                  "<b>bold</b> and <code>code</code>.</p><blockquote>A quotation.</blockquote>"));
    tabs->addTab(browser, icons::icon("document", palette().muted, 16), "Reader");
    tabs->addTab(new EmptyState("notes", "No notes yet", "Write your first note.", Action{"New note", [] {}}),
                 icons::icon("notes", palette().muted, 16), "Notes");
    tabs->addTab(new QListWidget, "List");
    grid->addWidget(tabs, 2, 1);
    return window;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    for (const QString theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        apply_theme(app, theme);
        QWidget* window = build();
        window->show();
        ToastManager toasts(window);
        toasts.show("Imported 3 document(s).", "success", 60000);
        toasts.show("Search query error: unbalanced quotes in the query text, so nothing was searched.", "danger",
                    60000);
        toasts.show("Backup written.", "info", 60000);
        QTimer::singleShot(400, &app, &QApplication::quit);
        app.exec();
        window->grab().save(prefix + "-" + theme + ".png");
        delete window;
    }
    return 0;
}
