#include "store/plain_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>

namespace quendal {
namespace {

std::string libraryNormal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

TEST(LexicallyNormal, GivesWhatTheLibraryGives) {
    const char* const cases[] = {"",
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
                                 "/data/A/../B/./8801.MMM",
                                 "./8801.MMM",
                                 "/data/dir/."};
    for (const char* path : cases) EXPECT_EQ(lexicallyNormal(path), libraryNormal(path)) << path;
}

TEST(LexicallyNormal, GivesWhatTheLibraryGivesOverRandomPaths) {
    const char* const pieces[] = {"a", "b", ".", "..", "", "...", "/", "//"};
    std::mt19937 random(22);
    for (int round = 0; round < 20000; ++round) {
        std::string path;
        for (int n = static_cast<int>(random() % 7); n >= 0; --n) {
            path += pieces[random() % std::size(pieces)];
            if (random() % 3 > 0) path += '/';
        }
        EXPECT_EQ(lexicallyNormal(path), libraryNormal(path)) << path;
    }
}

// Paths of the pieces above, each followed by '/' or not.
std::string randomPath(std::mt19937& random) {
    const char* const pieces[] = {"a", "b", ".", "..", "", "...", "/", "//"};
    std::string path;
    for (int n = static_cast<int>(random() % 5); n >= 0; --n) {
        path += pieces[random() % std::size(pieces)];
        if (random() % 3 > 0) path += '/';
    }
    return path;
}

TEST(PathArithmetic, GivesWhatTheLibraryGives) {
    namespace fs = std::filesystem;
    const char* const cases[] = {"",
                                 ".",
                                 "..",
                                 "/",
                                 "//",
                                 "///",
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
                                 "a/.",
                                 "a/..",
                                 "./a",
                                 "/data/A/8801.MMM",
                                 ".QDLCOLOR.DAT.lock",
                                 "A/../B"};
    for (const char* path : cases) {
        EXPECT_EQ(fileNameOf(path), fs::path(path).filename().string()) << path;
        EXPECT_EQ(parentOf(path), fs::path(path).parent_path().string()) << path;
        for (const char* name : cases)
            EXPECT_EQ(joinPath(path, name), (fs::path(path) / name).string())
                << path << " " << name;
    }
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::string path = randomPath(random), name = randomPath(random);
        EXPECT_EQ(fileNameOf(path), fs::path(path).filename().string()) << path;
        EXPECT_EQ(parentOf(path), fs::path(path).parent_path().string()) << path;
        EXPECT_EQ(joinPath(path, name), (fs::path(path) / name).string()) << path << " " << name;
    }
}

TEST(PathArithmetic, DirectoryOfABareNameIsTheCurrentOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},  {"8801.MMM", "."},   {"/8801.MMM", "/"},
        {"/", "/"}, {"A/8801.MMM", "A"}, {"/data//A/8801.MMM", "/data//A"}};
    for (const auto& [path, dir] : cases) EXPECT_EQ(directoryOf(path), dir) << path;
}

}  // namespace
}  // namespace quendal
