/*
 * Tries candidate paths in order, drive by drive and name by name, until one new file takes the
 * store's data, and returns the line that tells the user.
 */
#include "files/emergency_save.h"

#include "store/data_file.h"

namespace quendal {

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
            // A taken name leads to the next name; another error gives up this drive and moves on
            // to C:, or ends the search when this was C: already.
            if (error != FileError::exists) break;
        }
    }
    return {"quendal: input ended with unsaved changes, which could not be saved", true};
}

}  // namespace quendal
