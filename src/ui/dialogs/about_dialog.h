#pragma once

#include <QDialog>
#include <QString>

namespace quorel {

inline constexpr const char* LICENCE_STATEMENT =
    "Quorel Library is free software under the GNU Affero General Public License, version 3 or later. It comes "
    "with no warranty.";
// What ships, from where and under which licence (the notices file has the details).
inline constexpr const char* TEXTS_CREDIT =
    "Bundled texts, converted from CrossWire SWORD modules: the World English Bible (public domain) and the King "
    "James Version (public domain outside the United Kingdom) from eBible.org; Matthew Henry's Concise Commentary "
    "and Nave's Topical Bible from CCEL, Spurgeon's Treasury of David and the Scofield Reference Notes (1917), all "
    "public domain.";
inline constexpr const char* LEXICON_CREDIT =
    "Lexicon: Strong's Exhaustive Concordance (1890), public domain; digital text \u00A9 Open Scriptures (Greek "
    "2009, Hebrew 2010), licensed CC BY-SA, with transliterations from Ulrik Petersen's Strong's Greek Dictionary "
    "in XML.";
inline constexpr const char* MAP_CREDIT = "Base map: Natural Earth (public domain), via the world-atlas package.";

// Version, data folder, licence, credits and the project's links.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QString& version, const QString& data_root, QWidget* parent = nullptr);
};

}  // namespace quorel
