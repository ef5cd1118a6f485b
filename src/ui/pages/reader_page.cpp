#include "ui/pages/reader_page.h"

namespace quorel {

ReaderPage::ReaderPage(qint64 document_id, QWidget* parent) : Page(parent), document_id_(document_id) {}

}  // namespace quorel
