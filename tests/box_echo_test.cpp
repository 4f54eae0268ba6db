// What is typed before Enter at a box's message is echoed after it, and never
// over the box's right frame.
#include "files/file_dialogs.h"
#include "records/add_records.h"
#include "records/scan_edit.h"
#include "records_fixture.h"
#include "ui/kit.h"

namespace quendal::test {
namespace {

// No Enter: the keys run out during the wait, with the echo on the screen.
const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST(BoxEcho, StopsAtTheFrame) {
    // The typed text has 62 characters and the widest room below is 79 - 47 = 32, so in each case
    // the keys would run over the frame if nothing stopped them.
    const struct {
        const char* box;
        std::function<void(Harness&)> show;
        // echoFrom is the column right after the message, where the echo begins; frame is the
        // column of the box's right border.
        int row, echoFrom, frame;
    } cases[] = {
        {"the wide error box",
         [](Harness& h) {
             h.run(
                 [](App& a) {
                     showDiskOrPrinterError(a, "[ENTER] to continue");
                     return ScreenId::mainMenu;
                 },
                 typed);
         },
         12, 72, 79},
        {"the error box with a reason",
         [](Harness& h) {
             h.run(
                 [](App& a) {
                     showDiskOrPrinterError(a, "[ENTER] for menu", "the disk is full");
                     return ScreenId::mainMenu;
                 },
                 typed);
         },
         12, 69, 79},
        {"the error box", [](Harness& h) { h.run(showDiskError, typed); }, 12, 66, 70},
        {"the record not on file",
         [](Harness& h) {
             loadFiveRecords(h);
             // There are five records, so 99 brings up the message.
             h.run(runEditRecord, "99<Enter>" + typed);
         },
         12, 63, 70},
        {"no file of the department", [](Harness& h) { h.journey("L<Enter>C" + typed); }, 12, 72,
         79},
        {"the full store",
         [](Harness& h) {
             loadNumberedRecords(h, 120);
             h.run(runAddNewRecord, typed);
         },
         14, 47, 79},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Harness h;
        c.show(h);
        // The frame's own column is not part of the room: from 72 to a frame at 79 there are 7
        // cells, which hold "abcdefg".
        const int room = c.frame - c.echoFrom;
        EXPECT_EQ(h.at(c.row, c.echoFrom, room), typed.substr(0, std::size_t(room)));
        // The cast is needed because glyph::dVert is a char, negative where char is signed, while
        // the cell holds the code 186.
        EXPECT_EQ(h.scr().cell(c.row, c.frame).ch, std::uint8_t(glyph::dVert));
        // The rest of the row up to column 80 must be blank too: one cell beside a frame at 79,
        // ten beside one at 70.
        EXPECT_EQ(h.at(c.row, c.frame + 1, 80 - c.frame),
                  std::string(std::size_t(80 - c.frame), ' '));
    }
}

}  // namespace
}  // namespace quendal::test
