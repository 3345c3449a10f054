// How the real Tamrix.dll finds date folders and file names under Wine, on
// a Linux file system that tells case apart: the answers tamrix dates gives
// natively (tests/tool/tool_agreement.sh) on the same layout.
#include <string>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

constexpr std::int32_t k15August1917 = 2421455;

TEST(DatedNames, AFolderDateAndFileNamesAreFoundWithoutRegardToCaseAndReadTheWindowsWay) {
    ScratchDirectory scratch{"dated-names"};
    ASSERT_TRUE(scratch.entered());
    ASSERT_TRUE(writeMarkedFile("data\\plane.dat", "plain"));
    ASSERT_TRUE(writeMarkedFile("Date\\170701\\plane.dat", "dated 170701"));
    ASSERT_TRUE(writeMarkedFile("Date\\170801\\Plane.DAT", "dated 170801"));
    ASSERT_TRUE(writeMarkedFile("Date\\170816\\plane.dat", "dated 170816"));
    ASSERT_TRUE(writeMarkedFile("Date\\170801\\x.dat", "x of 170801"));
    ASSERT_TRUE(writeMarkedFile("Date\\170801\\Sub\\y.dat", "y of 170801"));

    TamrixLoad dll;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(dll, "", Placement::Preferred));
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, k15August1917);

    const struct {
        const char* request;
        const char* marker;
    } cases[] = {
        {"data\\plane.dat", "dated 170801"}, {"data\\PLANE.DAT", "dated 170801"},
        {"x.dat.", "x of 170801"},           {"sub//y.dat", "y of 170801"},
        {"Sub./y.dat", "y of 170801"},       {"nosub/../x.dat", "x of 170801"},
        {"Sub /y.dat", "(invalid handle)"},  {"Sub/y.dat/", "(invalid handle)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(readAndClose(createFileThroughSlot(c.request)), c.marker);
    }
}

}  // namespace
