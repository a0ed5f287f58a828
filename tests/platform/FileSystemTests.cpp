/*
 * Checks the sys file-system layer against a real temporary folder: path splitting, sorted folder
 * listing, existence checks that follow links, whole-file reads and writes, and the replace
 * operations that write a temporary file beside a target and rename it over. The FileSystemTest
 * fixture gives each test its own TempDir. file() builds paths inside it and entries() lists it,
 * so a leftover temporary shows up as an extra name. A rename hook from the fixtures can put a
 * folder in a target's place just before its rename, which makes that rename fail after the
 * temporaries are written. RenameLog records what the replace observer was told.
 */
#include "fixtures/RenameHook.h"
#include "fixtures/TestSupport.h"
#include "platform/core/Error.h"
#include "platform/sys/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace sys = pav::sys;

namespace {

using pav::test::errorOf;

// Copies each character of the text as one byte, giving the pointer-and-size form of replaceFile
// its input.
std::vector<unsigned char> bytesOf(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Each test gets a fresh TempDir as a member, held for the test's lifetime, so no test sees
// another's files.
class FileSystemTest : public ::testing::Test {
protected:
    // Gives the path of name inside the temporary folder; a name holding a slash, such as
    // busy/inside, reaches into a subfolder.
    std::string file(const std::string& name) const { return m_dir.file(name); }
    const fs::path& dir() const { return m_dir.path(); }
    // Lists the temporary folder through the code under test. Tests compare the result with an
    // exact list, so any temporary left behind fails the check.
    std::vector<std::string> entries() const { return sys::listFolder(dir().string()); }

private:
    pav::test::TempDir m_dir;
};

// The last separator of either kind wins, whichever kind came first, so "a/b\\c" gives "a/b". A
// trailing separator leaves the text before it. A leading one leaves empty text, and so does a
// name with no separator or an empty path.
TEST(FolderPart, TakesTheTextBeforeTheLastSeparator)
{
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"a/b/c.txt", "a/b"}, {"a\\b\\c.txt", "a\\b"}, {"a/b\\c", "a/b"}, {"a\\b/c", "a\\b"},
        {"/top", ""},         {"folder/", "folder"},   {"name", ""},      {"", ""},
    };
    for (const auto& c : cases) {
        // Names the failing path in the report, since all cases share one expectation.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sys::folderPart(c.path), c.expected);
    }
}

// The order is by byte value. '.' (0x2E) comes before the digits, the digits before upper case,
// and '_' (0x5F) between upper and lower case. The name whose first byte is 0xC3 sorts last
// because that byte is above every ASCII byte. "10" comes before "9" because the order is textual,
// not numeric. The subfolder is listed among the files, and ".hidden" is kept.
TEST_F(FileSystemTest, ListFolderSortsByByteValueWithoutDotEntries)
{
    for (const char* name : {"b", "B", "a", "_x", "a.txt", "10", "9", ".hidden", "\xC3\xA9"})
        pav::test::writeFileText(file(name), "");
    fs::create_directory(dir() / "sub");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{".hidden", "10", "9", "B", "_x", "a", "a.txt", "b", "sub", "\xC3\xA9"}));
}

// The error text carries the quoted path and the system's reason, both for a path that does not
// exist and for a plain file.
TEST_F(FileSystemTest, ListFolderOfEmptyAndMissingFolders)
{
    EXPECT_TRUE(entries().empty());
    std::string missing = file("missing");
    EXPECT_EQ(errorOf([&] { sys::listFolder(missing); }),
              "Could not list folder \"" + missing + "\": No such file or directory");
    pav::test::writeFileText(file("plain"), "x");
    EXPECT_EQ(errorOf([&] { sys::listFolder(file("plain")); }),
              "Could not list folder \"" + file("plain") + "\": Not a directory");
}

