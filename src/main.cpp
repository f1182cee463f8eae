// yardshift: the game's entry point.
#include "platform/app/app.h"

int main(int argc, char** argv) { return ys::runApp(argc, argv); }
