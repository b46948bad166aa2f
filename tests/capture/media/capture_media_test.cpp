// orvalith-capture on the real run directory (the generated media and the
// real shaders): the contact sheet that the README shows stays small enough
// to keep in the repository.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "capture_fixture.h"

namespace {

TEST(CaptureRealShow, ContactSheetFitsInTheRepository) {
    const std::string dir = makeTemporaryDirectory("capture-sheet");
    const std::string sheet = dir + "/sheet.png";
    const ToolResult r = runCapture({"--sheet", sheet}, ORVALITH_RUN_DIR);
    ASSERT_EQ(r.status, 0) << r.output;
    Picture picture;
    ASSERT_TRUE(loadPicture(sheet, picture));
    // Ten rows of three 320x180 cells with their labels.
    EXPECT_EQ(picture.width, 992);
    EXPECT_EQ(picture.height, 2028);
    struct stat st;
    ASSERT_EQ(stat(sheet.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1024 * 1024);
    removeTree(dir);
}

}  // namespace
