/*
 * Turns the store into bytes once, then offers them to writeNew under one candidate name after
 * another until a write succeeds. Only a name already taken leads to the next name; other errors
 * lead to the next drive. An empty outcome means there was nothing to save.
 */
#include "store/emergency_save.h"

#include "store/data_file.h"

namespace quendal {

namespace {

constexpr std::string_view unnamed = "QUENDAL";

}  // namespace

std::vector<std::string> emergencyNames(std::string_view fileName) {
    DosName dos;
    std::string base(unnamed);
    // A parsed name is 8.3, so its base still fits with a three-character extension; without a
    // point, find gives npos and substr keeps it whole.
    if (parseDosPath(fileName, dos))
        base = dos.name.substr(0, dos.name.find('.'));
    std::vector<std::string> names{base + ".SAV"};
    for (int n = 1; n <= 9; ++n) names.push_back(base + ".SA" + std::to_string(n));
    // Two digits leave no room for the A: SA9 is followed by S10.
    for (int n = 10; n <= 99; ++n) names.push_back(base + ".S" + std::to_string(n));
    return names;
}

EmergencyOutcome emergencySave(App& app) {
    const RecordStore& store = app.store;
    if (!hasUnsavedWork(store)) return {};
    const std::string bytes = dataFileBytes(store);

    // The drive of the file, as last loaded or saved; C: for a new file.
    std::string drive = "C:";
    DosName saved;
    if (!store.currentFileName.empty() && parseDosPath(store.savedPath, saved))
        drive = std::string(1, saved.drive) + ":";
    std::vector<std::string> drives{drive};
    if (drive != "C:") drives.push_back("C:");

    for (const std::string& d : drives) {
        for (const std::string& name : emergencyNames(store.currentFileName)) {
            std::filesystem::path written;
            const FileError error = app.drives.writeNew(d + name, bytes, &written);
            if (error == FileError::none)
                return {"quendal: input ended with unsaved changes; they were saved in " +
                        written.string()};
            // Also reached at the end when all 100 names are taken.
            if (error != FileError::exists) break;
        }
    }
    return {"quendal: input ended with unsaved changes, which could not be saved", true};
}

}  // namespace quendal