// Both checks follow symbolic links, so a link counts as what it points at. A loop of links, a
// dangling link and a path through a plain file are neither folders nor existing.
TEST_F(FileSystemTest, IsFolderAndExistsFollowLinks)
{
    pav::test::writeFileText(file("file"), "x");
    fs::create_directory(dir() / "folder");
    fs::create_directory_symlink(dir() / "folder", dir() / "link-to-folder");
    fs::create_symlink(dir() / "file", dir() / "link-to-file");
    // loop-a and loop-b point at each other, so resolving either never reaches a real file.
    fs::create_symlink(dir() / "loop-a", dir() / "loop-b");
    fs::create_symlink(dir() / "loop-b", dir() / "loop-a");
    fs::create_symlink(dir() / "nowhere", dir() / "dangling");

    struct Case {
        std::string name;
        bool folder, exists;
    } cases[] = {
        {"file", false, true},         {"folder", true, true},        {"link-to-folder", true, true},
        {"link-to-file", false, true}, {"loop-a", false, false},      {"dangling", false, false},
        {"missing", false, false},     {"file/inside", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::isFolder(file(c.name)), c.folder);
        EXPECT_EQ(sys::exists(file(c.name)), c.exists);
    }
}

TEST_F(FileSystemTest, ReadFileReturnsTheWholeFile)
{
    // With i*31+7 cut to a byte, and 31 odd, the pattern passes through all 256 byte values again
    // and again; for example i=8 gives 255. A read that stops early or drops a byte therefore
    // shows as a mismatch.
    std::vector<unsigned char> data(200000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 7);
    pav::test::writeFileBytes(file("data"), data);
    EXPECT_EQ(sys::readFile(file("data")), data);
    pav::test::writeFileText(file("empty"), "");
    EXPECT_TRUE(sys::readFile(file("empty")).empty());
}

// Files under /proc report a size of zero yet hold text, so readFile must read to the end rather
// than trust the reported size.
TEST_F(FileSystemTest, ReadFileReadsFilesThatReportNoSize)
{
    auto status = sys::readFile("/proc/self/status");
    std::string text(status.begin(), status.end());
    EXPECT_NE(text.find("Name:"), std::string::npos);
}

// A missing file, a folder and a path under a missing folder all fail with one text. Unlike the
// listFolder and writeFile errors, this text carries no reason.
TEST_F(FileSystemTest, ReadFileFailsWithTheExactText)
{
    fs::create_directory(dir() / "folder");
    for (const auto& path : {file("missing"), file("folder"), file("missing/child")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf([&] { sys::readFile(path); }), "Could not open file \"" + path + "\"");
    }
}

// Writing short content over longer content must truncate, so "short" comes back without the old
// tail. Raw bytes such as 0, 0xFF and line ends come back unchanged, so no text conversion
// happens. An empty string empties the file.
TEST_F(FileSystemTest, WriteFileCreatesAndTruncates)
{
    sys::writeFile(file("out"), std::string("a longer first content"));
    sys::writeFile(file("out"), std::string("short"));
    EXPECT_EQ(pav::test::readFileText(file("out")), "short");
    const unsigned char raw[] = {0, 1, 0xFF, '\n', '\r'};
    sys::writeFile(file("raw"), raw, sizeof raw);
    EXPECT_EQ(pav::test::readFileBytes(file("raw")), std::vector<unsigned char>(raw, raw + sizeof raw));
    sys::writeFile(file("out"), std::string());
    EXPECT_TRUE(pav::test::readFileBytes(file("out")).empty());
}

