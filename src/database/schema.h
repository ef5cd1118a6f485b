#pragma once

namespace quorel {

// The whole schema. Every statement creates its object only if it is missing, so the script may run again.
inline constexpr const char* SCHEMA_SQL = R"SQL(
PRAGMA foreign_keys = ON;

CREATE TABLE IF NOT EXISTS schema_version (
    version INTEGER NOT NULL,
    applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS app_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS documents (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    subtitle TEXT NOT NULL DEFAULT '',
    author TEXT NOT NULL DEFAULT '',
    editor TEXT NOT NULL DEFAULT '',
    translator TEXT NOT NULL DEFAULT '',
    publication_date TEXT NOT NULL DEFAULT '',
    publisher TEXT NOT NULL DEFAULT '',
    edition TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT '',
    document_type TEXT NOT NULL,
    source_path TEXT NOT NULL,
    imported_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    modified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    page_count INTEGER,
    tags TEXT NOT NULL DEFAULT '',
    collection_name TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    personal_notes TEXT NOT NULL DEFAULT '',
    favorite INTEGER NOT NULL DEFAULT 0,
    reading_status TEXT NOT NULL DEFAULT 'Unread',
    citation_info TEXT NOT NULL DEFAULT '',
    file_hash TEXT NOT NULL UNIQUE,
    extracted_text_status TEXT NOT NULL DEFAULT 'pending',
    indexing_status TEXT NOT NULL DEFAULT 'pending',
    managed INTEGER NOT NULL DEFAULT 0,
    missing INTEGER NOT NULL DEFAULT 0,
    ocr_suspected INTEGER NOT NULL DEFAULT 0,
    last_page INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS document_chunks (
    id INTEGER PRIMARY KEY,
    document_id INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    chunk_order INTEGER NOT NULL,
    page_number INTEGER,
    section_heading TEXT NOT NULL DEFAULT '',
    chunk_text TEXT NOT NULL,
    char_start INTEGER,
    char_end INTEGER,
    UNIQUE(document_id, chunk_order)
);

CREATE TABLE IF NOT EXISTS notes (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    body TEXT NOT NULL DEFAULT '',
    folder TEXT NOT NULL DEFAULT '',
    tags TEXT NOT NULL DEFAULT '',
    pinned INTEGER NOT NULL DEFAULT 0,
    favorite INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    modified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS note_versions (
    id INTEGER PRIMARY KEY,
    note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS projects (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'Idea',
    tags TEXT NOT NULL DEFAULT '',
    target_publication TEXT NOT NULL DEFAULT '',
    outline TEXT NOT NULL DEFAULT '',
    bibliography TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    modified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS project_tasks (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    priority TEXT NOT NULL DEFAULT 'Normal',
    due_date TEXT,
    completed INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS courses (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    level TEXT NOT NULL DEFAULT 'Undergraduate survey',
    term TEXT NOT NULL DEFAULT '',
    credits INTEGER NOT NULL DEFAULT 3,
    estimated_hours TEXT NOT NULL DEFAULT '',
    learning_outcomes TEXT NOT NULL DEFAULT '',
    final_project TEXT NOT NULL DEFAULT '',
    sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS course_units (
    id INTEGER PRIMARY KEY,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    week_number INTEGER NOT NULL,
    title TEXT NOT NULL,
    objectives TEXT NOT NULL DEFAULT '',
    assignment TEXT NOT NULL DEFAULT '',
    UNIQUE(course_id, week_number)
);

CREATE TABLE IF NOT EXISTS reading_resources (
    id INTEGER PRIMARY KEY,
    slug TEXT NOT NULL UNIQUE,
    author TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL,
    edition_note TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '',
    access_type TEXT NOT NULL DEFAULT 'Free online text',
    license_note TEXT NOT NULL DEFAULT '',
    topics TEXT NOT NULL DEFAULT '',
    document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL
);

CREATE TABLE IF NOT EXISTS reading_audio_resources (
    id INTEGER PRIMARY KEY,
    reading_resource_id INTEGER NOT NULL REFERENCES reading_resources(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    url TEXT NOT NULL,
    duration TEXT NOT NULL DEFAULT '',
    coverage_note TEXT NOT NULL DEFAULT '',
    narrator TEXT NOT NULL DEFAULT '',
    source_name TEXT NOT NULL DEFAULT 'LibriVox',
    access_type TEXT NOT NULL DEFAULT 'Free streaming and download',
    license_note TEXT NOT NULL DEFAULT '',
    sort_order INTEGER NOT NULL DEFAULT 0,
    UNIQUE(reading_resource_id, url)
);

CREATE TABLE IF NOT EXISTS course_readings (
    id INTEGER PRIMARY KEY,
    unit_id INTEGER NOT NULL REFERENCES course_units(id) ON DELETE CASCADE,
    resource_id INTEGER NOT NULL REFERENCES reading_resources(id) ON DELETE CASCADE,
    reading_assignment TEXT NOT NULL DEFAULT '',
    required INTEGER NOT NULL DEFAULT 1,
    completed INTEGER NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0,
    UNIQUE(unit_id, resource_id)
);

CREATE TABLE IF NOT EXISTS course_submissions (
    id INTEGER PRIMARY KEY,
    unit_id INTEGER NOT NULL UNIQUE REFERENCES course_units(id) ON DELETE CASCADE,
    response TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'Not started',
    due_date TEXT NOT NULL DEFAULT '',
    self_assessment TEXT NOT NULL DEFAULT '',
    modified_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS quotations (
    id INTEGER PRIMARY KEY,
    quotation_type TEXT NOT NULL DEFAULT 'Exact quotation',
    exact_text TEXT NOT NULL,
    author TEXT NOT NULL DEFAULT '',
    work TEXT NOT NULL DEFAULT '',
    page_section TEXT NOT NULL DEFAULT '',
    surrounding_context TEXT NOT NULL DEFAULT '',
    citation_id INTEGER REFERENCES citations(id) ON DELETE SET NULL,
    document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    tags TEXT NOT NULL DEFAULT '',
    verification_status TEXT NOT NULL DEFAULT 'Unverified',
    notes TEXT NOT NULL DEFAULT '',
    captured_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS citations (
    id INTEGER PRIMARY KEY,
    author TEXT NOT NULL DEFAULT '',
    work_title TEXT NOT NULL,
    editor TEXT NOT NULL DEFAULT '',
    translator TEXT NOT NULL DEFAULT '',
    collection TEXT NOT NULL DEFAULT '',
    series TEXT NOT NULL DEFAULT '',
    volume TEXT NOT NULL DEFAULT '',
    publication_city TEXT NOT NULL DEFAULT '',
    publisher TEXT NOT NULL DEFAULT '',
    publication_year TEXT NOT NULL DEFAULT '',
    edition TEXT NOT NULL DEFAULT '',
    page_number TEXT NOT NULL DEFAULT '',
    section TEXT NOT NULL DEFAULT '',
    chapter TEXT NOT NULL DEFAULT '',
    book TEXT NOT NULL DEFAULT '',
    paragraph TEXT NOT NULL DEFAULT '',
    url TEXT NOT NULL DEFAULT '',
    access_date TEXT NOT NULL DEFAULT '',
    original_language_title TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    isbn TEXT NOT NULL DEFAULT '',
    doi TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS saved_searches (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    query TEXT NOT NULL,
    filters_json TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS search_history (
    id INTEGER PRIMARY KEY,
    query TEXT NOT NULL,
    searched_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS bible_translations (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    abbreviation TEXT NOT NULL UNIQUE,
    language TEXT NOT NULL DEFAULT '',
    license_notes TEXT NOT NULL DEFAULT '',
    source_attribution TEXT NOT NULL DEFAULT '',
    imported_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS bible_verses (
    id INTEGER PRIMARY KEY,
    translation_id INTEGER NOT NULL REFERENCES bible_translations(id) ON DELETE CASCADE,
    book TEXT NOT NULL,
    book_order INTEGER NOT NULL DEFAULT 0,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL,
    verse_end INTEGER,
    text TEXT NOT NULL,
    personal_note TEXT NOT NULL DEFAULT '',
    highlighted INTEGER NOT NULL DEFAULT 0,
    bookmarked INTEGER NOT NULL DEFAULT 0,
    UNIQUE(translation_id, book, chapter, verse)
);

CREATE TABLE IF NOT EXISTS fathers_records (
    id INTEGER PRIMARY KEY,
    author TEXT NOT NULL,
    alternate_name TEXT NOT NULL DEFAULT '',
    date_range TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    historical_context TEXT NOT NULL DEFAULT '',
    work TEXT NOT NULL,
    chapter TEXT NOT NULL DEFAULT '',
    section TEXT NOT NULL DEFAULT '',
    original_language TEXT NOT NULL DEFAULT '',
    english_translation TEXT NOT NULL DEFAULT '',
    source_edition TEXT NOT NULL DEFAULT '',
    theological_topics TEXT NOT NULL DEFAULT '',
    scripture_references TEXT NOT NULL DEFAULT '',
    authenticity_status TEXT NOT NULL DEFAULT 'Unspecified',
    scholarly_notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS councils (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    alternate_names TEXT NOT NULL DEFAULT '',
    date_text TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'Unspecified',
    major_participants TEXT NOT NULL DEFAULT '',
    historical_context TEXT NOT NULL DEFAULT '',
    doctrinal_controversy TEXT NOT NULL DEFAULT '',
    canons TEXT NOT NULL DEFAULT '',
    creed_definition TEXT NOT NULL DEFAULT '',
    reception_history TEXT NOT NULL DEFAULT '',
    source_documents TEXT NOT NULL DEFAULT '',
    bibliography TEXT NOT NULL DEFAULT '',
    scholarly_notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS timeline_events (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    start_year INTEGER,
    end_year INTEGER,
    approximate INTEGER NOT NULL DEFAULT 0,
    category TEXT NOT NULL DEFAULT 'early Christianity',
    description TEXT NOT NULL DEFAULT '',
    people TEXT NOT NULL DEFAULT '',
    location TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS map_places (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    category TEXT NOT NULL DEFAULT 'Historical place',
    description TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS import_jobs (
    id INTEGER PRIMARY KEY,
    source_path TEXT NOT NULL,
    import_kind TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Queued',
    message TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    completed_at TEXT
);

CREATE VIRTUAL TABLE IF NOT EXISTS search_index USING fts5(
    entity_type UNINDEXED,
    entity_id UNINDEXED,
    title,
    author,
    body,
    tags,
    location UNINDEXED,
    tokenize = 'unicode61 remove_diacritics 2'
);

CREATE INDEX IF NOT EXISTS idx_chunks_document ON document_chunks(document_id, chunk_order);
CREATE INDEX IF NOT EXISTS idx_documents_imported ON documents(imported_at DESC);
CREATE INDEX IF NOT EXISTS idx_notes_modified ON notes(modified_at DESC);
CREATE INDEX IF NOT EXISTS idx_projects_status ON projects(status);
CREATE INDEX IF NOT EXISTS idx_courses_order ON courses(sort_order, code);
CREATE INDEX IF NOT EXISTS idx_course_units ON course_units(course_id, week_number);
CREATE INDEX IF NOT EXISTS idx_course_readings ON course_readings(unit_id, sort_order);
CREATE INDEX IF NOT EXISTS idx_course_submissions_status ON course_submissions(status, modified_at);
CREATE INDEX IF NOT EXISTS idx_reading_resources_title ON reading_resources(author, title);
CREATE INDEX IF NOT EXISTS idx_reading_audio_resource ON reading_audio_resources(reading_resource_id, sort_order);
CREATE INDEX IF NOT EXISTS idx_bible_reference ON bible_verses(translation_id, book_order, chapter, verse);
CREATE INDEX IF NOT EXISTS idx_fathers_author ON fathers_records(author, work);
CREATE INDEX IF NOT EXISTS idx_councils_date ON councils(date_text);
CREATE INDEX IF NOT EXISTS idx_timeline_year ON timeline_events(start_year, end_year);
CREATE INDEX IF NOT EXISTS idx_map_category ON map_places(category);
)SQL";

}  // namespace quorel
