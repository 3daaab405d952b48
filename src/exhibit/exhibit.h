// The exhibit record: its state behind the one lock it shares with the scan worker. The state can
// be reached only through a hold of the lock, so the type says what the lock guards.
#pragma once
#include <windows.h>

#include "exhibit/exhibit_state.h"

// A value that only a holder of its lock reaches. Held briefly: never while waiting for anything.
template <typename T>
class Guarded {
public:
    Guarded() = default;
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    class Hold {
    public:
        explicit Hold(Guarded& guarded) : guarded_(&guarded) { AcquireSRWLockExclusive(&guarded.lock_); }
        ~Hold() { ReleaseSRWLockExclusive(&guarded_->lock_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        T* operator->() const { return &guarded_->value_; }
        T& operator*() const { return guarded_->value_; }

    private:
        Guarded* guarded_;
    };

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    T value_;
};

// The files, their order, the current one (position, file and path), the generation and the sort
// keys the scan worker merges by.
using Exhibit = Guarded<ExhibitState>;
