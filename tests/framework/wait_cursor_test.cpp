// The wait cursor: shown for its lifetime, and the time the user began to wait, which long work counts from.
#include "cursors.h"
#include "framework_fixture.h"

namespace {

using WaitCursorTest = FrameworkTest;

TEST_F(WaitCursorTest, WaitingCountsFromTheOutermostWaitCursor) {
    const auto before = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point outer;
    {
        CWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        outer = AfxWaitingSince();
        EXPECT_GE(outer, before);
        {
            // Work inside the command that waits already counts from the command's start.
            CWaitCursor inner;
            EXPECT_EQ(AfxWaitingSince(), outer);
        }
        EXPECT_EQ(AfxWaitingSince(), outer);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Nobody waits: work starting now counts from now.
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(AfxWaitingSince(), after);
    CWaitCursor again;
    EXPECT_GE(AfxWaitingSince(), after);
}

} // namespace
