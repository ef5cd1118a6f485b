#pragma once

#include "ui/pages/page.h"

#include <QString>

namespace quorel {

// Holds a navigation entry's place until its page is built: shows only the page's title block.
class PlaceholderPage : public Page {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};

}  // namespace quorel
