#pragma once

// Long work of the core on a thread of its own while the window keeps answering: the
// progress dialog moves and its Cancel button is heard within a few hundredths of a
// second, however long a step of the work takes.
#include "base/Progress.h"

#include <functional>

namespace kq {

class TProgressFeedback;

// Runs work(progress) on another thread and waits for it, showing progress through
// feedback. The work reports its steps through progress, which throws once the user
// asked to stop; the work must touch no Qt object. Returns false when the work was
// stopped that way; any other exception of the work is thrown here, on the caller's
// thread. Timers and repaints of the window go on meanwhile; user input reaches only
// the progress dialog (the rest waits until the work is over).
bool RunWithProgress(TProgressFeedback &feedback, const std::function<void(const TFrameProgress &)> &work);

} // namespace kq
