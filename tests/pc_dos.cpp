// DOS file services: names, C:\, errors, attributes, creation that commits on close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "pc/dos.h"
#include "support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
using machine_test::MachineTest;
using DosTest = MachineTest;

// Reads from the handle's current position in pieces of up to 256 bytes until a read delivers
// nothing or fails. A read error ends the loop just as the end of the file does, so it shows up
// only as text that is too short. The handle stays open; closing it is left to the caller.
std::string readAll(pc::FileHandle h) {
    std::string out;
    char buffer[256];
    uint32_t done = 0;
    while (pc::dosRead(h, buffer, sizeof buffer, &done) == pc::DosOk && done > 0) out.append(buffer, done);
    return out;
}

TEST_F(DosTest, NamesMatchWithoutRegardToCase) {
    writeFile("sound.cfg", "abc");
    for (const char* name : {"SOUND.CFG", "sound.cfg", "Sound.Cfg"}) {
        SCOPED_TRACE(name);
        pc::FileHandle h;
        ASSERT_EQ(pc::dosOpen(name, pc::OpenMode::Read, &h), pc::DosOk);
        EXPECT_EQ(readAll(h), "abc");
        EXPECT_EQ(pc::dosClose(h), pc::DosOk);
    }
    // Writing through another spelling replaces the one file, not a second one.
    pc::FileHandle h;
    ASSERT_EQ(pc::dosCreate("SOUND.CFG", &h), pc::DosOk);
    uint32_t done;
    pc::dosWrite(h, "xyz!", 4, &done);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_EQ(readFile("sound.cfg"), "xyz!");
    // Holds only where the host's file system tells upper from lower case. On one that doesn't,
    // this path would find sound.cfg itself and the check would fail.
    EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
    // A new file gets the upper-case name DOS would give it.
    ASSERT_EQ(pc::dosCreate("new.txt", &h), pc::DosOk);
    pc::dosClose(h);
    EXPECT_TRUE(fs::exists(workDir() / "NEW.TXT"));
}

// A name is judged by its form before anything is looked up. A.TXT and SUB/A.TXT really exist
// here, so a parser that let one of the paths through, or cut it down to its last part, would find
// a file and answer DosOk instead of DosPathNotFound.
TEST_F(DosTest, EveryOtherFormOfPathIsRefused) {
    fs::create_directories(workDir() / "SUB");
    writeFile("SUB/A.TXT", "x");
    writeFile("A.TXT", "x");
    // Each entry breaks a rule of its own: a folder or another drive, C: without a backslash after
    // it, an empty part between two backslashes, a base name over eight characters (TOOLONGNAME
    // has eleven), an extension over three (TEXT has four), an empty base or extension, a control
    // byte, or a character that DOS names may not hold.
    const char* refused[] = {
        "SUB\\A.TXT", "SUB/A.TXT", "..\\A.TXT", "../A.TXT", ".", "..", "D:\\A.TXT", "C:A.TXT",
        "\\A.TXT", "C:\\", "C:\\..\\A.TXT", "C:\\X\\\\A.TXT", "TOOLONGNAME.TXT", "A.TEXT", "A.",
        ".A", "A B.TXT", "A*.TXT", "", "/etc/passwd", "A.TXT\\", "A\x7F.TXT", "A\x01.TXT", "A+B.TXT",
        "A[1].TXT", "A;B", "A|B", "A<B", "A=B", "A,B",
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        pc::FileHandle h = 0;
        EXPECT_EQ(pc::dosOpen(name, pc::OpenMode::Read, &h), pc::DosPathNotFound);
        // Creation has to refuse the same forms as opening. If it accepted one, a file could
        // appear outside the folder, and the dosExists check below might then find it.
        EXPECT_EQ(pc::dosCreate(name, &h), pc::DosPathNotFound);
        EXPECT_FALSE(pc::dosExists(name));
    }
    pc::FileHandle h;
    // A well-formed name with no file behind it gives a different error from a malformed one, so
    // callers can tell a missing file from a bad path.
    EXPECT_EQ(pc::dosOpen("MISSING.TXT", pc::OpenMode::Read, &h), pc::DosFileNotFound);
    EXPECT_EQ(pc::dosOpen("KT#11.DAT", pc::OpenMode::Read, &h), pc::DosFileNotFound) << "# is allowed";
}

