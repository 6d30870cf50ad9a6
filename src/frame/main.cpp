// The reader: the PC runs the program's entry.
#include "frame/startup.h"
#include "pc/machine.h"

int main(int argc, char** argv) { return pc::runProgram(argc, argv, kt::programEntry); }
