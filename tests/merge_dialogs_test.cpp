// The merge at the save warning as two desks meet it: both add records and
// neither types one twice; conflicts asked one at a time; what the merge
// refuses; the settings merged item by item.
#include "files/merge_dialogs.h"

#include <memory>

#include "harness.h"
#include "store/config_file.h"
#include "store/data_file.h"

namespace quendal::test {
namespace {

namespace fs = std::filesystem;

const fs::path samples = QUENDAL_SAMPLES_DIR;
const ColorRoles roles = testColors();
const std::string load8806 = "L<Enter>C8806.MMM<Enter>";
const std::string saveKeepingName = "<F5>yc";

// On the Add New Record screen: records added, one for each first text,
// then the main menu.
std::string addRecords(std::initializer_list<std::string> firsts) {
    std::string keys;
    for (const std::string& first : firsts) {
        if (!keys.empty()) keys += "y";  // another record
        keys += first + "<Enter>b<Enter>c<Enter>d<Enter>e<Enter>f<Enter>1<Enter>y";
    }
    return keys + "n";
}
std::string addRecord(const std::string& first) {
    return addRecords({first});
}

std::unique_ptr<RecordStore> parsed(const std::string& bytes) {
    auto store = std::make_unique<RecordStore>();
    EXPECT_EQ(parseDataFile(bytes, *store), LoadError::none);
    return store;
}

std::vector<std::string> firstTexts(const std::string& bytes) {
    const auto store = parsed(bytes);
    std::vector<std::string> texts;
    for (int i = 1; i <= store->recordCount; ++i) texts.push_back(store->record(i).text[0]);
    return texts;
}

// Two desks that both loaded 8806.MMM, B after A (answering the notice).
struct BothLoaded {
    Harness a;
    Desk b{a};
    std::vector<std::string> sample;
    void load() {
        fs::copy_file(samples / "8806.MMM", a.dir.path() / "8806.MMM");
        sample = firstTexts(a.fileAt("8806.MMM"));
        a.journey(load8806);
        b.journey(load8806 + "y", ScreenId::logoAndFirstMenu);
        ASSERT_EQ(b.app.store.currentFileName, "8806.MMM");
    }
    std::string onDisk() { return a.fileAt("8806.MMM"); }
};

struct MergeAtWarning : ::testing::Test, BothLoaded {
    void SetUp() override { load(); }
};

TEST_F(MergeAtWarning, BothDesksAddAndNeitherTypesARecordTwice) {
    a.journey(addRecord("ADDED BY A") + saveKeepingName, ScreenId::addNewRecord);
    b.journey(addRecord("ADDED BY B") + saveKeepingName + "m", ScreenId::addNewRecord);

    const std::string merged = "Merged: 1 added, 0 changed and 0 removed at the other desk";
    EXPECT_EQ(b.at(12, centredInWideBox(merged), int(merged.size())), merged);
    EXPECT_TRUE(showsLegend(b, 14, 31, "[ENTER] to continue", roles));
    // Nothing is written before the merge's own save, and that is done.
    std::vector<std::string> expected = sample;
    expected.push_back("ADDED BY A");
    expected.push_back("ADDED BY B");
    EXPECT_EQ(firstTexts(onDisk()), expected);
    // The store holds the merged file, saved.
    EXPECT_EQ(dataFileBytes(b.app.store), onDisk());
    EXPECT_FALSE(hasUnsavedWork(b.app.store));

    // A's next save meets B's merge and merges in turn.
    a.journey(addRecord("AGAIN BY A") + saveKeepingName + "m<Enter>", ScreenId::addNewRecord);
    expected.push_back("AGAIN BY A");
    EXPECT_EQ(firstTexts(onDisk()), expected);
}

TEST_F(MergeAtWarning, TheQuitQuestionsSaveMergesThenEnds) {
    a.journey(addRecord("ADDED BY A") + saveKeepingName, ScreenId::addNewRecord);
    // The program ends after the merge's Enter: the key after it is never read.
    b.journey(addRecord("ADDED BY B") + "Qym<Enter>x", ScreenId::addNewRecord);
    EXPECT_FALSE(b.keys.scriptDone());
    const auto texts = firstTexts(onDisk());
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "ADDED BY A");
    EXPECT_EQ(texts.back(), "ADDED BY B");
}

// From the main menu: field 3 of record 1 set on the scan/edit screen.
std::string editField3(const std::string& text) {
    return "<F4>e3" + text + "<Enter>m";
}

std::string retitle(const std::string& title) {
    return "888<Enter>n" + title + "<Enter>y";
}

TEST_F(MergeAtWarning, ChangesToOneRecordAtBothDesksAreAskedAbout) {
    a.journey(editField3("CHANGED BY A") + saveKeepingName, ScreenId::mainMenu);
    const int beeps = b.keys.beeps();
    b.journey(editField3("CHANGED BY B") + saveKeepingName + "mx", ScreenId::mainMenu);
    // The warning's beep, then the x's.
    EXPECT_EQ(b.keys.beeps(), beeps + 2);
    EXPECT_EQ(b.at(1, 1, 28), "RECORD CHANGED AT BOTH DESKS");
    EXPECT_TRUE((b.colorAt(1, 1) == roles.accent));
    EXPECT_EQ(b.at(1, 70, 6), "1 OF 1");
    // Only the value that differs, labelled as the record display labels it.
    EXPECT_EQ(b.at(3, 1, 23), "3) SITE/WORK PERFORMED:");
    EXPECT_EQ(b.at(4, 1, 22), "ON DISK:  CHANGED BY A");
    EXPECT_EQ(b.at(5, 1, 22), "HERE:     CHANGED BY B");
    EXPECT_EQ(b.at(6, 1, 30), std::string(30, ' '));
    EXPECT_TRUE(showsLegend(
        b, 25, 1, "[D] Keep disk's   [H] Keep this desk's   [B] Keep both   [ESC] for menu",
        roles));
    // Nothing is written while the user chooses.
    EXPECT_EQ(parsed(onDisk())->record(1).text[2], "CHANGED BY A");
}

TEST(MergeConflict, EachAnswerKeepsWhatItSays) {
    const struct {
        const char* keys;
        std::vector<std::string> field3;  // of the records that hold the change
    } cases[] = {
        {"d", {"CHANGED BY A"}},
        {"h", {"CHANGED BY B"}},
        {"b", {"CHANGED BY A", "CHANGED BY B"}},
    };
    for (const auto& c : cases) {
        BothLoaded desks;
        desks.load();
        desks.a.journey(editField3("CHANGED BY A") + saveKeepingName, ScreenId::mainMenu);
        desks.b.journey(editField3("CHANGED BY B") + saveKeepingName + "m" + c.keys + "<Enter>",
                        ScreenId::mainMenu);
        const auto merged = parsed(desks.onDisk());
        std::vector<std::string> field3;
        for (int i = 1; i <= merged->recordCount; ++i)
            if (merged->record(i).text[2].starts_with("CHANGED"))
                field3.push_back(merged->record(i).text[2]);
        EXPECT_EQ(field3, c.field3) << c.keys;
        EXPECT_EQ(merged->recordCount, 4 + int(c.field3.size())) << c.keys;
        EXPECT_EQ(dataFileBytes(desks.b.app.store), desks.onDisk()) << c.keys;
    }
}

TEST_F(MergeAtWarning, EscAtAConflictWritesNothingAndKeepsTheStore) {
    a.journey(editField3("CHANGED BY A") + saveKeepingName, ScreenId::mainMenu);
    b.journey(editField3("CHANGED BY B") + saveKeepingName + "m<Esc>", ScreenId::mainMenu);
    EXPECT_EQ(b.at(8, 43, 22), "CURRENT FILE: 8806.MMM");
    EXPECT_EQ(parsed(onDisk())->record(1).text[2], "CHANGED BY A");
    EXPECT_EQ(b.app.store.record(1).text[2], "CHANGED BY B");
    EXPECT_TRUE(hasUnsavedWork(b.app.store));
    // The next save meets the warning again.
    b.journey(saveKeepingName, ScreenId::mainMenu);
    EXPECT_EQ(b.at(12, 9, 22), "** WARNING ** 8806.MMM");
}

TEST_F(MergeAtWarning, ATitleChangedAtBothDesksKeepsThisDesksAndSaysSo) {
    a.journey(retitle("TITLE BY A") + editField3("CHANGED BY A") + saveKeepingName,
              ScreenId::mainMenu);
    b.journey(retitle("TITLE BY B") + saveKeepingName + "m", ScreenId::mainMenu);
    const std::string merged = "Merged: 0 added, 1 changed and 0 removed at the other desk";
    EXPECT_EQ(b.at(12, centredInWideBox(merged), int(merged.size())), merged);
    const std::string kept = "title kept as typed here";
    EXPECT_EQ(b.at(13, centredInWideBox(kept), int(kept.size())), kept);
    const auto file = parsed(onDisk());
    EXPECT_EQ(file->dataTitle, "TITLE BY B");
    EXPECT_EQ(file->record(1).text[2], "CHANGED BY A");
}

// A file of count records, each first text "R<number>".
std::string fileOf(int count) {
    auto store = std::make_unique<RecordStore>();
    store->dataTitle = "MANY";
    for (auto& name : store->fieldNames) name = "F";
    for (int i = 1; i <= count; ++i) store->record(i).text[0] = "R" + std::to_string(i);
    store->recordCount = count;
    return dataFileBytes(*store);
}

TEST(MergeRefused, MoreThanAFileHoldsWritesNothing) {
    Harness a;
    a.putFile("BIG.MMM", fileOf(118));
    Desk b{a};
    a.journey("L<Enter>CBIG.MMM<Enter>");
    b.journey("L<Enter>CBIG.MMM<Enter>y", ScreenId::logoAndFirstMenu);
    a.journey(addRecords({"A1", "A2"}) + saveKeepingName, ScreenId::addNewRecord);
    const std::string theirs = a.fileAt("BIG.MMM");
    ASSERT_EQ(parsed(theirs)->recordCount, 120);
    const int beeps = b.keys.beeps();
    b.journey(addRecord("B1") + saveKeepingName + "mx", ScreenId::addNewRecord);
    const std::string text = "The merged file would hold 121 records, more than 120";
    EXPECT_EQ(b.at(12, centredInWideBox(text), int(text.size())), text);
    EXPECT_TRUE(showsLegend(b, 14, 24, "[N] New filename   [ESC] for menu", roles));
    // The warning's beep, the refusal's and the x's.
    EXPECT_EQ(b.keys.beeps(), beeps + 3);
    EXPECT_EQ(a.fileAt("BIG.MMM"), theirs);
}

TEST_F(MergeAtWarning, AFileGarbledOnDiskIsNotMergedAndTheOtherAnswersStay) {
    a.journey(addRecord("ADDED BY A") + saveKeepingName, ScreenId::addNewRecord);
    writeFile(a.dir.path() / "8806.MMM", "\"NOT USED\",5,\"TITLE\",7,\"unclosed");
    const int beeps = b.keys.beeps();
    b.journey(addRecord("ADDED BY B") + saveKeepingName + "mm", ScreenId::addNewRecord);
    const std::string reason = "Cannot merge: 8806.MMM on disk is not a whole data file";
    EXPECT_EQ(b.at(12, centredInWideBox(reason), int(reason.size())), reason);
    EXPECT_TRUE(showsLegend(b, 14, 16, "[O] Overwrite   [N] New filename   [ESC] for menu", roles));
    // The warning's beep, the refusal's, and M's now that it is no answer.
    EXPECT_EQ(b.keys.beeps(), beeps + 3);
    // O still replaces it.
    b.journey(saveKeepingName + "mo", ScreenId::mainMenu);
    EXPECT_EQ(firstTexts(onDisk()).back(), "ADDED BY B");
}

TEST(MergeSettings, EachDesksItemsAreKept) {
    Harness h;
    const fs::path file = h.dir.path() / configFileName;
    writeFile(file, configBytes(h.app.config));
    ASSERT_EQ(readConfig(file, h.app.config, nullptr, &h.app.configOnDisk), ConfigError::none);
    Config other = h.app.config;
    other.flagStartFile = "1101";
    writeFile(file, configBytes(other));

    // The setup menu left through the drive question with D, then M.
    h.journey("P<Esc>dm", ScreenId::mainMenu);
    Config written;
    ASSERT_EQ(readConfig(file, written), ConfigError::none);
    EXPECT_EQ(written.flagStartFile, "1101");
    EXPECT_EQ(written.defaultDrive, "D");
    EXPECT_EQ(h.app.config.flagStartFile, "1101");
    EXPECT_EQ(h.at(8, 43, 13), "CURRENT FILE:");
}

TEST(SaveUnderNewName, AFileAnotherCopyHoldsIsReplacedOnlyWhenAsked) {
    Harness a;
    fs::copy_file(samples / "8806.MMM", a.dir.path() / "8806.MMM");
    fs::copy_file(samples / "8805.MMM", a.dir.path() / "8805.MMM");
    const std::string theirs = a.fileAt("8806.MMM");
    a.journey(load8806);
    Desk b{a};
    b.journey("L<Enter>C8805.MMM<Enter>", ScreenId::logoAndFirstMenu);
    b.journey("<F5>n8806.MMM<Enter>c", ScreenId::mainMenu);
    const std::string head = "8806.MMM is in use by ";
    EXPECT_NE(b.con.screen().text(12, 1, 79).find(head), std::string::npos);
    EXPECT_EQ(b.at(14, 28, 25), "Replace it anyway ? (Y/N)");
    // N asks for the name again; Esc there leaves with nothing saved.
    b.journey("<F5>n8806.MMM<Enter>cn", ScreenId::mainMenu);
    EXPECT_EQ(b.at(23, 15, 19), "Enter New Filename ");
    b.journey("<F5>n8806.MMM<Enter>cn<Esc>", ScreenId::mainMenu);
    EXPECT_EQ(a.fileAt("8806.MMM"), theirs);
    EXPECT_EQ(b.app.store.currentFileName, "8806.MMM");
    // Y replaces it, as the user asked.
    b.journey("<F5>n8806.MMM<Enter>cy", ScreenId::mainMenu);
    EXPECT_EQ(a.fileAt("8806.MMM"), a.fileAt("8805.MMM"));
    // A name that no one holds is saved without a question.
    b.journey("<F5>n8807.MMM<Enter>c", ScreenId::mainMenu);
    EXPECT_EQ(a.fileAt("8807.MMM"), a.fileAt("8805.MMM"));
}

}  // namespace
}  // namespace quendal::test
