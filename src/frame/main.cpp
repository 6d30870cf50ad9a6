// The reader: the PC runs the program's entry.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/state.h"
#include "frame/startup.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

// A reader started where the issue is not gets the fatal line, then where
// the issue is: installed (beside this program's folder) or in the build.
void pointToTheIssue() {
    std::error_code ec;
    if (fs::exists(kt::DataFileName, ec)) return;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path installed = ec ? fs::path() : self.parent_path() / KT11_INSTALLED_ISSUE;
    if (!installed.empty() && fs::exists(installed / kt::DataFileName, ec)) {
        std::fprintf(stderr, "kt11: the issue is in %s; start it with the command kt11 (or kt11 FOLDER)\n",
                     fs::weakly_canonical(installed, ec).c_str());
    } else if (fs::exists(fs::path(KT11_BUILD_ISSUE) / kt::DataFileName, ec)) {
        std::fprintf(stderr, "kt11: the issue is in %s; start it with make run (or build/kt11-launch)\n",
                     KT11_BUILD_ISSUE);
    } else {
        std::fprintf(stderr, "kt11: run it in the folder that holds %s\n", kt::DataFileName);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int status = pc::runProgram(argc, argv, kt::programEntry);
    if (status == 3) pointToTheIssue();
    return status;
}
