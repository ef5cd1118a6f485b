#pragma once

#include "services/starter_library_service.h"

#include <QString>

#include <memory>

namespace quorel {

class AppPaths;
class BackupService;
class BibleService;
class CitationService;
class ContentPackService;
class CurriculumService;
class Database;
class ImportJobService;
class LibraryService;
class NoteService;
class ProjectService;
class QuotationService;
class RetrievalService;
class SearchService;
class SettingsStore;
class StarterLibraryService;
class StructuredDataService;
class StudyService;
class TextRecognitionService;

// Every core service over the one database, made once at start-up and handed to the window and its pages by
// reference. It outlives the window: pages and background jobs may use a service until the moment they are
// destroyed. Services that need another service get it from here; none builds its own.
class Services {
public:
    // `resources_folder` replaces resources_root() for the starter collection (tests, the build-time tools).
    Services(Database& database, AppPaths& paths, SettingsStore& settings, const QString& resources_folder = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    AppPaths& paths;
    SettingsStore& settings;

    LibraryService& library() const { return *library_; }
    NoteService& notes() const { return *notes_; }
    ProjectService& projects() const { return *projects_; }
    QuotationService& quotations() const { return *quotations_; }
    CitationService& citations() const { return *citations_; }
    SearchService& search() const { return *search_; }
    CurriculumService& curriculum() const { return *curriculum_; }
    BibleService& bible() const { return *bible_; }
    StructuredDataService& fathers() const { return *fathers_; }
    StructuredDataService& councils() const { return *councils_; }
    StructuredDataService& timeline() const { return *timeline_; }
    StructuredDataService& places() const { return *places_; }
    RetrievalService& retrieval() const { return *retrieval_; }
    ImportJobService& import_jobs() const { return *import_jobs_; }
    ContentPackService& content_packs() const { return *content_packs_; }
    BackupService& backup() const { return *backup_; }
    StarterLibraryService& starter() const { return *starter_; }
    TextRecognitionService& text_recognition() const { return *text_recognition_; }
    StudyService& study() const { return *study_; }

    // The services a starter installer works through (the bundle's own, or another installer's over this library).
    StarterServices starter_services() const;

private:
    std::unique_ptr<LibraryService> library_;
    std::unique_ptr<NoteService> notes_;
    std::unique_ptr<ProjectService> projects_;
    std::unique_ptr<QuotationService> quotations_;
    std::unique_ptr<CitationService> citations_;
    std::unique_ptr<SearchService> search_;
    std::unique_ptr<CurriculumService> curriculum_;
    std::unique_ptr<BibleService> bible_;
    std::unique_ptr<StructuredDataService> fathers_;
    std::unique_ptr<StructuredDataService> councils_;
    std::unique_ptr<StructuredDataService> timeline_;
    std::unique_ptr<StructuredDataService> places_;
    std::unique_ptr<RetrievalService> retrieval_;
    std::unique_ptr<ImportJobService> import_jobs_;
    std::unique_ptr<ContentPackService> content_packs_;
    std::unique_ptr<BackupService> backup_;
    std::unique_ptr<StarterLibraryService> starter_;
    std::unique_ptr<TextRecognitionService> text_recognition_;
    std::unique_ptr<StudyService> study_;
};

}  // namespace quorel
