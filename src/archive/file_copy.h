#pragma once

#include <QString>

namespace quorel {

// Temporaries of the data folder start with this prefix, so that what a killed run left can be told apart from
// the user's files and swept at the next start.
inline const QString TEMPORARY_PREFIX = QStringLiteral(".quorel-");

// Copies the bytes of `source` into `destination` (created, or emptied when it exists) and forces them to the
// disk. Throws InvalidInput holding the system's own reason ("No space left on device").
void copy_file_contents(const QString& source, const QString& destination);

// Copies `source` to `target` keeping its modification time. The bytes go to a temporary of a fixed, short
// name beside the target (so that any target name that fits also fits it, and the rename stays on one file
// system), which is renamed over the target; a failed copy leaves nothing under either name. Throws
// InvalidInput "Could not copy {file name} into the library: {reason}".
void copy_file_keeping_time(const QString& source, const QString& target);

}  // namespace quorel
