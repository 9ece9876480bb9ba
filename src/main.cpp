/*
 * Hands control to run(), which ends the process itself and supplies the exit status.
 */
#include "src/lib/run.hpp"

int main() { ve::lib::run(); }