TEST_F(FileSystemTest, WriteFileFailuresRaiseWithTheReason)
{
    // Running as root ignores permission bits, so the failures come from the path itself.
    pav::test::writeFileText(file("plain"), "keep");
    fs::create_directory(dir() / "folder");
    // Each case fails for its own reason. /dev/full accepts the open but fails the write itself
    // with "No space left on device", so a failed write is reported as well as a failed open.
    struct Case {
        std::string path, reason;
    } cases[] = {
        {file("plain") + "/child", "Not a directory"},
        {file("missing") + "/child", "No such file or directory"},
        {file("folder"), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(errorOf([&] { sys::writeFile(c.path, std::string("data")); }),
                  "Could not write file \"" + c.path + "\": " + c.reason);
    }
    // The failed writes must leave alone what their paths ran through: the plain file keeps its
    // text and the folder stays a folder.
    EXPECT_EQ(pav::test::readFileText(file("plain")), "keep");
    EXPECT_TRUE(sys::isFolder(file("folder")));
}

// The longer old content must be gone entirely, and a target that did not exist is created. The
// listing holding just the two names shows that the temporaries were renamed away.
TEST_F(FileSystemTest, ReplaceFileReplacesWholeAndLeavesNoTemporary)
{
    pav::test::writeFileText(file("target"), "an old and rather longer content");
    sys::replaceFile(file("target"), std::string("new"));
    EXPECT_EQ(pav::test::readFileText(file("target")), "new");
    auto made = bytesOf("made");
    sys::replaceFile(file("fresh"), made.data(), made.size());
    EXPECT_EQ(pav::test::readFileText(file("fresh")), "made");
    EXPECT_EQ(entries(), (std::vector<std::string>{"fresh", "target"}));
}

// The replaced file keeps the target's 0751 mode rather than the temporary's own. A newly created
// file gets 0644 with the process umask removed.
TEST_F(FileSystemTest, ReplaceFileKeepsTheModeOfTheTarget)
{
    pav::test::writeFileText(file("script"), "old");
    fs::permissions(file("script"), fs::perms(0751));
    sys::replaceFile(file("script"), std::string("new"));
    EXPECT_EQ(fs::status(file("script")).permissions(), fs::perms(0751));

    sys::replaceFile(file("created"), std::string("x"));
    // The umask can only be read by setting it, so the old value is set straight back. With a
    // umask of 022, the expected mode is 0644 & ~022 = 0644.
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(file("created")).permissions()), 0644 & ~mask);
}

// A bare name has an empty folder part, so the temporary must be made in the working directory.
// The listing shows the temporary went there and was renamed away.
TEST_F(FileSystemTest, ReplaceFileWithoutFolderPartUsesTheWorkingDirectory)
{
    pav::test::ScopedWorkingDirectory here(dir());
    sys::replaceFile("plain-name", std::string("here"));
    EXPECT_EQ(pav::test::readFileText(file("plain-name")), "here");
    EXPECT_EQ(entries(), (std::vector<std::string>{"plain-name"}));
}

// A 250-byte name is five bytes short of the common 255-byte name limit. The test checks that the
// replace still succeeds and leaves only the one name.
TEST_F(FileSystemTest, ReplaceFileWithAVeryLongNameStillWorks)
{
    std::string name(250, 'n');
    sys::replaceFile(file(name), std::string("long"));
    EXPECT_EQ(pav::test::readFileText(file(name)), "long");
    EXPECT_EQ(entries(), (std::vector<std::string>{name}));
}

TEST_F(FileSystemTest, ReplaceFileFailureLeavesTheOldTargetAndNoTemporary)
{
    // A non-empty folder cannot be renamed over, so the failure comes after the temporary exists.
    fs::create_directory(dir() / "busy");
    pav::test::writeFileText(file("busy/inside"), "keep");
    std::string target = file("busy");
    EXPECT_EQ(errorOf([&] { sys::replaceFile(target, std::string("new")); }),
              "Could not write file \"" + target + "\": Is a directory");
    // Only busy is listed, so the temporary written before the failed rename was removed, and the
    // folder's contents are untouched.
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy"}));
    EXPECT_EQ(pav::test::readFileText(file("busy/inside")), "keep");

    // With the folder missing, the temporary cannot even be created. The error uses the same
    // write-file text with the system's reason.
    std::string inMissing = file("missing/target");
    EXPECT_EQ(errorOf([&] { sys::replaceFile(inMissing, std::string("new")); }),
              "Could not write file \"" + inMissing + "\": No such file or directory");
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy"}));
}

