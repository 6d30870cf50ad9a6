// Placeholder until the builder lands: an empty issue.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "build") {
        std::fprintf(stderr, "usage: ktbuild build SOURCES OUT GEN\n");
        return 2;
    }
    std::filesystem::create_directories(argv[3]);
    std::filesystem::create_directories(argv[4]);
    std::ofstream(std::string(argv[3]) + "/KT#11.DAT", std::ios::binary) << std::string(36, '\0');
    std::ofstream(std::string(argv[4]) + "/directory.tsv");
    std::ofstream(std::string(argv[4]) + "/directory.cpp")
        << "#include \"archive/directory.h\"\nnamespace kt {\n"
           "DirectoryEntry ArchiveDirectory[EntryCount + 1] = {};\n}\n";
    return 0;
}
