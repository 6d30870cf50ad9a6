// The start-up of the built reader, end to end: build/kt11 on a copy of
// build/issue, headless on the virtual clock, its console mirrored to stdout.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Banner = "KORVENTA #11 - magyar lemezújság, 11. szám";
const std::string NoXmsLine = "Nincs (elég) XMS! \"Kis-memória\" üzemmód... ";
const std::string CopyPrefix = "Az adatok feltöltése az XMS memóriába: [";

struct ReaderRun {
    int status = -1;
    std::string out;
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StartUpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        binary = fs::path(KT11_BINARY_DIR) / "kt11";
        issue = fs::path(KT11_BINARY_DIR) / "issue";
        if (!fs::exists(binary) || !fs::exists(issue / "KT#11.DAT"))
            GTEST_SKIP() << "build/kt11 and build/issue are not built";
        std::string pattern = (fs::temp_directory_path() / "kt11-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        fs::create_directories(work / "run");
        fs::create_directories(work / "c");
        std::ofstream(work / "empty.script") << "# nothing: the first wait for input ends the run\n";
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    // A copy of the issue, so the build's data file is never changed.
    void copyIssue(bool withDataFile) {
        for (const auto& entry : fs::directory_iterator(issue)) {
            if (!withDataFile && entry.path().filename() == "KT#11.DAT") continue;
            fs::copy_file(entry.path(), work / "run" / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }

    ReaderRun runReader(const std::map<std::string, std::string>& env, const std::string& arguments = "") {
        std::string command = "cd '" + (work / "run").string() + "' && env KT11_HOST=headless KT11_CLOCK=virtual"
                              " KT11_AUDIO=none KT11_DRIVE_C='" + (work / "c").string() + "' KT11_SCRIPT='" +
                              (work / "empty.script").string() + "'";
        for (const auto& [name, value] : env) command += " " + name + "='" + value + "'";
        command += " '" + binary.string() + "' " + arguments + " > '" + (work / "out.txt").string() + "' 2> '" +
                   (work / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        ReaderRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(work / "out.txt");
        return r;
    }

    // The directory's total in whole KB per entry, and the data file's length.
    void readDirectory(uint32_t* totalKb, uint64_t* fileBytes) {
        std::ifstream in(fs::path(KT11_BINARY_DIR) / "directory.tsv");
        std::string line;
        *totalKb = 0;
        *fileBytes = 36;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string entry, name, offset, size;
            std::getline(fields, entry, '\t');
            std::getline(fields, name, '\t');
            std::getline(fields, offset, '\t');
            std::getline(fields, size, '\t');
            if (entry.empty() || !std::isdigit(static_cast<unsigned char>(entry[0]))) continue;
            *totalKb += uint32_t(std::stoul(size) / 1024);
            *fileBytes += std::stoull(size);
        }
    }

    fs::path binary, issue, work;
};

TEST_F(StartUpEndToEnd, NoVesaPrintsOnlyTheErrorLine) {
    copyIssue(true);
    const ReaderRun r = runReader({{"KT11_VESA", "0"}});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, "HIBA: Nem találtam VESA SVGA-t (Tölts be egy drivert, pl. UNIVBE)\n");
}

TEST_F(StartUpEndToEnd, MissingDataFileAfterTheBanner) {
    copyIssue(false);
    const ReaderRun r = runReader({});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, Banner + "\n\nHIBA: Hiányzik a .DAT file!\n");
}

TEST_F(StartUpEndToEnd, TooLittleMemoryForTheBuffers) {
    copyIssue(true);
    const std::string error2 = "HIBA: Nincs elég memória! (Úgy 250K kellene...)\n";
    for (const char* bytes : {"30000", "30001", "45000"}) {
        const ReaderRun r = runReader({{"KT11_DOS_FREE", bytes}});
        EXPECT_EQ(r.status, 2) << bytes;
        EXPECT_EQ(r.out, Banner + "\n\n" + error2) << bytes;
    }
    // Both buffers with their control blocks: past the memory test.
    const ReaderRun enough = runReader({{"KT11_DOS_FREE", "200000"}});
    EXPECT_NE(enough.status, 2);
    EXPECT_EQ(enough.out.find(error2), std::string::npos);
}

TEST_F(StartUpEndToEnd, XmsNeedMustBeSmallerThanTheFreeSize) {
    copyIssue(true);
    uint32_t totalKb = 0;
    uint64_t fileBytes = 0;
    readDirectory(&totalKb, &fileBytes);
    ASSERT_GT(totalKb, 0u);
    const uint32_t need = totalKb + 768;

    const ReaderRun refused = runReader({{"KT11_XMS_KB", std::to_string(need)}});
    EXPECT_NE(refused.out.find("\n" + NoXmsLine + "\n"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find(CopyPrefix), std::string::npos);

    // The bar's dots as the copy makes them: one a change of the rounded share.
    int dots = 0, shown = 0;
    for (uint64_t position = 0;;) {
        const uint64_t count = std::min<uint64_t>(30000, fileBytes - position);
        position += count;
        const int progress = int(std::lround(double(position / 1024) / totalKb * 25));
        if (progress != shown) ++dots, shown = progress;
        if (count != 30000) break;
    }
    // The row as it ends up: the dots go over the 27 blanks and the "]",
    // then "Kész! " two columns further on, over whatever the bar left there.
    std::vector<std::string> cells(28, " ");
    cells[27] = "]";
    const char* done[] = {"K", "é", "s", "z", "!", " "};
    cells.resize(std::max<size_t>(cells.size(), size_t(dots) + 8), " ");
    for (int i = 0; i < dots; ++i) cells[size_t(i)] = ".";
    for (int i = 0; i < 6; ++i) cells[size_t(dots + 2 + i)] = done[i];
    std::string expected = CopyPrefix;
    for (const std::string& c : cells) expected += c;

    const ReaderRun copied = runReader({{"KT11_XMS_KB", std::to_string(need + 1)}});
    EXPECT_NE(copied.out.find("\n" + expected + "\n"), std::string::npos) << copied.out;
    EXPECT_EQ(copied.out.find(NoXmsLine), std::string::npos);
    RecordProperty("progress_dots", dots);
}

TEST_F(StartUpEndToEnd, NoXmsSwitchPrintsNothingOfTheCopy) {
    copyIssue(true);
    for (const char* arguments : {"NOXMS", "/noxms", "xnoxmsnosoundx", "alma -NoXms"}) {
        for (const char* xmsKb : {"65535", "100"}) {
            const ReaderRun r = runReader({{"KT11_XMS_KB", xmsKb}}, arguments);
            EXPECT_EQ(r.out.find("XMS"), std::string::npos) << arguments << " " << xmsKb << ":\n" << r.out;
            EXPECT_EQ(r.out.rfind(Banner + "\n\n", 0), 0u) << arguments;
        }
    }
    // Without the switch the same machine copies.
    const ReaderRun r = runReader({{"KT11_XMS_KB", "65535"}}, "NOSOUN");
    EXPECT_NE(r.out.find(CopyPrefix), std::string::npos);
}

} // namespace
