#include "app/app_core.h"

int main(int argc, char** argv) { return tandrel::ProgramMain(argc, argv); }