// Names are bytes of the program's code page; on the host they are UTF-8.
TEST_F(DosTest, HungarianNamesAreTheirUtf8TextOnTheHost) {
    // Created through DOS: the upper-case name, as the host spells it.
    const std::string arviz = "\x8FRV\x8DZ.TXT";  // ÁRVÍZ.TXT
    pc::FileHandle h;
    ASSERT_EQ(pc::dosCreate(arviz, &h), pc::DosOk);
    uint32_t done;
    pc::dosWrite(h, "viz", 3, &done);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_TRUE(fs::exists(workDir() / "ÁRVÍZ.TXT"));
    // The lower-case spelling (á A0h, í A1h) is the same file.
    ASSERT_EQ(pc::dosOpen("\xA0rv\xA1z.txt", pc::OpenMode::Read, &h), pc::DosOk);
    EXPECT_EQ(readAll(h), "viz");
    pc::dosClose(h);
    // A file the user made in lower case is found by its capitals, and
    // writing replaces it rather than making a second one.
    writeFile("tűzoltó.txt", "tuz");
    // A hex escape in a C++ literal runs on for as long as hex digits follow. These bytes come out
    // right because Z and the dot are not hex digits; a name with a letter from A to F next would
    // need the literal split in two.
    const std::string tuzolto = "T\x98ZOLT\x95.TXT";  // TŰZOLTÓ.TXT
    // Case folding has to cover the accented letters as well: byte 98h is Ű, and the file on the
    // host is spelled with ű. Folding only A to Z would miss it here, and the create below would
    // then make a second file.
    EXPECT_TRUE(pc::dosExists(tuzolto));
    ASSERT_EQ(pc::dosCreate(tuzolto, &h), pc::DosOk);
    pc::dosWrite(h, "uj", 2, &done);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_EQ(readFile("tűzoltó.txt"), "uj");
    EXPECT_FALSE(fs::exists(workDir() / "TŰZOLTÓ.TXT"));
    // Box drawing and other bytes of the upper half are names too.
    ASSERT_EQ(pc::dosCreate("\xB0\xDB.\x9D", &h), pc::DosOk);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    // Byte by byte, B0h is ░, DBh is █ and 9Dh is §. None of them has a case to change, so the
    // host name is the plain conversion to UTF-8.
    EXPECT_TRUE(fs::exists(workDir() / "░█.§"));
}