// What the observer of a batch's renames saw: each file's name, whether it was put back, and
// what the file held just before the rename.
class RenameLog {
public:
    // Returns a callback bound to this log, so the log must outlive every replaceFiles call given
    // it. Each call reads the file at path before the rename happens, or writes "nothing" when no
    // regular file is there. The error_code form keeps that check from throwing.
    sys::RenameObserver observer()
    {
        return [this](const std::string& path, sys::Rename what) {
            std::error_code missing;
            const bool there = fs::is_regular_file(path, missing);
            // Example: a rename over a file a holding "old a" logs `a over "old a"`. A put-back
            // gets the "put back " prefix in front.
            m_lines.push_back(std::string(what == sys::Rename::PutBack ? "put back " : "")
                              + fs::path(path).filename().string() + " over "
                              + (there ? "\"" + pav::test::readFileText(path) + "\"" : "nothing"));
        };
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

// The third part of each entry matches the file's current text, and it is empty for c, which does
// not exist yet. The observer hears the renames in batch order, each seeing the old content just
// before it is replaced. An empty batch does nothing and throws nothing.
TEST_F(FileSystemTest, ReplaceFilesReplacesEveryFileInTurn)
{
    pav::test::writeFileText(file("a"), "old a");
    pav::test::writeFileText(file("b"), "old b, longer");
    RenameLog log;
    sys::replaceFiles({{file("a"), "new a", "old a"}, {file("b"), "b", "old b, longer"}, {file("c"), "made", {}}},
                      log.observer());
    EXPECT_EQ(pav::test::readFileText(file("a")), "new a");
    EXPECT_EQ(pav::test::readFileText(file("b")), "b");
    EXPECT_EQ(pav::test::readFileText(file("c")), "made");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"a over \"old a\"", "b over \"old b, longer\"", "c over nothing"}));
    EXPECT_NO_THROW(sys::replaceFiles({}));
}

// b's folder is missing, so its temporary cannot be written. a and c keep their old text, the
// temporary already written for a is gone, and the observer is never called.
TEST_F(FileSystemTest, ReplaceFilesWritesNothingWhenAnyNewFileCannotBeWritten)
{
    pav::test::writeFileText(file("a"), "old a");
    pav::test::writeFileText(file("c"), "old c");
    const std::string inMissing = file("missing/b");
    RenameLog log;
    EXPECT_EQ(errorOf([&] {
                  sys::replaceFiles(
                      {{file("a"), "new a", "old a"}, {inMissing, "new b", {}}, {file("c"), "new c", "old c"}},
                      log.observer());
              }),
              "Could not write file \"" + inMissing + "\": No such file or directory");
    EXPECT_EQ(pav::test::readFileText(file("a")), "old a");
    EXPECT_EQ(pav::test::readFileText(file("c")), "old c");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "c"})) << "a temporary file is left";
    EXPECT_TRUE(log.lines().empty()) << "nothing was to be renamed";
}

