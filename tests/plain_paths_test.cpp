/*
 * Holds the string-based path functions to the results of std::filesystem::path, which serves as
 * the reference for normalising, splitting and joining. A fixed list of awkward paths meets the
 * special cases one by one, and random paths built from the same kinds of pieces look for
 * combinations the list lacks. Only directoryOf is checked against a table of its own, as it
 * departs from the library for bare names. Everything works on the text of the paths, so no file
 * or directory has to exist.
 */
#include "store/plain_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>

namespace quendal {
namespace {

// Returned as a string because comparing path objects goes element by element: a//b and a/b are
// equal as paths, and a wrong run of slashes would go unnoticed.
std::string libraryNormal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

// Paths that each rule of the library's path arithmetic meets: roots, runs of
// '/', "." and ".." in every place, names that only begin with dots.
const char* const awkwardPaths[] = {"",
                                    ".",
                                    "..",
                                    "/",
                                    "//",
                                    "///",
                                    "//.",
                                    "///a//b",
                                    "a",
                                    "a/",
                                    "a//",
                                    "/a",
                                    "//a",
                                    "///a/",
                                    "a/b",
                                    "a//b",
                                    "a/b/",
                                    "/a/b",
                                    "./a",
                                    "a/.",
                                    "a/./",
                                    "a/..",
                                    "a/../",
                                    "a/../..",
                                    "../a/..",
                                    "../.",
                                    ".././..",
                                    "../../a",
                                    "/..",
                                    "/../a",
                                    "/a/../..",
                                    "foo/./bar/..",
                                    "foo/.///bar/../",
                                    "a/b/../../c",
                                    "a/b/../../../c/",
                                    "...",
                                    "a/.../..",
                                    ".a/..b/.",
                                    "A/../B",
                                    "/data/A/8801.MMM",
                                    "/data/A/../B/./8801.MMM",
                                    "./8801.MMM",
                                    ".QDLCOLOR.DAT.lock",
                                    "/data/dir/."};

// Up to pieces of these, each followed by '/' or not.
std::string randomPath(std::mt19937& random, unsigned pieces) {
    // The empty piece and the slashes make runs of '/' and absolute paths once they are joined up.
    const char* const names[] = {"a", "b", ".", "..", "", "...", "/", "//"};
    std::string path;
    // Counts down to 0 inclusive, so there are 1 to pieces rounds; pieces must not be 0. The
    // counter is signed, since an unsigned one would never fall below 0 and end the loop.
    for (int n = static_cast<int>(random() % pieces); n >= 0; --n) {
        path += names[random() % std::size(names)];
        // Where the slash is left out, one time in three, neighbours run together into new names:
        // "." and "." make "..", and "a" and ".." make "a..", which is an ordinary name.
        if (random() % 3 > 0) path += '/';
    }
    return path;
}

TEST(LexicallyNormal, GivesWhatTheLibraryGives) {
    for (const char* path : awkwardPaths)
        EXPECT_EQ(lexicallyNormal(path), libraryNormal(path)) << path;
}

TEST(LexicallyNormal, GivesWhatTheLibraryGivesOverRandomPaths) {
    std::mt19937 random(22);
    // Seeded with a constant, so a failing path turns up again on the next run.
    for (int round = 0; round < 20000; ++round) {
        const std::string path = randomPath(random, 7);
        EXPECT_EQ(lexicallyNormal(path), libraryNormal(path)) << path;
    }
}

// Covers the library's less obvious answers: a/ has an empty file name and the parent a, while /
// is its own parent.
TEST(PathArithmetic, GivesWhatTheLibraryGives) {
    namespace fs = std::filesystem;
    for (const char* path : awkwardPaths) {
        EXPECT_EQ(fileNameOf(path), fs::path(path).filename().string()) << path;
        EXPECT_EQ(parentOf(path), fs::path(path).parent_path().string()) << path;
        // Every path is joined with every other and with itself. An absolute right side replaces
        // the left one, so a and /a give /a, and an empty right side adds a slash, so a becomes
        // a/.
        for (const char* name : awkwardPaths)
            EXPECT_EQ(joinPath(path, name), (fs::path(path) / name).string())
                << path << " " << name;
    }
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        // The declarators are evaluated left to right, so path always draws from the generator
        // before name and the pairs stay the same from run to run.
        const std::string path = randomPath(random, 5), name = randomPath(random, 5);
        EXPECT_EQ(fileNameOf(path), fs::path(path).filename().string()) << path;
        EXPECT_EQ(parentOf(path), fs::path(path).parent_path().string()) << path;
        EXPECT_EQ(joinPath(path, name), (fs::path(path) / name).string()) << path << " " << name;
    }
}

// Where parentOf gives an empty string for 8801.MMM, as the library does, directoryOf gives "."
// instead. The rest of the path is not normalised: the double slash in /data//A stays.
TEST(PathArithmetic, DirectoryOfABareNameIsTheCurrentOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},  {"8801.MMM", "."},   {"/8801.MMM", "/"},
        {"/", "/"}, {"A/8801.MMM", "A"}, {"/data//A/8801.MMM", "/data//A"}};
    for (const auto& [path, dir] : cases) EXPECT_EQ(directoryOf(path), dir) << path;
}

}  // namespace
}  // namespace quendal