// What a run that never closed its creations left behind goes at the next start.
TEST_F(DosTest, TemporariesOfAnEarlierRunAreRemovedAtStart) {
    // The folders must exist first, because ofstream does not create them. A leftover that was
    // never written would pass the check for removal without proving anything.
    fs::create_directories(driveC() / "KT#11" / "DEEPER");
    // The names that go are made of the prefix .kt11-, a valid DOS name, a dash and six letters or
    // digits. In the list below, .kt11-issue has no such ending, -abc is too short, and "a b" is
    // not a DOS name because of its space. The leftovers lie in the current folder, in the root of
    // C: and in a folder directly under it.
    const fs::path leftovers[] = {workDir() / ".kt11-KT#11.CFG-a1b2c3", driveC() / ".kt11-X.TXT-000000",
                                  workDir() / ".kt11-ÁRVÍZ.TXT-Zz09aB",
                                  driveC() / "KT#11" / ".kt11-KT#11.CFG-zzzzzz"};
    // Files of the prefix that are not the DOS layer's (a launcher's own stamp) stay.
    const fs::path kept[] = {workDir() / "KT#11.CFG", workDir() / "kt11-001.png", workDir() / "a.kt11-x",
                             workDir() / ".kt11-issue", workDir() / ".kt11-KT#11.CFG-abc", workDir() / ".kt11-a b-abcdef",
                             driveC() / "KT#11" / "KT#11.CFG", driveC() / "KT#11" / "DEEPER" / ".kt11-too-deep"};
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the clean-up runs.
    for (const fs::path& p : leftovers) std::ofstream(p) << "half";
    for (const fs::path& p : kept) std::ofstream(p) << "whole";
    pc::dosRemoveTemporaries();
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(DosTest, DriveCIsTheConfiguredFolder) {
    EXPECT_EQ(pc::dosMakeDirectory("C:\\KT#11"), pc::DosOk);
    EXPECT_TRUE(fs::is_directory(driveC() / "KT#11"));
    // Making a folder that exists is an error, not a silent success, and the other spelling shows
    // that folder names are matched without regard to case too.
    EXPECT_EQ(pc::dosMakeDirectory("c:\\kt#11"), pc::DosAccessDenied) << "exists already";
    pc::FileHandle h;
    ASSERT_EQ(pc::dosCreate("C:\\KT#11\\KT#11.CFG", &h), pc::DosOk);
    uint32_t done;
    pc::dosWrite(h, "cfg", 3, &done);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_TRUE(fs::exists(driveC() / "KT#11" / "KT#11.CFG"));
    ASSERT_EQ(pc::dosOpen("c:\\Kt#11\\kt#11.cfg", pc::OpenMode::Read, &h), pc::DosOk);
    EXPECT_EQ(readAll(h), "cfg");
    pc::dosClose(h);
    // A missing parent folder is not created on the way. The error concerns the path, not the
    // file, for a file and a folder alike.
    EXPECT_EQ(pc::dosCreate("C:\\NOWHERE\\KT#11.CFG", &h), pc::DosPathNotFound);
    EXPECT_EQ(pc::dosMakeDirectory("C:\\NOWHERE\\DEEPER"), pc::DosPathNotFound);
    EXPECT_FALSE(fs::exists(workDir() / "KT#11.CFG")) << "nothing lands in the current folder";
}

// A created file is written apart from the old one and takes its place at dosClose. Until then
// readers of the name get the old contents, so a run that dies half way through a save loses only
// the new data.
TEST_F(DosTest, ACreatedFileReplacesTheOldOneOnlyWhenClosed) {
    writeFile("KT#11.CFG", "old settings");
    pc::FileHandle h;
    ASSERT_EQ(pc::dosCreate("KT#11.CFG", &h), pc::DosOk);
    uint32_t done;
    ASSERT_EQ(pc::dosWrite(h, "new", 3, &done), pc::DosOk);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(readFile("KT#11.CFG"), "old settings") << "untouched until the close";
    // A reset (a crash, as far as the files know) leaves the old file and no debris.
    pc::dosResetHandles();
    EXPECT_EQ(readFile("KT#11.CFG"), "old settings");
    int entries = 0;
    // is_regular_file gives a bool, which adds 1 for a file and 0 for a folder. A temporary left
    // behind by the reset would bring the count to 2.
    for (auto& e : fs::directory_iterator(workDir())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
    // The reset dropped the earlier handle, so the file has to be created afresh. This time the
    // close is reached, and the same three bytes do replace the old text.
    ASSERT_EQ(pc::dosCreate("KT#11.CFG", &h), pc::DosOk);
    pc::dosWrite(h, "new", 3, &done);
    ASSERT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_EQ(readFile("KT#11.CFG"), "new");
}

TEST_F(DosTest, ReadOnlyFilesRefuseWritingCreatingAndDeleting) {
    writeFile("KT#11.DAT", "data");
    ASSERT_EQ(pc::dosSetAttributes("KT#11.DAT", pc::AttrReadOnly), pc::DosOk);
    uint16_t attributes = 0;
    ASSERT_EQ(pc::dosGetAttributes("kt#11.dat", &attributes), pc::DosOk);
    // Only the read-only bit is compared, so other bits may be in the answer at this point. The
    // check further down compares the whole word.
    EXPECT_EQ(attributes & pc::AttrReadOnly, pc::AttrReadOnly);
    pc::FileHandle h;
    EXPECT_EQ(pc::dosOpen("KT#11.DAT", pc::OpenMode::ReadWrite, &h), pc::DosAccessDenied);
    EXPECT_EQ(pc::dosCreate("KT#11.DAT", &h), pc::DosAccessDenied);
    EXPECT_EQ(pc::dosDelete("KT#11.DAT"), pc::DosAccessDenied);
    EXPECT_EQ(readFile("KT#11.DAT"), "data");
    ASSERT_EQ(pc::dosOpen("KT#11.DAT", pc::OpenMode::Read, &h), pc::DosOk);
    uint32_t done;
    EXPECT_EQ(pc::dosWrite(h, "x", 1, &done), pc::DosAccessDenied) << "a read handle";
    pc::dosClose(h);
    // Attributes 0 make it writable again; the other bits come back as set.
    ASSERT_EQ(pc::dosSetAttributes("KT#11.DAT", 0), pc::DosOk);
    ASSERT_EQ(pc::dosOpen("KT#11.DAT", pc::OpenMode::ReadWrite, &h), pc::DosOk);
    pc::dosClose(h);
    ASSERT_EQ(pc::dosSetAttributes("KT#11.DAT", pc::AttrReadOnly | pc::AttrHidden | pc::AttrArchive), pc::DosOk);
    pc::dosGetAttributes("KT#11.DAT", &attributes);
    EXPECT_EQ(attributes, pc::AttrReadOnly | pc::AttrHidden | pc::AttrArchive);
    // The word struct is needed because stat is also the name of the function called on the next
    // line.
    struct stat st;
    ASSERT_EQ(stat((workDir() / "KT#11.DAT").c_str(), &st), 0);
    // Octal 0222 is the write bit of owner, group and others together, so the result is zero only
    // when nobody has write permission.
    EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only is the host's write permission";
}

TEST_F(DosTest, TruncateCutsAtTheCurrentPosition) {
    writeFile("KT#11.DAT", "0123456789");
    pc::FileHandle h;
    ASSERT_EQ(pc::dosOpen("KT#11.DAT", pc::OpenMode::ReadWrite, &h), pc::DosOk);
    uint32_t at = 0;
    ASSERT_EQ(pc::dosSeek(h, 4, pc::SeekFrom::Start, &at), pc::DosOk);
    EXPECT_EQ(at, 4u);
    // The ten bytes are cut at position 4, which leaves "0123". The seek to the end that follows
    // reports the new length, 4.
    ASSERT_EQ(pc::dosTruncate(h), pc::DosOk);
    ASSERT_EQ(pc::dosSeek(h, 0, pc::SeekFrom::End, &at), pc::DosOk);
    EXPECT_EQ(at, 4u);
    // A write of zero bytes cuts too, as on DOS.
    pc::dosSeek(h, 2, pc::SeekFrom::Start, &at);
    // Starts at a value the call can't leave by chance, so the zero below proves that dosWrite
    // stored its count.
    uint32_t done = 99;
    // At position 2 this turns "0123" into "01". A caller that passes a length of zero by accident
    // therefore loses the rest of the file.
    EXPECT_EQ(pc::dosWrite(h, "", 0, &done), pc::DosOk);
    EXPECT_EQ(done, 0u);
    pc::dosClose(h);
    EXPECT_EQ(readFile("KT#11.DAT"), "01");
}

TEST_F(DosTest, ReadsSeeksAndHandles) {
    writeFile("A.TXT", "abcdef");
    pc::FileHandle h;
    ASSERT_EQ(pc::dosOpen("A.TXT", pc::OpenMode::Read, &h), pc::DosOk);
    char buffer[16];
    uint32_t done = 0, at = 0;
    // Two bytes before the end of a six-byte file is position 4, so the next read has just "ef" to
    // give although it asks for 16.
    ASSERT_EQ(pc::dosSeek(h, -2, pc::SeekFrom::End, &at), pc::DosOk);
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(pc::dosRead(h, buffer, 16, &done), pc::DosOk);
    EXPECT_EQ(done, 2u) << "short at the end";
    // The end of the file is not an error: the call still answers DosOk and only the count of zero
    // tells. The loop in readAll depends on this.
    EXPECT_EQ(pc::dosRead(h, buffer, 16, &done), pc::DosOk);
    EXPECT_EQ(done, 0u);
    // The position is 6 after the reads, so the target would be -94, before the start of the file.
    EXPECT_EQ(pc::dosSeek(h, -100, pc::SeekFrom::Current, &at), pc::DosSeekError);
    EXPECT_EQ(pc::dosClose(h), pc::DosOk);
    EXPECT_EQ(pc::dosClose(h), pc::DosInvalidHandle);
    EXPECT_EQ(pc::dosRead(h, buffer, 1, &done), pc::DosInvalidHandle);
    EXPECT_EQ(pc::dosClose(0), pc::DosInvalidHandle);
    // The handle table is finite.
    int opened = 0;
    pc::DosError last = pc::DosOk;
    // The bound of 100 ends the loop even if the table never fills; the check on last then fails
    // instead of the test hanging.
    for (int i = 0; i < 100 && last == pc::DosOk; ++i) {
        last = pc::dosOpen("A.TXT", pc::OpenMode::Read, &h);
        opened += last == pc::DosOk;
    }
    EXPECT_EQ(last, pc::DosTooManyOpenFiles);
    // Fifteen opens succeed and the sixteenth is refused. The handles are kept open on purpose of
    // the count, and a handle still held from the steps above would lower it.
    EXPECT_EQ(opened, 15);
}

TEST_F(DosTest, DeleteAndExists) {
    writeFile("SEARCH.TXT", "x");
    EXPECT_TRUE(pc::dosExists("search.txt"));
    EXPECT_EQ(pc::dosDelete("Search.Txt"), pc::DosOk);
    EXPECT_FALSE(pc::dosExists("SEARCH.TXT"));
    // A second delete reports the missing file, so deleting is not a call that can be repeated
    // without notice.
    EXPECT_EQ(pc::dosDelete("SEARCH.TXT"), pc::DosFileNotFound);
}

} // namespace
