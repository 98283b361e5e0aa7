// The dock tile: start-up, the main event loop and the pages' loop.
#pragma once

// Runs the whole program: start-up, then the main loop. Never returns.
[[noreturn]] void runApplet(int argc, char **argv);
