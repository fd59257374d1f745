#include "FaultyDisk.h"

#include <sqlite3.h>

namespace {

DiskFault currentFault = DiskFault::None;
int writesBeforeFault = 0;
sqlite3_vfs* realVfs = nullptr;

// The file as the layer hands it to SQLite; the default layer's file follows it in the same block.
struct FaultyFile {
    sqlite3_file base;
    bool faulty;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* faultyFile(sqlite3_file* file)
{
    return reinterpret_cast<FaultyFile*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    return faultyFile(file)->real();
}

// The fault of a write to the file, or None while it still succeeds.
DiskFault faultOfWrite(sqlite3_file* file)
{
    if (!faultyFile(file)->faulty || currentFault == DiskFault::None)
        return DiskFault::None;
    if (writesBeforeFault > 0) {
        --writesBeforeFault;
        return DiskFault::None;
    }
    return currentFault;
}

bool readOnlyNow(sqlite3_file* file)
{
    return faultyFile(file)->faulty && currentFault == DiskFault::ReadOnly && writesBeforeFault == 0;
}

int xClose(sqlite3_file* file)
{
    const int rc = real(file)->pMethods ? real(file)->pMethods->xClose(real(file)) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    switch (faultOfWrite(file)) {
    case DiskFault::Full:
        return SQLITE_FULL;
    case DiskFault::ReadOnly:
        return SQLITE_IOERR_WRITE;
    case DiskFault::None:
        break;
    }
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

// A full disk still lets a file shrink; a read-only one does not.
int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (readOnlyNow(file))
        return SQLITE_IOERR_TRUNCATE;
    return real(file)->pMethods->xTruncate(real(file), size);
}

int xSync(sqlite3_file* file, int flags)
{
    if (readOnlyNow(file))
        return SQLITE_IOERR_FSYNC;
    return real(file)->pMethods->xSync(real(file), flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int xLock(sqlite3_file* file, int lock)
{
    return real(file)->pMethods->xLock(real(file), lock);
}

int xUnlock(sqlite3_file* file, int lock)
{
    return real(file)->pMethods->xUnlock(real(file), lock);
}

int xCheckReservedLock(sqlite3_file* file, int* result)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}

int xFileControl(sqlite3_file* file, int operation, void* argument)
{
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int xSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 1 of the methods: no shared memory, so SQLite keeps the database out of WAL mode, as the
// program's databases are.
const sqlite3_io_methods faultyMethods = {
    1,     xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

constexpr int persistentFiles = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL;

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    FaultyFile* faulty = faultyFile(file);
    faulty->base.pMethods = nullptr;
    faulty->faulty = name && (flags & persistentFiles);
    // A new journal cannot be created on a read-only file system.
    if (faulty->faulty && (flags & SQLITE_OPEN_CREATE) && currentFault == DiskFault::ReadOnly
        && writesBeforeFault == 0)
        return SQLITE_CANTOPEN;
    const int rc = realVfs->xOpen(realVfs, name, faulty->real(), flags, outFlags);
    if (faulty->real()->pMethods)
        faulty->base.pMethods = &faultyMethods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    if (currentFault == DiskFault::ReadOnly && writesBeforeFault == 0)
        return SQLITE_IOERR_DELETE;
    return realVfs->xDelete(realVfs, name, syncDirectory);
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return realVfs->xAccess(realVfs, name, flags, result);
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return realVfs->xFullPathname(realVfs, name, size, out);
}

int xRandomness(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xRandomness(realVfs, size, out);
}

int xSleep(sqlite3_vfs*, int microseconds)
{
    return realVfs->xSleep(realVfs, microseconds);
}

int xCurrentTime(sqlite3_vfs*, double* now)
{
    return realVfs->xCurrentTime(realVfs, now);
}

int xGetLastError(sqlite3_vfs*, int size, char* out)
{
    return realVfs->xGetLastError(realVfs, size, out);
}

int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return realVfs->xCurrentTimeInt64(realVfs, now);
}

sqlite3_vfs faultyVfs;

} // namespace

void installFaultyDisk()
{
    if (realVfs)
        return;
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    faultyVfs = {};
    faultyVfs.iVersion = 2;
    faultyVfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + realVfs->szOsFile;
    faultyVfs.mxPathname = realVfs->mxPathname;
    faultyVfs.zName = "faultydisk";
    faultyVfs.xOpen = xOpen;
    faultyVfs.xDelete = xDelete;
    faultyVfs.xAccess = xAccess;
    faultyVfs.xFullPathname = xFullPathname;
    faultyVfs.xRandomness = xRandomness;
    faultyVfs.xSleep = xSleep;
    faultyVfs.xCurrentTime = xCurrentTime;
    faultyVfs.xGetLastError = xGetLastError;
    faultyVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&faultyVfs, 1);
}

void setDiskFault(DiskFault fault, int writesBefore)
{
    currentFault = fault;
    writesBeforeFault = writesBefore;
}
