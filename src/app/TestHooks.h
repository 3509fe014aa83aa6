#pragma once

// Hooks of the editor's test build (KQ_Workshop_test), never compiled into the program
// that ships. Environment variables switch them on:
//   KQ_TEST_EDIT=1       once started, the sprite opened on the command line is changed
//                        by ApplyTestEdit through the window's change path, and "edited"
//                        is printed.
//   KQ_TEST_EDIT=2       the same, and once the first recovery copy is written, frame
//                        TestSecondEditFrame is changed and shown too ("edited again").
//   KQ_TEST_STALL_DESCRIPTION=N
//                        the writer of recovery copies stops for good just before the
//                        description of the N-th copy takes its name (the copy itself is
//                        in place) and "stalled" is printed: the moment to kill it.
//   KQ_TEST_REPORT=FILE  the restore dialog is answered with Restore (every other question
//                        with No); once started, FILE lists what was offered and asked and
//                        the document's name, state and caption, FILE.kqf holds the
//                        document, and the window closes.

namespace kq {

class TFrmMain;
class TKQF;

void PrepareTestHooks(TFrmMain &window);
void RunTestHooks(TFrmMain &window);

// The change KQ_TEST_EDIT makes to a frame, for tests to make on their own copy.
inline constexpr int TestEditFrame = 1;
inline constexpr int TestSecondEditFrame = 0;
void ApplyTestEdit(TKQF &doc, int frame);

} // namespace kq
