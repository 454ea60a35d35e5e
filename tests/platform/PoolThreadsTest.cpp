#include "platform/PoolThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace tq::platform {
namespace {

// Where the system lets the threads start, a pool keeps as many as it may
// have, each a live thread of its own: work handed to every one of them
// runs side by side (each piece waits until all have come), and the
// threads the system was asked with are gone again (the pool's own wait
// for them returned).
TEST(PoolThreads, KeepsEveryThreadThePoolMayHaveAndEachRunsWork)
{
    for (const int most : {1, 3}) {
        SCOPED_TRACE(most);
        QThreadPool pool;
        pool.setMaxThreadCount(most);
        ASSERT_EQ(keepPoolThreads(pool), most);
        EXPECT_EQ(pool.maxThreadCount(), most);
        QSemaphore arrived;
        QSemaphore allCame;
        for (int i = 0; i < most; ++i)
            pool.start([&] {
                arrived.release();
                allCame.acquire();
            });
        // Only a fault takes this long: a thread the pool counts but does
        // not have.
        EXPECT_TRUE(arrived.tryAcquire(most, 30000));
        allCame.release(most);
        pool.waitForDone();
    }
}

} // namespace
} // namespace tq::platform
