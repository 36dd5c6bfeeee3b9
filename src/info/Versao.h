#pragma once
class TFPrincipal;

// Registers the "Versão" menu with the main window: the version window and
// the update. Call it once before the main window is made; later calls do nothing.
void InstalarVersao();

// Shows the version window made at start-up (or makes it, when none was).
void Verso2Click(TFPrincipal& janela);
