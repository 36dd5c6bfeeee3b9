#pragma once

// Registers the catalogue subsystem with the main window: the object tree and
// its loader, the popup's commands, "Localizar INTEG" and the "Janelas" menu.
// Call it once before the main window is made; later calls do nothing.
void InstalarCatalogo();
