/*
 * Starts Qt and returns runProgram's exit code.
 */
#include <QApplication>

#include "program.h"

int main(int argc, char** argv) {
    // Built first: runProgram's event loop needs it.
    QApplication app(argc, argv);
    return runProgram();
}
