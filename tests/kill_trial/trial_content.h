#pragma once

// What the kill trials' writer (kill_trial/writer.cpp) writes as its write number n, so that the trials can tell
// which writes reached the disk.
#include "config/app_paths.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

namespace quorel::trial {

inline const QString NOTE_TITLE = QStringLiteral("Kill trial note");
inline constexpr const char* SETTINGS_KEY = "kill_trial_counter";

// Long enough that a save takes a while, and a killed one would show if it were half written.
inline QString note_body(long long n) {
    return QStringLiteral("Version %1.\n\n").arg(n) +
           QStringLiteral("In the beginning was the Word, and the Word was with God. ").repeated(150);
}

inline QString document_name(long long n) { return QStringLiteral("trial-%1.txt").arg(n); }

// A few hundred chunks' worth of text, different for every n (imports refuse a second copy of the same bytes).
inline QByteArray document_text(long long n) {
    QByteArray text = QByteArrayLiteral("Trial document ") + QByteArray::number(n) + "\n\n";
    for (int paragraph = 0; paragraph < 60; ++paragraph) {
        text += "Paragraph " + QByteArray::number(paragraph) + " of document " + QByteArray::number(n) + ". " +
                QByteArray("Grace and truth came through the one who was sent; the light shines on. ").repeated(8) +
                "\n\n";
    }
    return text;
}

// Listed among the backups (a .zip directly in the backups folder).
inline QString backup_path(const AppPaths& paths, long long n) {
    return QDir(paths.backups()).filePath(QStringLiteral("Trial-%1.zip").arg(n, 4, 10, QLatin1Char('0')));
}

// The two contents the restore trial alternates between, and which one write n restores.
inline QStringList restored_titles(long long content) {
    return content == 0 ? QStringList{QStringLiteral("Alpha 1"), QStringLiteral("Alpha 2"), QStringLiteral("Alpha 3")}
                        : QStringList{QStringLiteral("Beta 1"), QStringLiteral("Beta 2")};
}
inline long long restored_content(long long n) { return n % 2; }

inline QString search_query(long long n) { return QStringLiteral("trial query %1").arg(n); }

}  // namespace quorel::trial
