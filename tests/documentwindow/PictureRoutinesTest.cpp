// The routines of the document windows: a picture size fitted into a box,
// a file (or a pattern of them) found, the names of open documents.
#include "documentwindow/DocumentNames.h"
#include "documentwindow/PictureRoutines.h"
#include "documentwindow/fImage.h"
#include "program/ProgramContext.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tq {

TEST(SharedNumeric, FitSizeNeverEnlargesNorGivesZero)
{
    // Each row gives a picture size w x h, a box mw x mh and the size expected back; 200 x 100
    // into 100 x 100 scales by 0.5 to 100 x 50, while 50 x 50 stays as it is.
    const struct {
        int32_t w, h, mw, mh, ow, oh;
    } cases[] = {
        {200, 100, 100, 100, 100, 50},
        {100, 200, 100, 100, 50, 100},
        {50, 50, 100, 100, 50, 50},
        {200, 100, 100, 50, 100, 50},
        {1000, 1, 100, 100, 100, 1},
        {1, 1000, 100, 100, 1, 100},
        {0, 0, 100, 100, 1, 1},
        {300, 200, 0, 0, 1, 1},
        {-5, 40, 10, 10, 1, 10},
        {3, 2, 2, 2, 2, 1},     // 2 x 1.33
        {5, 2, 2, 2, 2, 1},     // 0.8 rounds to 1
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so a call that leaves either one untouched fails every row.
        int32_t ow = -1, oh = -1;
        mBitmap::FitSize(c.w, c.h, c.mw, c.mh, ow, oh);
        // The message names the case, since several rows share the same box and would otherwise
        // look alike when one fails.
        EXPECT_EQ(ow, c.ow) << c.w << "x" << c.h << " into " << c.mw << "x" << c.mh;
        EXPECT_EQ(oh, c.oh) << c.w << "x" << c.h << " into " << c.mw << "x" << c.mh;
    }
}

TEST(SharedFolders, FileExists)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    std::ofstream(d + "/a.bmp") << "x";
    std::filesystem::create_directories(d + "/Sub");
    EXPECT_TRUE(mBitmap::FileExists(d + "/a.bmp"));
    EXPECT_TRUE(mBitmap::FileExists(d + "/Sub"));
    // A wildcard pattern counts as found when at least one name in the folder matches it.
    EXPECT_TRUE(mBitmap::FileExists(d + "/*.bmp"));
    EXPECT_FALSE(mBitmap::FileExists(d + "/*.png"));
    EXPECT_FALSE(mBitmap::FileExists(d + "/A.bmp"));   // names are case-sensitive
    EXPECT_FALSE(mBitmap::FileExists(d + "/missing"));
    EXPECT_FALSE(mBitmap::FileExists(""));
}

TEST(SharedDocuments, UniqueDocNameNumbersDuplicatesWhileTheyAreOpen)
{
    const std::string n = "/pics/N.bmp";
    // The duplicate and document counters are shared by the whole program, so the test reads their
    // starting values instead of assuming zero.
    const int32_t dup0 = DupNameCount();
    const int32_t count0 = DocumentCount();

    auto first = std::make_unique<fImage>();
    first->Tag = Module3::UniqueDocName(n);
    EXPECT_EQ(first->Tag, n);
    auto second = std::make_unique<fImage>();
    second->Tag = Module3::UniqueDocName(n);
    EXPECT_EQ(second->Tag, n + "[" + std::to_string(dup0 + 1) + "]");
    auto third = std::make_unique<fImage>();
    EXPECT_EQ(third->MeID, count0 + 2);   // a new window takes the counter as its number
    third->Tag = Module3::UniqueDocName(n);
    EXPECT_EQ(third->Tag, n + "[" + std::to_string(dup0 + 2) + "]");

    // Closing every window frees the plain name again, but the duplicate counter keeps rising: the
    // next duplicate is numbered dup0 + 3, not dup0 + 1.
    first.reset();
    second.reset();
    third.reset();
    auto again = std::make_unique<fImage>();
    again->Tag = Module3::UniqueDocName(n);
    EXPECT_EQ(again->Tag, n);
    auto later = std::make_unique<fImage>();
    later->Tag = Module3::UniqueDocName(n);
    EXPECT_EQ(later->Tag, n + "[" + std::to_string(dup0 + 3) + "]");
    // Five windows were made in all and the count takes in each of them, the closed ones included.
    EXPECT_EQ(DocumentCount(), count0 + 5);
    // Comparison is exact.
    EXPECT_EQ(Module3::UniqueDocName("/pics/n.bmp"), "/pics/n.bmp");
}

} // namespace tq
