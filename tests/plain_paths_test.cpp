#include "store/plain_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace quendal {
namespace {

std::string libraryNormal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

TEST(LexicallyNormal, GivesWhatTheLibraryGives) {
    const char* const cases[] = {
        "", ".", "..", "/", "//", "///", "//.", "///a//b", "a", "a/", "a//", "./a", "a/.", "a/./", "a/..",
        "a/../", "a/../..", "../a/..", "../.", ".././..", "../../a", "/..", "/../a", "/a/../..",
        "foo/./bar/..", "foo/.///bar/../", "a/b/../../c", "a/b/../../../c/", "...", "a/.../..",
        ".a/..b/.", "/data/A/../B/./8801.MMM", "./8801.MMM", "/data/dir/."};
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

}  // namespace
}  // namespace quendal