// Every temporary is written; the rename over a non-empty folder, put there just before it, is
// what fails. What was renamed before it is put back: every file holds its old text again, a
// file made by the batch is gone, and no temporary is left.
TEST_F(FileSystemTest, ReplaceFilesPutsBackWhatWasRenamedBeforeAFailedRename)
{
    pav::test::writeFileText(file("a"), "old a");
    pav::test::writeFileText(file("busy"), "old busy");
    pav::test::writeFileText(file("c"), "old c");
    // The 0640 mode lets the test see that the put-back restores a's mode as well as its text.
    fs::permissions(file("a"), fs::perms(0640));
    // The hook acts only on renames over busy while busy is still a regular file. It moves the old
    // file to aside and leaves a folder in its place, so that rename fails.
    pav::test::ScopedRenameHook hook([&](const std::string& target) {
        if (fs::path(target).filename() == "busy" && fs::is_regular_file(target))
            pav::test::putFolderInPlace(target, file("aside"));
    });
    const std::string busy = file("busy");
    RenameLog log;
    EXPECT_EQ(errorOf([&] {
                  sys::replaceFiles({{file("a"), "new a", "old a"},
                                     {file("made"), "new made", {}},
                                     {busy, "new busy", "old busy"},
                                     {file("c"), "new c", "old c"}},
                                    log.observer());
              }),
              "Could not write file \"" + busy + "\": Is a directory");
    // a is back with its old text and mode, and made is gone. busy's old text survives in aside. c
    // was never renamed and keeps its own text.
    EXPECT_EQ(pav::test::readFileText(file("a")), "old a");
    EXPECT_EQ(fs::status(file("a")).permissions(), fs::perms(0640));
    EXPECT_EQ(pav::test::readFileText(file("aside")), "old busy");
    EXPECT_EQ(pav::test::readFileText(file("c")), "old c");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "aside", "busy", "c"})) << "a temporary file is left";
    // The log shows three renames in order and then one put-back, of a only. made had no earlier
    // file, and the observer hears nothing for it after the failure.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"a over \"old a\"", "made over nothing", "busy over \"old busy\"",
                                        "put back a over \"new a\""}));
}

// The put-back of two of the three files renamed fails as well: the error says so by name,
// and those two keep their new text.
TEST_F(FileSystemTest, ReplaceFilesNamesWhatItCouldNotPutBack)
{
    for (const char* name : {"a", "b", "c", "d"})
        pav::test::writeFileText(file(name), std::string("old ") + name);
    // failing turns on at d's rename and stays on, so every later rename over a or c meets a
    // folder, including the put-backs. b is spared and can be put back.
    bool failing = false;
    pav::test::ScopedRenameHook hook([&](const std::string& target) {
        const std::string name = fs::path(target).filename().string();
        if (name == "d")
            failing = true;
        // The new text of a and c goes aside, so the test can see that it was there.
        if (failing && name != "b" && fs::is_regular_file(target))
            pav::test::putFolderInPlace(target, file(name + ".aside"));
    });
    // The failure arrives as FilesLeftReplaced, carrying the first failure's text and the targets
    // still holding new text, in batch order. Reaching ADD_FAILURE means nothing was thrown.
    try {
        sys::replaceFiles({{file("a"), "new a", "old a"},
                           {file("b"), "new b", "old b"},
                           {file("c"), "new c", "old c"},
                           {file("d"), "new d", "old d"}});
        ADD_FAILURE() << "no error";
    } catch (const sys::FilesLeftReplaced& error) {
        EXPECT_EQ(error.message, "Could not write file \"" + file("d") + "\": Is a directory");
        EXPECT_EQ(error.leftReplaced, (std::vector<std::string>{file("a"), file("c")}));
    }
    // The .aside copies of a and c hold their new text, which proves both had been replaced before
    // the put-back failed. b was put back, and d's old text went aside when d's own rename failed.
    EXPECT_EQ(pav::test::readFileText(file("a.aside")), "new a");
    EXPECT_EQ(pav::test::readFileText(file("b")), "old b");
    EXPECT_EQ(pav::test::readFileText(file("c.aside")), "new c");
    EXPECT_EQ(pav::test::readFileText(file("d.aside")), "old d");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "a.aside", "b", "c", "c.aside", "d", "d.aside"}))
        << "a temporary file is left";
}

// A failed rename of a single file leaves the old one and no temporary.
TEST_F(FileSystemTest, ReplaceFileWhoseRenameFailsKeepsTheOldFile)
{
    pav::test::writeFileText(file("target"), "old");
    // The hook runs for the rename over target. It moves the old file to aside and puts a folder
    // in its place.
    pav::test::ScopedRenameHook hook(
        [&](const std::string& target) { pav::test::putFolderInPlace(target, file("aside")); });
    EXPECT_EQ(errorOf([&] { sys::replaceFile(file("target"), std::string("new")); }),
              "Could not write file \"" + file("target") + "\": Is a directory");
    EXPECT_EQ(pav::test::readFileText(file("aside")), "old");
    // aside and the folder now named target are all that remain, so the temporary was removed
    // after the failed rename.
    EXPECT_EQ(entries(), (std::vector<std::string>{"aside", "target"}));
}

