#pragma once

#include "ui/pages/page.h"

class QStackedWidget;
class QTableWidget;

namespace quorel {

class EmptyState;
class ProjectService;

// Research projects, newest first, with their status ladder; new ones come from ProjectDialog.
class ProjectsPage : public Page {
    Q_OBJECT

public:
    explicit ProjectsPage(ProjectService& projects, QWidget* parent = nullptr);

    void refresh() final;
    bool emit_context() override;
    bool new_action() override;

    void new_project();

private:
    void fill();

    ProjectService& projects_;
    QTableWidget* table_ = nullptr;
    EmptyState* empty_ = nullptr;
};

}  // namespace quorel
