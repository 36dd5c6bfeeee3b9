#pragma once
// The whole program: the subsystems install their services and their part of
// the main window, then the main window, then the windows that are made hidden
// at start-up and reused, then the event loop. Returns the program's exit code.
int ExecutarPrograma(int argc, char** argv);
