// Skyramp: wires the game into the engine's application and starts it.
#include "platform/app/app.h"

int main(int argc, char** argv) { return sky::app::Run(argc, argv); }