// The owner and group stay where this user may set them, and the set-id bits stay with the
// mode, although changing the owner or writing may clear them.
TEST_F(FileSystemTest, ReplaceFileKeepsOwnerGroupAndSetIdBits)
{
    const std::string target = file("tool");
    pav::test::writeFileText(target, "old");
    // Only root may give a file to another owner, so root uses a different id. Any other user
    // keeps its own ids, which chown accepts unchanged.
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    // 06755 adds set-user-id and set-group-id to 0755. The later check masks st_mode with 07777 so
    // the file-type bits stay out of the comparison.
    ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
    sys::replaceFile(target, std::string("new"));
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 06755u);
    EXPECT_EQ(pav::test::readFileText(target), "new");
}

// An edit in place whose modification time is put back leaves the size and that time as they
// were; the status-change time tells it.
TEST_F(FileSystemTest, FileIdentityTellsAnEditWhoseTimeWasPutBack)
{
    const std::string path = file("edited");
    pav::test::writeFileText(path, "first text");
    const auto before = sys::fileIdentity(path);
    ASSERT_TRUE(before.has_value());
    // Two readings of an unchanged file compare equal, so the identity is stable between calls.
    EXPECT_EQ(sys::fileIdentity(path), before);
    struct stat old;
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    // Example: "first text" becomes "FIRST text". Both are 10 bytes and the modification time is
    // restored, so only the status-change time differs.
    pav::test::rewriteKeepingTimes(path, 0, "FIRST");
    const auto after = sys::fileIdentity(path);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->modified, before->modified);
    EXPECT_NE(after->statusChanged, before->statusChanged);
    EXPECT_NE(after, before);
    EXPECT_EQ(pav::test::readFileText(path), "FIRST text");
}

TEST_F(FileSystemTest, WorkingDirectoryFollowsChanges)
{
    std::string before = sys::currentDirectory();
    {
        // The scope puts the starting directory back when the block ends, which the last check
        // confirms.
        pav::test::ScopedWorkingDirectory restore(before);
        sys::setCurrentDirectory(dir().string());
        // currentDirectory gives the resolved path, so it is compared with the canonical form of
        // the temporary folder, which may sit behind a link.
        EXPECT_EQ(sys::currentDirectory(), fs::canonical(dir()).string());
        std::string missing = file("missing");
        EXPECT_EQ(errorOf([&] { sys::setCurrentDirectory(missing); }),
                  "Could not change directory to \"" + missing + "\": No such file or directory");
        EXPECT_EQ(sys::currentDirectory(), fs::canonical(dir()).string());
    }
    EXPECT_EQ(sys::currentDirectory(), before);
}

TEST_F(FileSystemTest, CurrentDirectoryReadsLongPaths)
{
    // Deeper than the first buffer that a fixed-size read would use.
    fs::path deep = dir();
    // Twelve levels of 100-character names add 12 × 101 = 1212 bytes beyond the temporary folder.
    for (int i = 0; i < 12; ++i)
        deep /= std::string(100, char('a' + i));
    fs::create_directories(deep);
    pav::test::ScopedWorkingDirectory here(deep);
    EXPECT_EQ(sys::currentDirectory(), fs::canonical(deep).string());
}

// The path must be absolute and name a file, not a folder, inside an existing folder. Matching its
// inode number with /proc/self/exe shows it is this very program.
TEST(ExecutablePath, NamesThisRunningProgram)
{
    std::string path = sys::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(sys::exists(path));
    EXPECT_FALSE(sys::isFolder(path));
    EXPECT_TRUE(sys::isFolder(sys::folderPart(path)));
    struct stat self, named;
    ASSERT_EQ(::stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    EXPECT_EQ(self.st_ino, named.st_ino);
}

} // namespace
