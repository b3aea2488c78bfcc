// The program's entry; everything it does is in RunProgram.
#include "app/program.h"

int main(int argc, char** argv) { return app::RunProgram(argc, argv); }
