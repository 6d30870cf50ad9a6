/*
 * Turns files in the program's code page into one UTF-8 text. textCommand reads its arguments
 * first, then passes the bytes of each input through programTextToUtf8 and gathers the results in
 * memory. Output starts only after the last input has been converted, so an unreadable file ends
 * the run with nothing written.
 */
#include "text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "articles.h"

namespace ktb {

std::string programTextToUtf8(const std::string& bytes) {
    std::string out;
    // Room for some growth, as characters beyond ASCII take two or more bytes in UTF-8: 800 bytes
    // reserve 900. A text that needs more still grows by itself.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        if (b == '\r') {
            // Steps over the LF of a pair so that it counts once: CR LF CR gives two line ends,
            // not three.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += '\n';
        } else if (b == '\n' || b == '\t') {
            out += char(b);
        } else {
            appendUtf8(out, characterOfByte(b));
        }
    }
    return out;
}

int textCommand(int argc, char** argv) {
    std::string output;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "-o") {
            if (i + 1 >= argc) return std::fprintf(stderr, "ktbuild text: -o needs a file\n"), 2;
            output = argv[++i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and counts as a file name, as does anything
            // after "--".
            return std::fprintf(stderr, "ktbuild text: unknown option %s\n", arg.c_str()), 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return std::fprintf(stderr, "usage: ktbuild text [-o OUT] FILE...\n"), 2;
    std::string text;
    for (const std::string& file : files) {
        std::error_code ec;
        std::ifstream in(file, std::ios::binary);
        // Opening a directory as a stream can succeed on Linux, hence the separate test.
        if (!in.is_open() || std::filesystem::is_directory(file, ec)) return std::fprintf(stderr, "ktbuild text: cannot read %s\n", file.c_str()), 1;
        std::ostringstream bytes;
        bytes << in.rdbuf();  // an empty file gives an empty text
        if (in.bad()) return std::fprintf(stderr, "ktbuild text: cannot read %s\n", file.c_str()), 1;
        text += programTextToUtf8(bytes.str());
    }
    if (output.empty()) {
        bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
        return ok ? 0 : (std::fprintf(stderr, "ktbuild text: cannot write the output\n"), 1);
    }
    // Written beside the target and moved over it: a failed write leaves no half twin.
    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    // Tested after close, which flushes the buffer and marks the stream failed if that goes wrong.
    if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        return std::fprintf(stderr, "ktbuild text: cannot write %s\n", output.c_str()), 1;
    }
    return 0;
}

} // namespace ktb
