#pragma once
// A disk that fails on demand under SQLite: a file layer over SQLite's default one, registered as the
// default for the whole test process, so that every connection opened after installFaultyDisk writes
// through it. Only the database files and their journals fail; temporary files do not.

#include <QMetaType>

enum class DiskFault {
    None,
    // Writes fail as on a disk without space (ENOSPC): SQLITE_FULL.
    Full,
    // The file system was remounted read-only under the open database (EROFS): writes, truncations and
    // syncs give SQLite's I/O errors, a journal cannot be created.
    ReadOnly,
};

Q_DECLARE_METATYPE(DiskFault)

// Registers the layer as the default once; call it before the connection is opened.
void installFaultyDisk();
// The disk fails from now on, after writesBefore more writes that succeed; DiskFault::None mends it.
void setDiskFault(DiskFault fault, int writesBefore = 0);
