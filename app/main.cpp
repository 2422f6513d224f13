/*
 * Starts the program; ProgramMain's result becomes the exit status.
 */
#include "app/app_core.h"

int main() { return tandrel::ProgramMain(); }
