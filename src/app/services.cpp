#include "app/services.h"

#include "ai/retrieval_service.h"
#include "backup/backup_service.h"
#include "config/app_paths.h"
#include "config/settings_store.h"
#include "database/database.h"
#include "services/bible_service.h"
#include "services/citation_service.h"
#include "services/content_pack_service.h"
#include "services/curriculum_service.h"
#include "services/import_job_service.h"
#include "services/library_service.h"
#include "services/note_service.h"
#include "services/project_service.h"
#include "services/quotation_service.h"
#include "services/search_service.h"
#include "services/starter_library_service.h"
#include "services/structured_data_service.h"
#include "services/study_service.h"
#include "services/text_recognition_service.h"

namespace quorel {

Services::Services(Database& database_, AppPaths& paths_, SettingsStore& settings_, const QString& resources_folder)
    : paths(paths_),
      settings(settings_),
      library_(std::make_unique<LibraryService>(database_, paths_)),
      notes_(std::make_unique<NoteService>(database_)),
      projects_(std::make_unique<ProjectService>(database_)),
      quotations_(std::make_unique<QuotationService>(database_)),
      citations_(std::make_unique<CitationService>(database_)),
      search_(std::make_unique<SearchService>(database_)),
      curriculum_(std::make_unique<CurriculumService>(database_)),
      bible_(std::make_unique<BibleService>(database_)),
      fathers_(std::make_unique<StructuredDataService>(database_, QStringLiteral("fathers"))),
      councils_(std::make_unique<StructuredDataService>(database_, QStringLiteral("council"))),
      timeline_(std::make_unique<StructuredDataService>(database_, QStringLiteral("timeline"))),
      places_(std::make_unique<StructuredDataService>(database_, QStringLiteral("map"))),
      retrieval_(std::make_unique<RetrievalService>(database_)),
      import_jobs_(std::make_unique<ImportJobService>(database_)),
      content_packs_(std::make_unique<ContentPackService>(database_)),
      backup_(std::make_unique<BackupService>(paths_)),
      starter_(std::make_unique<StarterLibraryService>(database_, paths_, starter_services(), resources_folder)),
      text_recognition_(std::make_unique<TextRecognitionService>(database_, *library_)),
      study_(std::make_unique<StudyService>(database_)) {}

Services::~Services() = default;

StarterServices Services::starter_services() const {
    return {*library_, *bible_, *curriculum_, *fathers_, *councils_, *timeline_, *places_};
}

}  // namespace quorel
