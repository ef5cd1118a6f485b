#pragma once

#include <QDialog>
#include <QString>

namespace quorel {

// Version, data folder and the project's links.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QString& version, const QString& data_root, QWidget* parent = nullptr);
};

}  // namespace quorel
