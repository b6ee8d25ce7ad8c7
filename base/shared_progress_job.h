#pragma once
// A progress job whose record is shared by the caller of RunProgressJob and
// the job's worker. A dialog that goes without its report (the program
// closing) returns after a bounded wait while the worker may still run, so a
// record on the caller's stack would be freed under it. Such a record lives
// on the heap instead, both hold it, and the one that lets go last frees it.
//
//   struct MyShare : SharedProgressJob { ... };   // progress.data = the share
//   worker:  ... its reports ...; if (share.LetGo()) { <end the job>; delete &share; }
//   caller:  RunProgressJob(owner, share->progress);
//            if (!share->CallerLetsGo()) return;  // the worker has it now
//            <take the results, end the job>; delete share;
#include <atomic>

#include "base/progress_dialog.h"

struct SharedProgressJob {
    ProgressJob progress{};
    std::atomic<int> holders{2};

    // True for the holder that lets go last: the record is then its alone.
    bool LetGo() { return holders.fetch_sub(1) == 1; }
    // The caller's let-go once RunProgressJob has returned: a worker the
    // dialog never started holds nothing, so its part is let go here too.
    bool CallerLetsGo()
    {
        if (!progress.workerStarted) LetGo();
        return LetGo();
    }
};
