#pragma once

#include "ui/pages/page.h"

class QTableWidget;

namespace quorel {

class EmptyState;
class QuotationService;

// Captured source wording, newest first, each marked by its kind and verification; new ones come from
// QuotationDialog.
class QuotationsPage : public Page {
    Q_OBJECT

public:
    explicit QuotationsPage(QuotationService& quotations, QWidget* parent = nullptr);

    void refresh() final;
    void add();

private:
    void fill();

    QuotationService& quotations_;
    QTableWidget* table_ = nullptr;
    EmptyState* empty_ = nullptr;
};

}  // namespace quorel
