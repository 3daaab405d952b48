// The one scan job of a Viewer: the worker thread it owns and the event that lets scanExhibit go
// on after the first folder. exhibit/scan.cpp starts, stops and joins it; this record only holds
// the handles. Its destructor stops and joins a worker still running, so no worker outlives the
// Viewer it reads (the Viewer declares it last, so it goes first).
#pragma once
#include <windows.h>

#include "core/holders.h"

#include <atomic>
#include <cstdint>

struct ScanJob {
    ScanJob() = default;
    ~ScanJob();
    ScanJob(const ScanJob&) = delete;
    ScanJob& operator=(const ScanJob&) = delete;

    ScopedHandle thread;                   // the worker, until it is joined
    ScopedHandle firstFolder;              // manual reset; the worker sets it once per job
    std::atomic<bool>* stop = nullptr;     // the Viewer's scanStop, raised when the job goes
    uint32_t tag = 0;                      // marks the worker's posted messages; never 0
    std::atomic<int> waits{0};             // the window thread's pumping waits in progress
    bool closed = false;                   // shut-down has begun: no job starts any more
};
