#include "ui/startup.h"

int main(int argc, char** argv) { return quorel::main(argc, argv); }
