#pragma once

// Registers the diagram with the main window ("Opções" / "DER"). Call it once
// before the main window is made; later calls do nothing.
void InstalarDiagrama();
