#include "ui/pages/placeholder_page.h"

#include "ui/pages/page_helpers.h"

#include <QVBoxLayout>

namespace quorel {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : Page(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addLayout(title_block(title));
    layout->addStretch();
}

}  // namespace quorel
