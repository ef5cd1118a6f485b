#include "ui/theme/stylesheet.h"

#include "ui/icons/icons.h"

#include <QRegularExpression>

#include <stdexcept>

namespace quorel {

namespace {

// The rules in cascade order (later rules of equal specificity win). {token} stands for a palette colour,
// {BODY_FONT} etc. for a font list and {chevron_down} etc. for a tinted icon file.
constexpr const char* TEMPLATE = R"css(
QWidget { background: transparent; font-family: {BODY_FONT}; font-size: 10pt; }
QMainWindow, QDialog, QMessageBox, QFileDialog { background: {canvas}; }
QToolTip { background: {raised}; color: {text}; border: 1px solid {border_strong}; border-radius: 6px; padding: 6px 9px; }
QFrame#Sidebar { background: {surface}; border-right: 1px solid {border}; }
QFrame#ContextPanel { background: {surface}; border-left: 1px solid {border}; }
QFrame#HeaderBar { background: {surface}; border-bottom: 1px solid {border}; }
QFrame#Card { background: {raised}; border: 1px solid {border}; border-radius: 12px; }
QFrame#Card:hover { border-color: {border_strong}; }
QFrame#StatCard { background: {raised}; border: 1px solid {border}; border-radius: 12px; }
QFrame#Hero { background: {raised}; border: 1px solid {border}; border-left: 3px solid {accent}; border-radius: 12px; }
QFrame#Divider { background: {border}; border: 0; max-height: 1px; min-height: 1px; }
QLabel#Brand { color: {text}; font-family: {DISPLAY_FONT}; font-size: 15pt; font-weight: 600; letter-spacing: 0.4px; }
QLabel#Subtitle { color: {faint}; font-size: 9pt; }
QLabel#Muted { color: {muted}; }
QLabel#Faint { color: {faint}; font-size: 9pt; }
QLabel#PageTitle { color: {text}; font-family: {DISPLAY_FONT}; font-size: 22pt; font-weight: 600; }
QLabel#PageSubtitle { color: {muted}; font-size: 10.5pt; }
QLabel#SectionTitle { color: {muted}; font-size: 8.5pt; font-weight: 700; letter-spacing: 1.2px; text-transform: uppercase; }
QLabel#CardTitle { color: {text}; font-family: {DISPLAY_FONT}; font-size: 13pt; font-weight: 600; }
QLabel#StatValue { color: {text}; font-family: {DISPLAY_FONT}; font-size: 24pt; font-weight: 600; }
QLabel#StatLabel { color: {muted}; font-size: 8.5pt; font-weight: 600; letter-spacing: 0.8px; text-transform: uppercase; }
QLabel#NavGroup { color: {faint}; font-size: 8pt; font-weight: 700; letter-spacing: 1.4px; text-transform: uppercase; padding: 2px 12px; }
QLabel#Kbd { background: {raised_alt}; border: 1px solid {border}; border-radius: 4px; color: {muted}; font-family: {MONO_FONT}; font-size: 8pt; padding: 2px 6px; }
QPushButton { background: {raised}; border: 1px solid {border_strong}; border-radius: 7px; color: {text}; padding: 7px 14px; font-weight: 500; }
QPushButton:hover { background: {hover}; border-color: {accent}; }
QPushButton:pressed { background: {pressed}; }
QPushButton:disabled { color: {faint}; border-color: {border}; background: {surface}; }
QPushButton:focus { border: 1px solid {accent}; }
QPushButton#Primary { background: {accent}; border: 1px solid {accent}; color: {on_accent}; font-weight: 600; }
QPushButton#Primary:hover { background: {accent_hover}; border-color: {accent_hover}; }
QPushButton#Primary:pressed { background: {accent_pressed}; }
QPushButton#Primary:disabled { background: {hover}; color: {faint}; border-color: {border}; }
QPushButton#Ghost { background: transparent; border: 1px solid transparent; color: {muted}; }
QPushButton#Ghost:hover { background: {hover}; color: {text}; border-color: {border}; }
QPushButton#Danger { color: {danger}; border-color: {border_strong}; }
QPushButton#Danger:hover { background: {danger_soft}; border-color: {danger}; }
QPushButton#IconButton { background: transparent; border: 1px solid transparent; border-radius: 7px; padding: 6px; min-width: 20px; }
QPushButton#IconButton:hover { background: {hover}; border-color: {border}; }
QPushButton#IconButton:checked { background: {accent_soft}; border-color: {border_strong}; }
QPushButton#Nav { background: transparent; border: 0; border-radius: 8px; color: {muted}; font-weight: 500; padding: 8px 10px; text-align: left; }
QPushButton#Nav:hover { background: {hover}; color: {text}; }
QPushButton#Nav:checked { background: {accent_soft}; color: {accent}; font-weight: 600; }
QPushButton#LinkButton { background: transparent; border: 0; color: {accent}; padding: 2px 0px; text-align: left; }
QPushButton#LinkButton:hover { color: {accent_hover}; }
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox { background: {raised}; border: 1px solid {border_strong}; border-radius: 8px; padding: 7px 10px; selection-background-color: {accent}; selection-color: {on_accent}; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { border-color: {accent}; }
QLineEdit:disabled, QPlainTextEdit:disabled { color: {faint}; background: {surface}; }
QLineEdit#GlobalSearch { background: {raised}; border: 1px solid {border}; border-radius: 9px; padding: 7px 12px 7px 34px; }
QLineEdit#GlobalSearch:focus { border-color: {accent}; background: {raised_alt}; }
QLineEdit#PaletteInput { background: transparent; border: 0; border-bottom: 1px solid {border}; border-radius: 0px; font-size: 13pt; padding: 14px 16px; }
QComboBox::drop-down { border: 0; width: 26px; }
QComboBox::down-arrow { image: url("{chevron_down}"); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: {raised}; border: 1px solid {border_strong}; border-radius: 8px; padding: 4px; outline: 0; selection-background-color: {accent_soft}; selection-color: {text}; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { background: transparent; border: 0; width: 18px; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url("{chevron_up}"); width: 11px; height: 11px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url("{chevron_down}"); width: 11px; height: 11px; }
QCheckBox, QRadioButton { color: {text}; spacing: 8px; padding: 2px; }
QCheckBox::indicator, QRadioButton::indicator { width: 17px; height: 17px; border: 1px solid {border_strong}; background: {raised}; }
QCheckBox::indicator { border-radius: 5px; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: {accent}; }
QCheckBox::indicator:checked { background: {accent}; border-color: {accent}; image: url("{check}"); }
QRadioButton::indicator:checked { background: {accent}; border-color: {accent}; }
QTreeView, QListView, QTableView, QTreeWidget, QListWidget, QTableWidget { background: {raised}; alternate-background-color: {raised_alt}; border: 1px solid {border}; border-radius: 10px; gridline-color: transparent; outline: 0; selection-background-color: {accent_soft}; selection-color: {text}; }
QTableView::item, QTreeView::item, QListView::item { border: 0; padding: 7px 8px; color: {text}; }
QListWidget::item { border-radius: 7px; margin: 1px 3px; }
QTableView::item:hover, QTreeView::item:hover, QListView::item:hover { background: {hover}; }
QTableView::item:selected, QTreeView::item:selected, QListView::item:selected { background: {accent_soft}; color: {text}; }
QTableWidget#FlatTable, QTableView#FlatTable, QListWidget#FlatList, QTreeWidget#FlatTable { background: transparent; border: 0; border-radius: 0px; }
QTableWidget#FlatTable QHeaderView::section, QTableView#FlatTable QHeaderView::section { background: transparent; }
QHeaderView { background: transparent; }
QHeaderView::section { background: {surface}; color: {muted}; border: 0; border-bottom: 1px solid {border}; font-size: 8.5pt; font-weight: 700; letter-spacing: 0.6px; padding: 9px 8px; text-transform: uppercase; }
QHeaderView::section:hover { color: {text}; background: {hover}; }
QHeaderView::down-arrow { image: url("{chevron_down}"); width: 12px; height: 12px; }
QHeaderView::up-arrow { image: url("{chevron_up}"); width: 12px; height: 12px; }
QTableCornerButton::section { background: {surface}; border: 0; }
QTabWidget::pane { border: 0; background: transparent; top: -1px; }
QTabBar { qproperty-drawBase: 0; background: transparent; }
QTabBar::tab { background: transparent; border: 0; border-bottom: 2px solid transparent; color: {faint}; margin-right: 2px; padding: 9px 14px; }
QTabBar::tab:hover { color: {text}; background: {hover}; }
QTabBar::tab:selected { background: transparent; border-bottom: 2px solid {accent}; color: {text}; }
QTabBar::close-button { image: url("{close_faint}"); subcontrol-position: right; }
QTabBar::close-button:hover { image: url("{close_text}"); }
QTabBar::scroller { width: 48px; }
QTabBar QToolButton { background: {surface}; border: 1px solid {border}; border-radius: 5px; margin: 4px 1px; padding: 0px; }
QTabBar QToolButton:hover { background: {hover}; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle:vertical { background: {border_strong}; border-radius: 4px; min-height: 34px; margin: 0px 3px; }
QScrollBar::handle:horizontal { background: {border_strong}; border-radius: 4px; min-width: 34px; margin: 3px 0px; }
QScrollBar::handle:hover { background: {accent}; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; border: 0; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QProgressBar { background: {raised_alt}; border: 0; border-radius: 6px; color: {muted}; font-size: 8.5pt; min-height: 12px; text-align: center; }
QProgressBar::chunk { background: {accent}; border-radius: 6px; }
QSlider::groove:horizontal { background: {raised_alt}; border: 1px solid {border}; border-radius: 3px; height: 5px; }
QSlider::sub-page:horizontal { background: {accent}; border-radius: 3px; }
QSlider::handle:horizontal { background: {accent}; border: 2px solid {surface}; border-radius: 8px; margin: -6px 0px; width: 12px; }
QSlider::handle:horizontal:hover { background: {accent_hover}; }
QSplitter::handle { background: transparent; }
QSplitter::handle:horizontal { width: 5px; }
QSplitter::handle:vertical { height: 5px; }
QSplitter::handle:hover { background: {accent_soft}; }
QStatusBar { background: {surface}; border-top: 1px solid {border}; color: {faint}; }
QStatusBar::item { border: 0; }
QMenuBar { background: {surface}; border-bottom: 1px solid {border}; }
QMenuBar::item { background: transparent; padding: 6px 11px; border-radius: 6px; }
QMenuBar::item:selected { background: {hover}; }
QMenu { background: {raised}; border: 1px solid {border_strong}; border-radius: 9px; padding: 5px; }
QMenu::item { border-radius: 6px; padding: 7px 26px 7px 14px; }
QMenu::item:selected { background: {accent_soft}; color: {text}; }
QMenu::separator { background: {border}; height: 1px; margin: 5px 8px; }
QToolBar { background: {surface}; border: 0; spacing: 4px; padding: 3px 6px; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 7px; padding: 6px 9px; }
QToolButton:hover { background: {hover}; border-color: {border}; }
QGroupBox { border: 1px solid {border}; border-radius: 10px; margin-top: 14px; padding-top: 10px; }
QGroupBox::title { color: {muted}; left: 12px; padding: 0px 5px; subcontrol-origin: margin; }
QTextBrowser { background: {raised}; border: 1px solid {border}; border-radius: 10px; padding: 10px; }
QTextBrowser#Reader { background: {raised}; border: 1px solid {border}; border-radius: 12px; padding: 26px 34px; }
QTextBrowser#Flat, QPlainTextEdit#Flat { background: transparent; border: 0; }
QFrame#Toast { background: {raised}; border: 1px solid {border_strong}; border-left: 3px solid {accent}; border-radius: 10px; }
QDialog#Palette { background: {raised}; border: 1px solid {border_strong}; border-radius: 12px; }
QListWidget#PaletteList { background: transparent; border: 0; }
QListWidget#PaletteList::item { padding: 9px 14px; }
QListWidget#PaletteList::item:selected { background: {accent_soft}; }
)css";

}  // namespace

QString stylesheet(const Palette& p) {
    QString css = QString::fromUtf8(TEMPLATE).trimmed() + QLatin1Char('\n');

    // When the tinted files cannot be written the image declarations are left out; the rest still applies.
    // The paths are quoted: an unquoted url() ends at the first space (a user folder such as "C:/Users/Ann Lee").
    try {
        const std::pair<const char*, QString> files[] = {
            {"{chevron_down}", icons::icon_file(QStringLiteral("chevron-down"), p.muted)},
            {"{chevron_up}", icons::icon_file(QStringLiteral("chevron-up"), p.muted)},
            {"{check}", icons::icon_file(QStringLiteral("check"), p.on_accent, 2.6)},
            {"{close_faint}", icons::icon_file(QStringLiteral("close"), p.faint, 2.0)},
            {"{close_text}", icons::icon_file(QStringLiteral("close"), p.text, 2.0)},
        };
        for (const auto& [placeholder, path] : files) {
            css.replace(QLatin1String(placeholder), path);
        }
    } catch (const std::runtime_error&) {
        static const QRegularExpression image_declaration(QStringLiteral(R"( image: url\("\{[a-z_]+\}"\);)"));
        css.remove(image_declaration);
    }

    for (const QString& token : Palette::token_names()) {
        css.replace(QLatin1Char('{') + token + QLatin1Char('}'), p.value(token));
    }
    css.replace(QLatin1String("{DISPLAY_FONT}"), DISPLAY_FONT);
    css.replace(QLatin1String("{BODY_FONT}"), BODY_FONT);
    css.replace(QLatin1String("{MONO_FONT}"), MONO_FONT);
    return css;
}

}  // namespace quorel
