#pragma once
// Every subsystem installs its services and its part of the main window here,
// once, before the first main window is made. The program and the tests that
// need the whole workbench call the same.
void InstalarSubsistemas();
